/*
 * Holds the one parameter dialog's state and runs its buttons without a window. Option sets fill
 * rows through SetupOptionField and the row setters. pressOk checks each row with the context that
 * checkContextOf builds and sets OptionsOK. ReadOptionRow turns a row's text back into a variable.
 */
#include "options_form.h"

#include "command_seams.h"
#include "current_command.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/shown_name.h"
#include "core/tokenizer.h"
#include "core/whole_file.h"

namespace veldra::commands {

OptionsForm &FormOpts() {
    // A function-local static, built on the first call.
    static OptionsForm form;
    return form;
}

void SetField1isFile(bool flag) { FormOpts().field1isFile = flag; }

void SetOptionRowMultiValue(int row, bool multiValue) {
    // A row outside 0 to 7 is ignored without notice, here and in the two setters below.
    if (row >= 0 && row < kOptionRows) FormOpts().rows[std::size_t(row)].multiValue = multiValue;
}

void SetOptionRowCoordinatePair(int row, bool pair) {
    if (row >= 0 && row < kOptionRows) FormOpts().rows[std::size_t(row)].coordinatePair = pair;
}

void SetOptionRowSavedKind(int row, const QString &kind) {
    if (row >= 0 && row < kOptionRows) FormOpts().rows[std::size_t(row)].savedKind = kind;
}

namespace {
constexpr int kTextOverwrite = 8300;  // "File already exists!  Overwrite?"
constexpr int kTextNotFound = 8711;   // " not found"
}  // namespace

bool pressOk(const OkHooks &hooks) {
    OptionsForm &form = FormOpts();
    auto focus = [&](int k) {
        if (hooks.focus) hooks.focus(k);
    };
    auto browse = [&](int k) {
        if (hooks.browse) hooks.browse(k);
    };
    // Cleared first, so every early return below leaves the dialog refused.
    OptionsOK = false;
    if (form.field1isFile) {
        const QString first = form.rows[0].text.trimmed();
        // Blank text counts as a failure here, whatever the file test says.
        if (first.isEmpty() || !FileExistsOrEmpty(first)) {
            if (hooks.mark) hooks.mark(0, FieldColour::Red);
            focus(0);
            // A name typed in that matches no file would otherwise leave OK
            // without any visible answer: say which file is missing. An empty
            // row speaks for itself.
            if (!first.isEmpty()) {
                if (hooks.beep) hooks.beep();
                ErrorMessage(MissingFileMessage(first, ShownName(first) + GetText(kTextNotFound)), form.caption);
            }
            return false;
        }
    }
    // Rows are checked in order, and the first visible failing row that does not pass ends the
    // walk. A hidden row never blocks OK, but a hidden YesNoType row still has its text cut.
    for (int k = 0; k < kOptionRows; ++k) {
        OptionRow &row = form.rows[std::size_t(k)];
        if (row.type == YesNoType) row.text = yesNoCut(row.text);
        const FieldCheckContext context = checkContextOf(row);
        if (checkField(row.type, row.text, context).ok || !row.visible) continue;
        if (hooks.beep) hooks.beep();
        focus(k);
        const OkAction action = okActionFor(row.type, row.text, context);
        switch (action.kind) {
            // The row has already beeped and taken the focus, yet the walk goes on with the next
            // row.
            case OkAction::Pass:
                continue;
            case OkAction::Browse:
                browse(k);
                return false;
            case OkAction::MessageThenBrowse:
                ErrorMessage(GetText(qint16(action.message)), form.caption);
                browse(k);
                return false;
            case OkAction::Message:
                ErrorMessage(GetText(qint16(action.message)), form.caption);
                return false;
            case OkAction::Refuse:
                ErrorMessage(action.literal, form.caption);
                return false;
            case OkAction::AskOverwrite:
                // A file the save would refuse is refused now, not after a
                // Yes to overwriting it.
                if (!row.savedKind.isEmpty()) {
                    const QString refusal = ShownFileRefusal(row.text.trimmed(), {row.savedKind});
                    if (!refusal.isEmpty()) {
                        ErrorMessage(refusal, form.caption);
                        return false;
                    }
                }
                // Enter answers No: the file stays unless Yes is clicked.
                if (!askYesNo(GetText(kTextOverwrite), form.caption, DefaultAnswer::No)) return false;
                // After a Yes the later rows are still checked, so one of them can still refuse
                // OK.
                continue;
        }
    }
    // Only reached when every check passed, so a refused OK leaves empty pair rows as they were;
    // hidden rows are left alone.
    for (OptionRow &row : form.rows)
        if (row.visible && row.coordinatePair && row.text.trimmed().isEmpty()) row.text = QStringLiteral("0,0");
    OptionsOK = true;
    focus(0);
    return true;
}

void pressCancel() {
    OptionsOK = false;
    if (BatchMode == kBatchPlaying || BatchMode == kBatchDebugging) BatchMode = kBatchHalted;
}

void pressSave() { SaveParametersPressed = true; }

FieldCheckContext checkContextOf(const OptionRow &row) {
    FieldCheckContext context;
    context.fileExistsOrEmpty = [](const QString &name) { return FileExistsOrEmpty(name); };
    try {
        // If the no letter's look-up throws, the yes letter already taken stays and the no letter
        // keeps its default.
        context.yesLetter = GetText(kTextYes).toUpper();
        context.noLetter = GetText(kTextNo).toUpper();
    } catch (const LanguageError &) {
        // Without the table the stored letters stand in.
    }
    context.listItems = row.listItems;
    context.multiValue = row.multiValue;
    context.coordinatePair = row.coordinatePair;
    return context;
}

}  // namespace veldra::commands

using namespace veldra::commands;

void SetupOptionField(int row, const QString &prompt, ParamRef value, int type, const QString &list) {
    // A bad row or type changes nothing, so the row keeps what its last set-up left in it.
    if (row < 0 || row >= kOptionRows || type < 0 || type >= kOptionTypeCount) return;
    OptionRow &r = FormOpts().rows[std::size_t(row)];
    // Resets every field, including the comma, pair and saved-kind marks, so those setters must be
    // called after this for the row to keep them.
    r = OptionRow{};
    r.prompt = prompt;
    r.type = OptionTypeCode(type);
    r.text = paramText(value);
    if (r.type == YesNoType) {
        r.listItems = {GetText(kTextYes), GetText(kTextNo)};
    } else if (r.type == ListType) {
        // Items are taken one by one up to the first empty one; later items are lost.
        QString rest = list;
        for (;;) {
            // Each call takes the next item off rest; for "A, B,,C" the items are A and B, and C
            // is dropped.
            const QString item = ParseString(rest, QStringLiteral(",")).trimmed();
            if (item.isEmpty()) break;
            r.listItems << item;
        }
    }
    r.visible = true;
}

bool ReadOptionRow(int k, ParamRef v, QString *error) {
    // error must point to a string: it is written here and handed on otherwise.
    if (k < 0 || k >= kOptionRows) return *error = QStringLiteral("Subscript out of range"), false;
    return assignFromText(v, FormOpts().rows[std::size_t(k)].text, error);
}
