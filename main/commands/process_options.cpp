/*
 * Builds the option sets of the Process commands as row tables and adds the procedures that a few
 * sets run in place of the plain dialog. processSet turns a row list into a set that saves every
 * row's key in row order. The procedures reach the parameter variables by key through variable and
 * variableOfKey, which throw when a key has no variable of the wanted kind. Each procedure sets
 * SelectResult. Several adjust CurrentParameters and BatchMode so that a recording gets one whole
 * line and a debugged line keeps its trailing values. The algebra set asks once per distinct
 * variable of its equation and appends a name and a file to the parameter text for each.
 */
#include "process_options.h"

#include "command_call.h"
#include "command_seams.h"
#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/settings_store.h"
#include "core/stored_threshold.h"
#include "current_command.h"
#include "get_options.h"
#include "options_form.h"
#include "parameter_lookup.h"
#include "torva_temp_dir.h"

#include <QScopedValueRollback>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <string>

namespace veldra::commands {

namespace {

using R = OptionRowDef;

// These prompts are shared by the algebra dialog and the set definitions below, so both show the
// same text.
constexpr int kPromptEquation = 4630;       // "Equation"
constexpr int kPromptImageToCreate = 4601;  // "Image to create"
constexpr int kPromptVariableFile = 4631;   // "Filename for variable "
constexpr int kPromptImageName = 4020;      // "Image name"
constexpr int kTextInvalidWindow = 8730;    // "Invalid image window coordinates"
// The two delimiter items are fetched anew by delimiterChoices, so the list follows the interface
// language at each call.
constexpr int kTextComma = 4926;
constexpr int kTextSpace = 4927;

// The items of the delimiter rows, in the interface language at each call.
QString delimiterChoices() { return GetText(kTextComma) + QLatin1Char(',') + GetText(kTextSpace); }

// A Process set: no row names an existing file by the first-row rule, every
// row's key is saved, and no window reads its text back unless it says so.
OptionSetDef processSet(std::vector<R> rows, SetProcedure procedure = nullptr, bool readBack = false) {
    // Only the procedure and readBack vary between Process sets. The keys are copied out before
    // the move below, because a vector left by std::move holds unspecified contents.
    OptionSetDef s{.field1isFile = false, .procedure = procedure, .readBack = readBack};
    for (const R &r : rows) s.savedKeys.push_back(r.key);
    s.rows = std::move(rows);
    return s;
}

// Every series set starts with these list and output rows. listWith appends one more row to a copy
// and leaves this table unchanged.
const std::vector<R> kListRows = {R{.prompt = 4600, .type = ListFileType, .key = "ListName"},
                                  R{.prompt = kPromptImageToCreate, .type = NoExistFileType, .key = "OutName"}};
std::vector<R> listWith(R extra) {
    std::vector<R> rows = kListRows;
    rows.push_back(extra);
    return rows;
}
// These rows are shared by the TORVA sets. Each set's position for a row decides where its value
// sits in the parameter text.
const R kTempDir = R{.prompt = 4930, .type = StringType, .key = "TorvaTempDir"};
const R kInDat = R{.prompt = 4931, .type = ExistFileType, .key = "TorvaInDatName"};
const R kBackground = R{.prompt = 4932, .type = ExistFileType, .key = "TorvaRefImgName"};
const R kRelation = R{.prompt = 4933, .type = ListType, .key = "TorvaRelation", .list = "P,N"};
const R kPixels = R{.prompt = 4934, .type = ListType, .key = "TorvaNumPixels", .list = "1,5,9,13"};
// This row's items come from delimiterChoices at each call rather than from a fixed list.
const R kDelimiter = R{.prompt = 4935, .type = ListType, .key = "TorvaDelimiter", .choices = delimiterChoices};
const R kMissing = R{.prompt = 4936, .type = StringType, .key = "TorvaMissing"};
const R kOutImage = R{.prompt = 4937, .type = NoExistFileType, .key = "TorvaImgName"};
const R kDistance = R{.prompt = 4941, .type = RealType, .key = "TorvaDistance"};
const R kRadius = R{.prompt = 4942, .type = RealType, .key = "TorvaRadius"};
const R kStations = R{.prompt = 4943, .type = IntegerType, .key = "TorvaNumStations"};
const R kImageType = R{.prompt = 4946, .type = IntegerType, .key = "TorvaImageType"};
const R kSlope = R{.prompt = 4947, .type = RealType, .key = "TorvaSlope"};
const R kIntercept = R{.prompt = 4948, .type = RealType, .key = "TorvaIntercept"};
// These keys are reused across sets: ImgName and MapName are outputs for the imports and existing
// inputs for the exports.
const R kOrmImage = R{.prompt = 4751, .type = NoExistFileType, .key = "ImgName"};
const R kExportImage = R{.prompt = 4840, .type = ExistFileType, .key = "ImgName"};
const R kExportMap = R{.prompt = 4880, .type = ExistFileType, .key = "MapName"};
const R kOrmMap = R{.prompt = 4801, .type = NoExistFileType, .key = "MapName"};

// The parameter variable of a key, of the kind T.
template <typename T>
T &variable(const char *key) {
    // parameterVariable answers an optional variant of pointers. A missing key, or one holding a
    // pointer of another type, falls through to the throw. For example,
    // variable<int16_t>("OutName") throws, since OutName is read as a QString below.
    const auto ref = parameterVariable(QString::fromLatin1(key));
    if (ref)
        if (auto p = std::get_if<T *>(&*ref)) return **p;
    throw std::runtime_error(std::string("No parameter variable named ") + key);
}

// This answers the variant itself, whatever its kind, so paramText can render it. Only a missing
// key throws here.
ParamRef variableOfKey(const char *key) {
    const auto ref = parameterVariable(QString::fromLatin1(key));
    if (!ref) throw std::runtime_error(std::string("No parameter variable named ") + key);
    return *ref;
}

// The text after the first `count` comma-separated values, each cut off as
// the core's ParseString does (the rest loses its leading blanks).
QString afterValues(QString text, int count) {
    // Each pass drops one value with its comma. For "img, 10, 20" and count 1, the comma at index
    // 3 leaves " 10, 20", whose blank is then removed, giving "10, 20". With fewer commas than
    // count the answer is empty, so callers append nothing. A count of 0 returns the text
    // untouched.
    for (int i = 0; i < count; ++i) {
        text = text.trimmed();
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma < 0) return {};
        text = text.mid(comma + 1);
        while (text.startsWith(QLatin1Char(' '))) text.remove(0, 1);
    }
    return text;
}

// The parameter text of a played call becomes the current one, as the line
// holds it.
void takePlayedParameters(const CommandCall &call) {
    // A call that failed to play carries its reason in failure, which becomes the exception's
    // message. CurrentParameters is left as it was.
    if (!call.failure.isEmpty()) throw std::runtime_error(call.failure.toStdString());
    CurrentParameters = call.parameters;
}

// Without a bound parser the position drops to 0, which ends the algebra loop, since that loop
// needs a positive position.
QString nextVariable(const QString &equation, int32_t &position) {
    if (!variableParser) {
        position = 0;
        return {};
    }
    return variableParser(equation, position);
}

// Frame step 6 of "Process Images Window".
void checkImageWindow() {
    // The corners are read after the dialog, and the check applies only when the dialog was
    // accepted. Corners 10,10 and 10,20 fail because x1 equals x2: the message is shown and
    // SelectResult turns false.
    const int16_t x1 = variable<int16_t>("WinX1"), y1 = variable<int16_t>("WinY1");
    const int16_t x2 = variable<int16_t>("WinX2"), y2 = variable<int16_t>("WinY2");
    if (SelectResult && (x1 >= x2 || y1 >= y2)) {
        ErrorMessage(GetText(kTextInvalidWindow));
        SelectResult = false;
    }
}

// "Process TORVA Automatic B": the runner gets the directory of set A ending
// in "/" (whatever the dialog gave).
void endTempDirectory() {
    // The reference points into the variable, so the completed directory replaces its value in
    // place.
    QString &directory = variable<QString>("TorvaTempDir");
    directory = CompletedTorvaTempDir(directory);
}

// "Process Threshold": the three values are checked before anything keeps
// them. A rejected set is reported (texts 8591 to 8594, in this order),
// neither recorded nor saved, and the variables get their earlier values
// back, so that the thresholds the start-up hands to the processing library
// never hold a value out of range.
void thresholdSet(const OptionSetDef &optionSet, const CommandCall &call) {
    // dummySlots fills the slot table, and only the first three slots are pointed at the
    // variables. before keeps each old value so a rejected set can be undone.
    ParamSlots values = dummySlots();
    int16_t *numbers[3] = {};
    int16_t before[3] = {};
    for (std::size_t k = 0; k < 3; ++k) {
        numbers[k] = &variable<int16_t>(optionSet.rows[k].key);
        before[k] = *numbers[k];
        values[k] = numbers[k];
        // The rows' text numbers and types come from the set in order. The check below reads slot
        // 0 as lower, 1 as upper and 2 as percent, so reordering the rows changes their meaning.
        SetupOptionField(
            int(k), GetText(qint16(optionSet.rows[k].prompt)), values[k], optionSet.rows[k].type, QString());
    }
    // The mode is taken before the rollback changes it, so the later steps know whether the entry
    // was a recording.
    const int16_t entry = BatchMode;
    int16_t n = 3;
    {
        // A recording records the line below, once the values pass their
        // checks: the dialog itself records nothing.
        std::optional<QScopedValueRollback<qint16>> notRecording;
        // The rollback restores BatchMode when the block ends, even if GetOptions throws. Outside
        // a recording no rollback is made at all.
        if (entry == kBatchRecording) notRecording.emplace(BatchMode, kBatchIdle);
        SelectResult = GetOptions(call, n, values);
    }
    // A cancelled dialog returns before the check, so nothing is recorded or saved.
    if (!SelectResult) return;

    const int16_t lower = *numbers[0], upper = *numbers[1], percent = *numbers[2];
    // ThresholdCheck answers 0 for a valid set. Otherwise it answers a text number, which is shown
    // as the error.
    const qint16 failure = ThresholdCheck(lower, upper, percent);
    if (failure != 0) {
        // All three values are restored, not only the failing one, so the earlier set stays whole.
        for (std::size_t k = 0; k < 3; ++k) *numbers[k] = before[k];
        SelectResult = false;
        ErrorMessage(GetText(qint16(failure)));
        return;
    }
    // The line is recorded only now, under the entry's mode, so a rejected set never reaches the
    // batch.
    if (entry == kBatchRecording) recordBatchCommand(CurrentFunction, n, values);
    // Every key of the set is saved, each value rendered as text through its variant.
    if (ShouldSaveParameters())
        for (const char *key : optionSet.savedKeys)
            SaveParameter(QString::fromLatin1(key), paramText(variableOfKey(key)));
}

void headerEditSet(const OptionSetDef &, const CommandCall &call) {
    // A debugged line asks for its image name alone, the line's first value;
    // the header editor reads the line's other values itself, and the
    // parameter text keeps them.
    const bool debugging = BatchMode == kBatchDebugging;
    // rest stays empty outside debugging, so the append at the end adds nothing then.
    QString rest;
    QString &ImgName = variable<QString>("ImgName");
    // The field is shown from a copy, prefilled, while the row's slot points at ImgName itself.
    QString prefilled = ImgName;
    if (debugging) {
        takePlayedParameters(call);
        // For a played line "a.img, 3, x", the field shows a.img and rest keeps "3, x".
        prefilled = CurrentParameters.section(QLatin1Char(','), 0, 0).trimmed();
        rest = afterValues(CurrentParameters, 1);
    } else if (spreadActiveWindowFile) {
        if (const std::optional<QString> file = spreadActiveWindowFile()) prefilled = *file;
    }
    SetupOptionField(0, GetText(kPromptImageName), &prefilled, ExistFileType, QString());
    ParamSlots rowValues = dummySlots();
    rowValues[0] = &ImgName;
    int16_t n = 1;
    {
        // The question is never recorded.
        const QScopedValueRollback<qint16> restore(BatchMode);
        // The rollback restores whichever mode was in force, whether or not it was changed here.
        if (BatchMode == kBatchRecording) BatchMode = kBatchIdle;
        SelectResult = GetOptions(call, n, rowValues, !debugging);
    }
    // ImgName is saved even when the dialog was cancelled, unlike in the threshold set.
    if (ShouldSaveParameters()) SaveParameter(QStringLiteral("ImgName"), ImgName);
    // The header's other values are put back after the chosen image name, so the text the editor
    // reads still holds them.
    if (debugging && SelectResult && !rest.isEmpty()) CurrentParameters += QLatin1Char(',') + rest;
}

void algebraSet(const OptionSetDef &, const CommandCall &call) {
    // A played line needs no dialogs: its parameter text is taken whole and counts as accepted.
    if (BatchMode == kBatchPlaying) {
        takePlayedParameters(call);
        SelectResult = true;
        return;
    }
    // A command line's parameter text is taken as it stands, as a played line
    // is: read value by value, an equation with commas would be cut at its
    // first comma (its next piece becoming the output image), and the
    // variables' files it names would be asked for again.
    if (ParamsPreloaded) {
        // The flag is cleared so that only this call skips the dialogs.
        ParamsPreloaded = false;
        CurrentParameters = call.parameters;
        SelectResult = true;
        return;
    }
    // The entry mode decides, after the dialogs, whether the line is recorded and whether rest is
    // put back.
    const int16_t entry = BatchMode;
    QString rest;
    if (entry == kBatchDebugging) {
        takePlayedParameters(call);
        // Two values are asked for, the equation and the output. rest keeps everything after them,
        // such as the variable pairs of a played line.
        rest = afterValues(CurrentParameters, 2);
    }
    // The dialogs record nothing; the whole line is appended below.
    const QScopedValueRollback<qint16> restore(BatchMode);
    // The rollback declared above restores BatchMode when the function returns, whichever way it
    // leaves.
    if (entry == kBatchRecording) BatchMode = kBatchIdle;

    QString &AlgebraEquation = variable<QString>("AlgebraEquation");
    QString &OutName = variable<QString>("OutName");
    // The seam points at AlgebraName unless it is replaced. The reference lets the loop grow that
    // list in place.
    QStringList &names = **algebraNames;
    SetupOptionField(0, GetText(kPromptEquation), &AlgebraEquation, StringType, QString());
    // The equation may hold commas (the arguments of @IF): the processing
    // library joins them again while a parenthesis is open.
    SetOptionRowMultiValue(0, true);
    SetupOptionField(1, GetText(kPromptImageToCreate), &OutName, NoExistFileType, QString());
    ParamSlots rowValues = dummySlots();
    rowValues[0] = &AlgebraEquation;
    rowValues[1] = &OutName;
    int16_t n = 2;
    SelectResult = GetOptions(call, n, rowValues);
    // The equation and output are saved even when the dialog was cancelled.
    if (ShouldSaveParameters()) {
        SaveParameter(QStringLiteral("AlgebraEquation"), AlgebraEquation);
        SaveParameter(QStringLiteral("OutName"), OutName);
    }

    // With a debugging entry BatchMode is unchanged and the variable dialogs are skipped; the
    // played pairs come back through rest. With a recording entry BatchMode is idle here, so the
    // dialogs run.
    if (SelectResult && BatchMode != kBatchDebugging) {
        QString text = CurrentParameters;
        // The parser's positions are 1-based, so the scan starts at the first character.
        int32_t position = 1;
        QStringList variableNames;
        QString name;
        // Element 0 is unused. An empty list gets a blank first element so that names.last() below
        // always has something to copy.
        if (names.isEmpty()) names.append(QString());
        // The scan ends at the equation's end, when no name is found, when the parser answers a
        // position of 0 or less, or when a file dialog is cancelled.
        do {
            name = nextVariable(AlgebraEquation, position);
            // A variable named twice is asked for once. If the parser yields A, B and then A, the
            // files go to elements 1 and 2, and the second A is skipped.
            if (!name.isEmpty() && !variableNames.contains(name)) {
                variableNames.append(name);
                const qsizetype k = variableNames.size();
                while (names.size() <= k) names.append(names.last());
                SetupOptionField(0, GetText(kPromptVariableFile) + name, &names[k], ExistFileType, QString());
                ParamSlots fileSlot = dummySlots();
                fileSlot[0] = &names[k];
                int16_t one = 1;
                {
                    // The file dialog is titled with the equation.
                    const QScopedValueRollback<QString> title(CurrentFunction, AlgebraEquation);
                    SelectResult = GetOptions(call, one, fileSlot);
                }
                if (ShouldSaveParameters()) SaveParameter(QStringLiteral("AlgebraName"), names[k]);
                // A cancelled file dialog adds no pair, and the loop then stops because
                // SelectResult is false.
                if (SelectResult) text += QLatin1Char(',') + name + QLatin1Char(',') + names[k];
            }
        } while (position < AlgebraEquation.size() && !name.isEmpty() && position > 0 && SelectResult);
        // The text keeps the pairs gathered so far even after a cancel.
        CurrentParameters = text;
        if (SelectResult && entry == kBatchRecording) {
            // The recording mode is back in force while the line is appended. That line is
            // CurrentFunction, a comma, a blank, and the parameter text with its pairs in double
            // quotes.
            BatchMode = kBatchRecording;
            if (batchLineAppender)
                batchLineAppender(CurrentFunction + QStringLiteral(", \"") + CurrentParameters + QLatin1Char('"'));
        }
    }
    // Outside debugging rest is empty, so this appends only to a debugged line.
    if (entry == kBatchDebugging && !rest.isEmpty()) CurrentParameters += QLatin1Char(',') + rest;
}

// "Process Images Window": the window must have its corners in order.
void imagesWindowSet(const OptionSetDef &set, const CommandCall &call) {
    // The plain dialog runs first, and the SelectResult it leaves gates the corner check.
    runOptionSet(set, call);
    checkImageWindow();
}

// "Process TORVA Automatic B": its directory ends in "/".
void torvaAutomaticBSet(const OptionSetDef &set, const CommandCall &call) {
    // The directory is completed after the plain dialog, whatever value that dialog left.
    runOptionSet(set, call);
    endTempDirectory();
}

}  // namespace

}  // namespace veldra::commands

