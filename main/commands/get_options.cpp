#include "get_options.h"

#include "command_seams.h"
#include "current_command.h"
#include "form_opts.h"
#include "options_form.h"
#include "parameter_values.h"

#include "core/batch_state.h"
#include "core/command_names.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/preferences.h"
#include "core/settings_store.h"

using namespace veldra::commands;

namespace {

const char *const kGetOptionsRoutine = "Options.GetOptions";

// The values that only a played line carries (the image window of "File
// Open Image"), after those of the dialog's rows. Each keeps a text of its
// own so that a debugged line shows and returns every one (not copies of the
// last one).
std::array<QString, kOptionRows> &carriedValues() {
    static std::array<QString, kOptionRows> values;
    return values;
}

bool playingOrDebugging() { return BatchMode == kBatchPlaying || BatchMode == kBatchDebugging; }

// The values of a played call, read into the variables; its parameter text
// as read. A line whose parameter text could not be read is reported, and
// gives nothing.
QString readPlayedValues(const CommandCall &call, int n, const ParamSlots &values) {
    if (!call.failure.isEmpty()) {
        ErrorMessage(call.failure, QString::fromLatin1(kReadValuesRoutine));
        return QString();
    }
    return ReadParameterValues(call.parameters, n, values);
}

}  // namespace

bool GetOptions(const CommandCall &call, int16_t &n, const ParamSlots &valuesIn, bool fromBatch,
                std::span<const OptionRowDef> carried) {
    ParamSlots values = valuesIn;
    bool result = false;
    const int asked = n;

    // Batch input.
    if (playingOrDebugging() && fromBatch) {
        for (std::size_t i = 0; i < carried.size() && asked + int(i) < kOptionRows; ++i) {
            carriedValues()[i] = QStringLiteral("0");
            values[std::size_t(asked) + i] = &carriedValues()[i];
            ++n;
        }
        CurrentParameters =
            ParamsPreloaded ? ReadParameterValues(call.parameters, n, values) : readPlayedValues(call, n, values);
        result = true;
    }

    // Preloaded input.
    if (ParamsPreloaded) {
        CurrentParameters = ReadParameterValues(call.parameters, n, values);
        ParamsPreloaded = false;
        return true;
    }

    OptionsForm &form = FormOpts();

    // Debug pre-fill: the dialog shows the values just read from the batch line.
    if (BatchMode == kBatchDebugging && fromBatch) {
        for (std::size_t k = 0; k < std::size_t(kOptionRows); ++k) form.rows[k].text = paramText(values[k]);
        for (int k = asked; k < n; ++k) {
            const OptionRowDef &carriedRow = carried[std::size_t(k - asked)];
            OptionRow &row = form.rows[std::size_t(k)];
            row.type = carriedRow.type;
            row.visible = true;
            row.multiValue = false;
            row.listItems.clear();
            // A line recorded from the dialog holds only the values of its
            // rows; a value the line does not carry is 0 (the whole image, as
            // the prompt says), so that OK runs the line instead of rejecting
            // an empty whole number.
            if (row.text.trimmed().isEmpty()) row.text = QStringLiteral("0");
            try {
                row.prompt = GetText(qint16(carriedRow.prompt));
            } catch (const LanguageError &) {
                row.prompt.clear();
            }
        }
    }

    // Dialog.
    if (!fromBatch || BatchMode == kBatchIdle || BatchMode == kBatchRecording || BatchMode == kBatchDebugging) {
        result = false;
        form.caption = TranslateFunctionName(CurrentFunction);
        CurrentParameters.clear();
        for (int k = std::max<int>(n, 0); k < kOptionRows; ++k) {
            OptionRow &row = form.rows[std::size_t(k)];
            row.visible = false;
            row.prompt.clear();
        }
        OptionsOK = runOptionsDialog();
        if (!OptionsOK) return false;
        for (int k = 0; k < n && k < kOptionRows; ++k) {
            QString error;
            if (!ReadOptionRow(k, values[std::size_t(k)], &error)) {
                ErrorMessage(error, QString::fromLatin1(kGetOptionsRoutine));
                return result;
            }
            if (k > 0) CurrentParameters += QLatin1Char(',');
            CurrentParameters += paramText(values[std::size_t(k)]);
        }
        result = true;
    }

    // Recording: only a command confirmed with OK reaches this point.
    if (BatchMode == kBatchRecording && fromBatch) {
        recordBatchCommand(CurrentFunction, n, values);
        result = true;
    }
    return result;
}

bool ShouldSaveParameters() {
    if (SaveParametersPressed) return true;
    return IsYes(Preferences.AllwaysSaveParameters) && !playingOrDebugging();
}
