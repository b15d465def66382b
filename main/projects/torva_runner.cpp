#include "projects/torva_runner.h"

#include "commands/process_options.h"
#include "commands/torva_temp_dir.h"
#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/hold_waits.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/reason_text.h"
#include "core/running_command.h"
#include "core/string_table.h"
#include "projects/ucal32_calls.h"

#include <QApplication>

#include <limits>
#include <stdexcept>

namespace {

constexpr qint16 kTextComma = 4926;
constexpr qint16 kTextSpace = 4927;
constexpr qint16 kTextFunctionNotFound = 8363;
// Texts of the library's codes 1 to 24 are 8920 to 8943, of an output
// that stayed in use 8945; other codes 8944.
constexpr qint16 kTextFirstTorvaError = 8920;
constexpr qint16 kTextUnknownTorvaError = 8944;
constexpr qint16 kTextTorvaOutputInUse = 8945;
constexpr int kLastTorvaError = 24;
constexpr const char *kRoutine = "Process.RunTORVA";
constexpr const char *kAssistFile = "assist.ini";

// The input that a code saying it does not exist names: the station file
// (2), the background image (4), the ratio file (11) or the grid (16).
const QString *missingInputOf(int32_t code) {
    switch (code) {
        case 2:
            return &TorvaInDatName;
        case 4:
            return &TorvaRefImgName;
        case 11:
            return &TorvaOutDatName;
        case 16:
            return &TorvaGrdName;
        default:
            return nullptr;
    }
}

bool &running() {
    static bool r = false;
    return r;
}

// True when the text is the word `id` in any of the three languages.
bool isWordOfAnyLanguage(const QString &text, qint16 id) {
    for (int language = 0; language < string_table::kLanguages; ++language) {
        const std::optional<QString> word = string_table::find(id + language * string_table::kBlockStep);
        if (word && text.compare(*word, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// The hourglass while the library works, taken back on every way out.
class Hourglass {
public:
    Hourglass() {
        QCoreApplication::processEvents();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    ~Hourglass() {
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
    }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

// The status bar shows the library's progress, and a click there stops it,
// while the step runs.
class ProgressLent {
public:
    ProgressLent() {
        UCAL32(CalRunAwaySetup)(torvaHost->progressSink ? torvaHost->progressSink() : nullptr);
        running() = true;
        // The setup cleared the library's stop; a stop of the command asked
        // before this step began stops it all the same.
        if (StopAsked()) UCAL32(CalRunAwayCancel)();
    }
    ~ProgressLent() {
        running() = false;
        try {
            UCAL32(CalRunAwaySetup)(nullptr);
        } catch (const MissingExport &) {
            // Bound a moment ago; nothing to take back otherwise.
        }
    }
    ProgressLent(const ProgressLent &) = delete;
    ProgressLent &operator=(const ProgressLent &) = delete;
};

// The words of the library's refusal of a file or folder in the step just
// run (CalLastRefusal), or none where the library does not tell them.
QString lastRefusal() {
    const auto refusal = UCAL32(CalLastRefusal);
    if (!refusal) return QString();
    char words[1024];
    refusal(words, int32_t(sizeof words));
    return LibraryText(words, sizeof words);
}

uint8_t unsignedByte(qint16 value) {
    if (value < 0 || value > std::numeric_limits<uint8_t>::max()) throw std::overflow_error("Overflow");
    return static_cast<uint8_t>(value);
}

// Calls the library for the step of the call's command, known by its option
// set; 0 when the command is no step (reported).
int32_t runStep(const CommandCall &call, int32_t language) {
    const veldra::commands::OptionSetDef *step = call.record != nullptr ? call.record->fields : nullptr;
    const QByteArray delimiter = LibraryBytes(torva::DelimiterOf(TorvaDelimiter));
    const QByteArray missing = LibraryBytes(TorvaMissing);
    const QByteArray relation = LibraryBytes(TorvaRelation);
    const QByteArray distance = LibraryBytes(torva::NumberText(TorvaDistance));
    const QByteArray radius = LibraryBytes(torva::NumberText(TorvaRadius));
    const QByteArray slope = LibraryBytes(torva::NumberText(TorvaSlope));
    const QByteArray intercept = LibraryBytes(torva::NumberText(TorvaIntercept));
    if (step == &option_sets::processTorvaAutomaticB) {
        TorvaTempDir = CompletedTorvaTempDir(TorvaTempDir);
        const uint8_t type = unsignedByte(TorvaImageType);
        ProgressLent lent;
        return UCAL32(CalAll)(LibraryBytes(TorvaTempDir).constData(),
                              language,
                              LibraryBytes(TorvaInDatName).constData(),
                              LibraryBytes(TorvaRefImgName).constData(),
                              relation.constData(),
                              TorvaNumPixels,
                              delimiter.constData(),
                              missing.constData(),
                              distance.constData(),
                              radius.constData(),
                              TorvaNumStations,
                              LibraryBytes(TorvaImgName).constData(),
                              type,
                              slope.constData(),
                              intercept.constData());
    }
    if (step == &option_sets::processTorvaAssisted) {
        TorvaTempDir = CompletedTorvaTempDir(TorvaTempDir);
        ProgressLent lent;
        return UCAL32(CalAssisted)(LibraryBytes(TorvaInDatName).constData(),
                                   language,
                                   LibraryBytes(TorvaRefImgName).constData(),
                                   LibraryBytes(TorvaImgName).constData(),
                                   missing.constData(),
                                   LibraryBytes(TorvaTempDir).constData());
    }
    if (step == &option_sets::processTorvaRatioFile) {
        const QByteArray keep = LibraryBytes(torva::KeepMissingOf(TorvaKeepMissing));
        ProgressLent lent;
        return UCAL32(CalRatio)(0,
                                language,
                                LibraryBytes(TorvaInDatName).constData(),
                                LibraryBytes(TorvaOutDatName).constData(),
                                LibraryBytes(TorvaRefImgName).constData(),
                                relation.constData(),
                                TorvaNumPixels,
                                delimiter.constData(),
                                missing.constData(),
                                keep.constData());
    }
    if (step == &option_sets::processTorvaGrid) {
        ProgressLent lent;
        return UCAL32(CalGrid)(0,
                               language,
                               LibraryBytes(TorvaOutDatName).constData(),
                               LibraryBytes(TorvaGrdName).constData(),
                               LibraryBytes(TorvaRefImgName).constData(),
                               distance.constData(),
                               radius.constData(),
                               TorvaNumStations,
                               missing.constData());
    }
    if (step == &option_sets::processTorvaImage) {
        ProgressLent lent;
        return UCAL32(CalImage)(0,
                                language,
                                LibraryBytes(TorvaGrdName).constData(),
                                LibraryBytes(TorvaImgName).constData(),
                                LibraryBytes(TorvaRefImgName).constData(),
                                relation.constData(),
                                TorvaImageType,
                                slope.constData(),
                                intercept.constData());
    }
    ErrorMessage(GetText(kTextFunctionNotFound) + call.name(), QString::fromLatin1(kRoutine));
    return 0;
}

}  // namespace

namespace torva {

QString DelimiterOf(const QString &delimiter) {
    if (delimiter.isEmpty()) return QStringLiteral(" ");
    if (isWordOfAnyLanguage(delimiter, kTextComma)) return QStringLiteral(",");
    if (isWordOfAnyLanguage(delimiter, kTextSpace)) return QStringLiteral(" ");
    return delimiter;
}

QString KeepMissingOf(const QString &keepMissing) {
    return keepMissing.compare(GetText(kTextYes), Qt::CaseInsensitive) == 0 ? QStringLiteral("Y") : QStringLiteral("F");
}

int32_t LanguageIndexOf(const QString &langName) {
    const QString upper = langName.toUpper();
    if (upper == QLatin1String("FRENCH")) return 1;
    if (upper == QLatin1String("SPANISH")) return 2;
    return 0;
}

QString NumberText(float value) { return QString::number(static_cast<double>(value), 'g', 7); }

}  // namespace torva

void CancelTorvaRun() {
    if (!running()) return;
    try {
        UCAL32(CalRunAwayCancel)();
    } catch (const MissingExport &) {
        // No library, so nothing runs in it.
    }
}

void RunTORVA(const CommandCall &call) {
    try {
        int32_t result = 0;
        QString refusal;
        {
            Hourglass hourglass;
            // A click on the status bar stops the step, so an output that
            // another program holds is waited for until it is free or the
            // click comes.
            const StoppableCommandHoldWait stoppable;
            result = runStep(call, torva::LanguageIndexOf(Preferences.LangName));
            if (result != 0) refusal = lastRefusal();
            const bool assisted = call.record != nullptr && call.record->fields == &option_sets::processTorvaAssisted;
            if (result == 0 && assisted && BatchMode != kBatchRecording && BatchMode != kBatchPlaying &&
                BatchMode != kBatchDebugging) {
                TxtName = TorvaTempDir + QLatin1String(kAssistFile);
                if (torvaHost->openText) torvaHost->openText();
            }
        }
        if (result < std::numeric_limits<qint16>::min() || result > std::numeric_limits<qint16>::max())
            throw std::overflow_error("Overflow");
        if (result == 0) return;
        qint16 id = kTextUnknownTorvaError;
        if (result >= 1 && result <= kLastTorvaError)
            id = static_cast<qint16>(kTextFirstTorvaError + result - 1);
        else if (result == UCAL32_IN_USE)
            id = kTextTorvaOutputInUse;
        // An input that is there but is no regular file (a pipe, a folder)
        // is reported as such rather than as missing; a file or folder the
        // library could not make is named, with why, in its words.
        const QString *input = missingInputOf(result);
        ErrorMessage(input ? MissingFileMessage(*input, GetText(id)) : WithReason(GetText(id), refusal), call.name());
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QString::fromLatin1(kRoutine));
    }
}