namespace option_sets {

using namespace veldra::commands;

// The series sets differ only in an optional third row; the list and output rows come first in
// each.
const OptionSetDef processSeries = processSet(kListRows);
const OptionSetDef processSeriesMultiplied =
    processSet(listWith(R{.prompt = 4610, .type = RealType, .key = "Multiplier"}));
const OptionSetDef processSeriesDecloud = processSet(listWith(R{.prompt = 4620, .type = RealType, .key = "Deviation"}));
// The equation may hold commas; one dialog per variable of the equation
// adds a name and a file for each.
const OptionSetDef processImagesAlgebra{
    .field1isFile = false,
    .rows = {{.prompt = kPromptEquation, .type = StringType, .key = "AlgebraEquation", .multiValue = true},
             {.prompt = kPromptImageToCreate, .type = NoExistFileType, .key = "OutName"}},
    .procedure = algebraSet,
    .readBack = false};
const OptionSetDef processImagesCompress =
    processSet({R{.prompt = 4640, .type = ExistFileType, .key = "InName"},
                R{.prompt = kPromptImageToCreate, .type = NoExistFileType, .key = "OutName"},
                R{.prompt = 4641, .type = IntegerType, .key = "Compression"}});
// imagesWindowSet checks the corner rows below after the dialog, so their keys must stay WinX1 to
// WinY2.
const OptionSetDef processImagesWindow =
    processSet({R{.prompt = 4650, .type = ExistFileType, .key = "InName"},
                R{.prompt = kPromptImageToCreate, .type = NoExistFileType, .key = "OutName"},
                R{.prompt = 4651, .type = IntegerType, .key = "WinX1"},
                R{.prompt = 4652, .type = IntegerType, .key = "WinY1"},
                R{.prompt = 4653, .type = IntegerType, .key = "WinX2"},
                R{.prompt = 4654, .type = IntegerType, .key = "WinY2"}},
               imagesWindowSet);
const OptionSetDef processImagesFilter =
    processSet({R{.prompt = 4660, .type = ExistFileType, .key = "InName"},
                R{.prompt = 4661, .type = NoExistFileType, .key = "OutName"},
                R{.prompt = 4662, .type = ListType, .key = "FilterWidth", .list = "1,3,5,7,9"},
                R{.prompt = 4663, .type = ListType, .key = "FilterType", .list = "1,2,3,4"}});
const OptionSetDef processImagesDifference =
    processSet({R{.prompt = 4670, .type = ExistFileType, .key = "InName"},
                R{.prompt = 4671, .type = ExistFileType, .key = "DifName"},
                R{.prompt = kPromptImageToCreate, .type = NoExistFileType, .key = "OutName"}});
const OptionSetDef processImagesNew =
    processSet({R{.prompt = kPromptImageToCreate, .type = NoExistFileType, .key = "OutName"},
                R{.prompt = 4680, .type = IntegerType, .key = "NewWidth"},
                R{.prompt = 4681, .type = IntegerType, .key = "NewHeight"},
                R{.prompt = 4682, .type = IntegerType, .key = "NewValue"}});
const OptionSetDef processImagesPaste = processSet({R{.prompt = 4690, .type = ExistFileType, .key = "InName"},
                                                    R{.prompt = 4691, .type = ExistFileType, .key = "OutName"}});
const OptionSetDef processImagesMap = processSet({R{.prompt = 4060, .type = ExistFileType, .key = "MapName"},
                                                  R{.prompt = 4700, .type = ExistFileType, .key = "OutName"}});
const OptionSetDef processStats =
    processSet({R{.prompt = 4600, .type = ListFileType, .key = "ListName"},
                R{.prompt = 4060, .type = ExistFileType, .key = "MapName"},
                R{.prompt = 4710, .type = AnyFileType, .key = "StaName"},
                R{.prompt = 4711, .type = ListType, .key = "StaWidth", .list = "1,3,5,7,9"}});
// thresholdSet reads these rows by position as lower, upper and percent, and rejects invalid sets
// before saving.
const OptionSetDef processThreshold = processSet({R{.prompt = 4730, .type = IntegerType, .key = "StaLower"},
                                                  R{.prompt = 4731, .type = IntegerType, .key = "StaUpper"},
                                                  R{.prompt = 4732, .type = IntegerType, .key = "StaPercent"}},
                                                 thresholdSet);
// The question asks for the image alone; a played line carries the header's
// other values after it, which the header editor reads itself.
const OptionSetDef processHeaderEdit{.field1isFile = false,
                                     .rows = {{.prompt = kPromptImageName, .type = ExistFileType, .key = "ImgName"}},
                                     .procedure = headerEditSet};
// Among the sets built by processSet, only this one passes readBack as true.
const OptionSetDef processHeaderChangeValue =
    processSet({R{.prompt = kPromptImageName, .type = ExistFileType, .key = "ImgName"},
                R{.prompt = 4720, .type = StringType, .key = "HdrVariableName"},
                R{.prompt = 4721, .type = StringType, .key = "HdrVariableValue"}},
               nullptr, true);
// The TORVA sets share keys, so they read and save the same parameter variables.
const OptionSetDef processTorvaAutomaticA =
    processSet({kTempDir, kInDat, kBackground, kRelation, kPixels, kDelimiter, kMissing});
// This set's rows omit the temporary directory, yet its procedure rewrites TorvaTempDir, the value
// that set A asks for.
const OptionSetDef processTorvaAutomaticB =
    processSet({kDistance, kRadius, kStations, kOutImage, kImageType, kSlope, kIntercept}, torvaAutomaticBSet);
const OptionSetDef processTorvaAssisted = processSet({kTempDir, kInDat, kBackground, kOutImage, kMissing});
const OptionSetDef processTorvaRatioFile =
    processSet({kInDat,
                R{.prompt = 4938, .type = NoExistFileType, .key = "TorvaOutDatName"},
                kBackground,
                kRelation,
                kPixels,
                kDelimiter,
                kMissing,
                R{.prompt = 4939, .type = YesNoType, .key = "TorvaKeepMissing"}});
// TorvaOutDatName is an output in the ratio-file set and an existing input here.
const OptionSetDef processTorvaGrid = processSet({R{.prompt = 4940, .type = ExistFileType, .key = "TorvaOutDatName"},
                                                  R{.prompt = 4928, .type = NoExistFileType, .key = "TorvaGrdName"},
                                                  kBackground,
                                                  kDistance,
                                                  kRadius,
                                                  kStations,
                                                  kMissing});
const OptionSetDef processTorvaImage = processSet({R{.prompt = 4929, .type = ExistFileType, .key = "TorvaGrdName"},
                                                   kOutImage,
                                                   kBackground,
                                                   kRelation,
                                                   kImageType,
                                                   kSlope,
                                                   kIntercept});
const OptionSetDef processImportOrbLuts = processSet({R{.prompt = 4740, .type = ExistFileType, .key = "LutName"},
                                                      R{.prompt = 4741, .type = AnyFileType, .key = "PalName"},
                                                      R{.prompt = 4022, .type = NoExistFileType, .key = "ClrName"}});
// The import sets create their image or map through kOrmImage or kOrmMap, both rows for a file
// that does not exist yet.
const OptionSetDef processImportAsciiImage = processSet({R{.prompt = 4750, .type = ExistFileType, .key = "AscName"},
                                                         kOrmImage,
                                                         R{.prompt = 4680, .type = IntegerType, .key = "NewWidth"},
                                                         R{.prompt = 4681, .type = IntegerType, .key = "NewHeight"}});
const OptionSetDef processImportBinaryImage =
    processSet({R{.prompt = 4760, .type = ExistFileType, .key = "BinName"},
                kOrmImage,
                R{.prompt = 4680, .type = IntegerType, .key = "NewWidth"},
                R{.prompt = 4681, .type = IntegerType, .key = "NewHeight"},
                R{.prompt = 4761, .type = IntegerType, .key = "ImportHeaderSize"},
                R{.prompt = 4762, .type = RealType, .key = "ImportScaleFactor"},
                R{.prompt = 4763, .type = RealType, .key = "ImportOffsetFactor"},
                R{.prompt = 4764, .type = YesNoType, .key = "ImportSwapBytes"}});
const OptionSetDef processImportErdasImage =
    processSet({R{.prompt = 4770, .type = ExistFileType, .key = "ErdName"},
                R{.prompt = kPromptImageToCreate, .type = NoExistFileType, .key = "ImgName"},
                R{.prompt = 4051, .type = IntegerType, .key = "ErdasRedBand"},
                R{.prompt = 4052, .type = IntegerType, .key = "ErdasGrnBand"},
                R{.prompt = 4053, .type = IntegerType, .key = "ErdasBluBand"}});
const OptionSetDef processImportErdasTrailer =
    processSet({R{.prompt = 4780, .type = ExistFileType, .key = "TrlName"},
                R{.prompt = 4781, .type = NoExistFileType, .key = "ClrName"}});
const OptionSetDef processImportIdrisiImage =
    processSet({R{.prompt = 4790, .type = ExistFileType, .key = "IdrName"}, kOrmImage});
const OptionSetDef processImportIdrisiVector =
    processSet({R{.prompt = 4800, .type = ExistFileType, .key = "VecName"}, kOrmMap});
const OptionSetDef processImportIdrisiPalette =
    processSet({R{.prompt = 4810, .type = ExistFileType, .key = "IdrisiPalette"},
                R{.prompt = 4781, .type = NoExistFileType, .key = "ClrName"}});
// The processing library reads the reference image whose header places the
// plot before the length, so the set asks for it in that place.
const OptionSetDef processImportSurferPlot = processSet({R{.prompt = 4820, .type = ExistFileType, .key = "PltName"},
                                                         kOrmMap,
                                                         R{.prompt = 4921, .type = ExistFileType, .key = "RefName"},
                                                         R{.prompt = 4821, .type = RealType, .key = "PltLength"}});
const OptionSetDef processImportSurferGrid =
    processSet({R{.prompt = 4830, .type = ExistFileType, .key = "GrdName"}, kOrmImage});
const OptionSetDef processImportArcViewShape =
    processSet({R{.prompt = 4080, .type = ExistFileType, .key = "ShpName"},
                kOrmMap,
                R{.prompt = 4831, .type = StringType, .key = "ShpPrimary"},
                R{.prompt = 4832, .type = StringType, .key = "ShpSecondary"}});
// Each export set starts with an existing image or map and ends with the file to create.
const OptionSetDef processExportAsciiImage =
    processSet({kExportImage, R{.prompt = 4841, .type = NoExistFileType, .key = "AscName"}});
const OptionSetDef processExportBinaryImage =
    processSet({kExportImage, R{.prompt = 4850, .type = NoExistFileType, .key = "BinName"}});
const OptionSetDef processExportErdasImage =
    processSet({kExportImage, R{.prompt = 4860, .type = NoExistFileType, .key = "ErdName"}});
const OptionSetDef processExportIdrisiImage =
    processSet({kExportImage, R{.prompt = 4870, .type = NoExistFileType, .key = "IdrName"}});
const OptionSetDef processExportIdrisiVector =
    processSet({kExportMap, R{.prompt = 4881, .type = NoExistFileType, .key = "VecName"}});
const OptionSetDef processExportIdrisiPalette =
    processSet({R{.prompt = 4890, .type = ExistFileType, .key = "ClrName"},
                R{.prompt = 4891, .type = NoExistFileType, .key = "IdrisiPalette"}});
const OptionSetDef processExportSurferGrid =
    processSet({kExportImage, R{.prompt = 4900, .type = NoExistFileType, .key = "GrdName"}});
// The blank export also asks for an existing image after the file it creates.
const OptionSetDef processExportSurferBlank = processSet({kExportMap,
                                                          R{.prompt = 4910, .type = NoExistFileType, .key = "BlnName"},
                                                          R{.prompt = 4911, .type = ExistFileType, .key = "ImgName"}});
const OptionSetDef processExportArcViewShape =
    processSet({kExportMap, R{.prompt = 4080, .type = NoExistFileType, .key = "ShpName"}});
// Prompt 4601 is the same text as kPromptImageToCreate, written as a number.
const OptionSetDef processReproject = processSet({R{.prompt = 4920, .type = ExistFileType, .key = "InName"},
                                                  R{.prompt = 4921, .type = ExistFileType, .key = "RefName"},
                                                  R{.prompt = 4601, .type = NoExistFileType, .key = "OutName"}});

}  // namespace option_sets
