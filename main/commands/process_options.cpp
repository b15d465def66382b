#include "process_options.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/settings_store.h"
#include "current_command.h"
#include "command_seams.h"
#include "get_options.h"
#include "options_form.h"
#include "parameter_lookup.h"
#include "torva_temp_dir.h"

#include <QStringList>
#include <stdexcept>
#include <string>

namespace veldra::commands {

namespace {

using R = OptionRowDef;

R row(int prompt, OptionTypeCode type, const char *key, const char *list = "") {
    R r;
    r.prompt = prompt;
    r.type = type;
    r.key = key;
    r.list = list;
    return r;
}

// The marker of the delimiter row, whose items come from the interface
// language at each call.
const char *const kDelimiterList = "<delimiter>";

constexpr int kPromptEquation = 4630;       // "Equation"
constexpr int kPromptImageToCreate = 4601;  // "Image to create"
constexpr int kPromptVariableFile = 4631;   // "Filename for variable "
constexpr int kPromptImageName = 4020;      // "Image name"
constexpr int kTextInvalidWindow = 8730;    // "Invalid image window coordinates"
constexpr int kTextComma = 4926;
constexpr int kTextSpace = 4927;

OptionSetDef set(std::vector<std::pair<const char *, const char *>> names, std::vector<R> rows) {
    OptionSetDef s;
    s.names = std::move(names);
    s.field1isFile = false;
    for (const R &r : rows) s.savedKeys.push_back(r.key);
    s.rows = std::move(rows);
    return s;
}

std::vector<OptionSetDef> buildProcessSets() {
    const std::vector<R> listRows = {row(4600, ListFileType, "ListName"),
                                     row(kPromptImageToCreate, NoExistFileType, "OutName")};
    auto listWith = [&](R extra) {
        std::vector<R> rows = listRows;
        rows.push_back(extra);
        return rows;
    };
    const std::vector<R> statsRows = {row(4600, ListFileType, "ListName"),
                                      row(4060, ExistFileType, "MapName"),
                                      row(4710, AnyFileType, "StaName"),
                                      row(4711, ListType, "StaWidth", "1,3,5,7,9")};
    const R tempDir = row(4930, StringType, "TorvaTempDir");
    const R inDat = row(4931, ExistFileType, "TorvaInDatName");
    const R background = row(4932, ExistFileType, "TorvaRefImgName");
    const R relation = row(4933, ListType, "TorvaRelation", "P,N");
    const R pixels = row(4934, ListType, "TorvaNumPixels", "1,5,9,13");
    const R delimiter = row(4935, ListType, "TorvaDelimiter", kDelimiterList);
    const R missing = row(4936, StringType, "TorvaMissing");
    const R outImage = row(4937, NoExistFileType, "TorvaImgName");
    const R distance = row(4941, RealType, "TorvaDistance");
    const R radius = row(4942, RealType, "TorvaRadius");
    const R stations = row(4943, IntegerType, "TorvaNumStations");
    const R imageType = row(4946, IntegerType, "TorvaImageType");
    const R slope = row(4947, RealType, "TorvaSlope");
    const R intercept = row(4948, RealType, "TorvaIntercept");
    const R ormImage = row(4751, NoExistFileType, "ImgName");
    const R exportImage = row(4840, ExistFileType, "ImgName");
    const R exportMap = row(4880, ExistFileType, "MapName");
    const R ormMap = row(4801, NoExistFileType, "MapName");

    return {
        set({{"Process Series Max", "MenuProcessSeriesMax"},
             {"Process Series Min", "MenuProcessSeriesMin"},
             {"Process Series Avg", "MenuProcessSeriesAvg"},
             {"Process Series Median", "MenuProcessSeriesMedian"},
             {"Process Series Range", "MenuProcessSeriesRange"},
             {"Process Series Count", "MenuProcessSeriesCount"},
             {"Process Series Stddev", "MenuProcessSeriesStddev"},
             {"Process Series MaxDate", "MenuProcessSeriesMaxDate"},
             {"Process Series MinDate", "MenuProcessSeriesMinDate"},
             {"Process Images Mosaic", "MenuProcessImagesMosaic"}},
            listRows),
        set({{"Process Series Sum", "MenuProcessSeriesSum"}, {"Process Series Slope", "MenuProcessSeriesSlope"}},
            listWith(row(4610, RealType, "Multiplier"))),
        set({{"Process Series Decloud", "MenuProcessSeriesDecloud"}}, listWith(row(4620, RealType, "Deviation"))),
        set({{"Process Images Compress", "MenuProcessImagesCompress"}},
            {row(4640, ExistFileType, "InName"),
             row(kPromptImageToCreate, NoExistFileType, "OutName"),
             row(4641, IntegerType, "Compression")}),
        set({{"Process Images Window", "MenuProcessImagesWindow"}},
            {row(4650, ExistFileType, "InName"),
             row(kPromptImageToCreate, NoExistFileType, "OutName"),
             row(4651, IntegerType, "WinX1"),
             row(4652, IntegerType, "WinY1"),
             row(4653, IntegerType, "WinX2"),
             row(4654, IntegerType, "WinY2")}),
        set({{"Process Images Filter", "MenuProcessImagesFilter"}},
            {row(4660, ExistFileType, "InName"),
             row(4661, NoExistFileType, "OutName"),
             row(4662, ListType, "FilterWidth", "1,3,5,7,9"),
             row(4663, ListType, "FilterType", "1,2,3,4")}),
        set({{"Process Images Difference", "MenuProcessImagesDifference"}},
            {row(4670, ExistFileType, "InName"),
             row(4671, ExistFileType, "DifName"),
             row(kPromptImageToCreate, NoExistFileType, "OutName")}),
        set({{"Process Images New", "MenuProcessImagesNew"}},
            {row(kPromptImageToCreate, NoExistFileType, "OutName"),
             row(4680, IntegerType, "NewWidth"),
             row(4681, IntegerType, "NewHeight"),
             row(4682, IntegerType, "NewValue")}),
        set({{"Process Images Paste", "MenuProcessImagesPaste"}},
            {row(4690, ExistFileType, "InName"), row(4691, ExistFileType, "OutName")}),
        set({{"Process Images Map", "MenuProcessImagesMap"}},
            {row(4060, ExistFileType, "MapName"), row(4700, ExistFileType, "OutName")}),
        set({{"Process Stats Max", "MenuProcessStats"},
             {"Process Stats Min", "MenuProcessStats"},
             {"Process Stats Avg", "MenuProcessStats"},
             {"Process Stats Median", "MenuProcessStats"},
             {"Process Stats Range", "MenuProcessStats"},
             {"Process Stats Count", "MenuProcessStats"},
             {"Process Stats Stddev", "MenuProcessStats"}},
            statsRows),
        set({{"Process Threshold", "MenuProcessThreshold"}},
            {row(4730, IntegerType, "StaLower"),
             row(4731, IntegerType, "StaUpper"),
             row(4732, IntegerType, "StaPercent")}),
        // Header, TORVA, import, export, reprojection.
        set({{"Process Header Change Value", "menuProcessHeaderChangeValue"}},
            {row(kPromptImageName, ExistFileType, "ImgName"),
             row(4720, StringType, "HdrVariableName"),
             row(4721, StringType, "HdrVariableValue")}),
        set({{"Process TORVA Automatic A", "MenuProcessTorvaAutomatic"}},
            {tempDir, inDat, background, relation, pixels, delimiter, missing}),
        set({{"Process TORVA Automatic B", "MenuProcessTorvaAutomatic"}},
            {distance, radius, stations, outImage, imageType, slope, intercept}),
        set({{"Process TORVA Assisted", "MenuProcessTorvaAssisted"}}, {tempDir, inDat, background, outImage, missing}),
        set({{"Process TORVA Ratio File", "MenuProcessTorvaRatioFile"}},
            {inDat,
             row(4938, NoExistFileType, "TorvaOutDatName"),
             background,
             relation,
             pixels,
             delimiter,
             missing,
             row(4939, YesNoType, "TorvaKeepMissing")}),
        set({{"Process TORVA Grid", "MenuProcessTorvaGrid"}},
            {row(4940, ExistFileType, "TorvaOutDatName"),
             row(4928, NoExistFileType, "TorvaGrdName"),
             background,
             distance,
             radius,
             stations,
             missing}),
        set({{"Process TORVA Image", "MenuProcessTorvaImage"}},
            {row(4929, ExistFileType, "TorvaGrdName"), outImage, background, relation, imageType, slope, intercept}),
        set({{"Process Import ORB LUTs", "MenuProcessImportOrbLuts"}},
            {row(4740, ExistFileType, "LutName"),
             row(4741, AnyFileType, "PalName"),
             row(4022, NoExistFileType, "ClrName")}),
        set({{"Process Import Ascii Image", "MenuProcessImportAscii"}},
            {row(4750, ExistFileType, "AscName"),
             ormImage,
             row(4680, IntegerType, "NewWidth"),
             row(4681, IntegerType, "NewHeight")}),
        set({{"Process Import Binary Image", "MenuProcessImportBinary"}},
            {row(4760, ExistFileType, "BinName"),
             ormImage,
             row(4680, IntegerType, "NewWidth"),
             row(4681, IntegerType, "NewHeight"),
             row(4761, IntegerType, "ImportHeaderSize"),
             row(4762, RealType, "ImportScaleFactor"),
             row(4763, RealType, "ImportOffsetFactor"),
             row(4764, YesNoType, "ImportSwapBytes")}),
        set({{"Process Import Erdas Image", "MenuProcessImportErdasImage"}},
            {row(4770, ExistFileType, "ErdName"),
             row(kPromptImageToCreate, NoExistFileType, "ImgName"),
             row(4051, IntegerType, "ErdasRedBand"),
             row(4052, IntegerType, "ErdasGrnBand"),
             row(4053, IntegerType, "ErdasBluBand")}),
        set({{"Process Import Erdas Trailer", "MenuProcessImportErdasTrailer"}},
            {row(4780, ExistFileType, "TrlName"), row(4781, NoExistFileType, "ClrName")}),
        set({{"Process Import Idrisi Image", "MenuProcessImportIdrisiImage"}},
            {row(4790, ExistFileType, "IdrName"), ormImage}),
        set({{"Process Import Idrisi Vector", "MenuProcessImportIdrisiVector"}},
            {row(4800, ExistFileType, "VecName"), ormMap}),
        set({{"Process Import Idrisi Palette", "MenuProcessImportIdrisiPalette"}},
            {row(4810, ExistFileType, "IdrisiPalette"), row(4781, NoExistFileType, "ClrName")}),
        // The processing library reads the reference image whose header places
        // the plot before the length, so the set asks for it in that place.
        set({{"Process Import Surfer Plot", "MenuProcessImportSurferPlot"}},
            {row(4820, ExistFileType, "PltName"),
             ormMap,
             row(4921, ExistFileType, "RefName"),
             row(4821, RealType, "PltLength")}),
        set({{"Process Import Surfer Grid", "MenuProcessImportSurferGrid"}},
            {row(4830, ExistFileType, "GrdName"), ormImage}),
        set({{"Process Import ArcView Shape", "MenuProcessImportArcViewShape"}},
            {row(4080, ExistFileType, "ShpName"),
             ormMap,
             row(4831, StringType, "ShpPrimary"),
             row(4832, StringType, "ShpSecondary")}),
        set({{"Process Export Ascii Image", "MenuProcessExportAscii"}},
            {exportImage, row(4841, NoExistFileType, "AscName")}),
        set({{"Process Export Binary Image", "MenuProcessExportBinary"}},
            {exportImage, row(4850, NoExistFileType, "BinName")}),
        set({{"Process Export Erdas Image", "MenuProcessExportErdasImage"}},
            {exportImage, row(4860, NoExistFileType, "ErdName")}),
        set({{"Process Export Idrisi Image", "MenuProcessExportIdrisiImage"}},
            {exportImage, row(4870, NoExistFileType, "IdrName")}),
        set({{"Process Export Idrisi Vector", "MenuProcessExportIdrisiVector"}},
            {exportMap, row(4881, NoExistFileType, "VecName")}),
        set({{"Process Export Idrisi Palette", "MenuProcessExportIdrisiPalette"}},
            {row(4890, ExistFileType, "ClrName"), row(4891, NoExistFileType, "IdrisiPalette")}),
        set({{"Process Export Surfer Grid", "MenuProcessExportSurferGrid"}},
            {exportImage, row(4900, NoExistFileType, "GrdName")}),
        set({{"Process Export Surfer Blank", "MenuProcessExportSurferBlank"}},
            {exportMap, row(4910, NoExistFileType, "BlnName"), row(4911, ExistFileType, "ImgName")}),
        set({{"Process Export ArcView Shape", "MenuProcessExportArcViewShape"}},
            {exportMap, row(4080, NoExistFileType, "ShpName")}),
        set({{"Process Reproject", "MenuProcessReproject"}},
            {row(4920, ExistFileType, "InName"),
             row(4921, ExistFileType, "RefName"),
             row(4601, NoExistFileType, "OutName")}),
    };
}

// The parameter variable of a key, of the kind T.
template <typename T>
T &variable(const char *key) {
    const auto ref = parameterVariable(QString::fromLatin1(key));
    if (ref)
        if (auto p = std::get_if<T *>(&*ref)) return **p;
    throw std::runtime_error(std::string("No parameter variable named ") + key);
}

ParamRef variableOfKey(const char *key) {
    const auto ref = parameterVariable(QString::fromLatin1(key));
    if (!ref) throw std::runtime_error(std::string("No parameter variable named ") + key);
    return *ref;
}

// The text after the first `count` comma-separated values, each cut off as
// the core's ParseString does (the rest loses its leading blanks).
QString afterValues(QString text, int count) {
    for (int i = 0; i < count; ++i) {
        text = text.trimmed();
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma < 0) return {};
        text = text.mid(comma + 1);
        while (text.startsWith(QLatin1Char(' '))) text.remove(0, 1);
    }
    return text;
}

void splitBatchLine() {
    if (batchLineSplitter) batchLineSplitter();
}

QString nextVariable(const QString &equation, int32_t &position) {
    if (!variableParser) {
        position = 0;
        return {};
    }
    return variableParser(equation, position);
}

// Frame step 6 of "Process Images Window".
void checkImageWindow() {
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
    QString &directory = variable<QString>("TorvaTempDir");
    directory = CompletedTorvaTempDir(directory);
}

// A set with its delimiter rows' items in the interface language.
OptionSetDef withLanguageLists(const OptionSetDef &optionSet, std::string &storage) {
    OptionSetDef copy = optionSet;
    for (R &r : copy.rows)
        if (std::string(r.list) == kDelimiterList) {
            storage = (GetText(kTextComma) + QLatin1Char(',') + GetText(kTextSpace)).toLatin1().toStdString();
            r.list = storage.c_str();
        }
    return copy;
}

// "Process Threshold": the three values are checked before anything keeps
// them. A rejected set is reported (texts 8591 to 8594, in this order),
// neither recorded nor saved, and the variables get their earlier values
// back, so that the thresholds the start-up hands to the processing library
// never hold a value out of range.
void thresholdSet(const OptionSetDef &optionSet, const char *topic) {
    FormOpts().helpContext = helpContextOf(topic);
    ParamSlots values = dummySlots();
    int16_t *numbers[3] = {};
    int16_t before[3] = {};
    for (std::size_t k = 0; k < 3; ++k) {
        numbers[k] = &variable<int16_t>(optionSet.rows[k].key);
        before[k] = *numbers[k];
        values[k] = numbers[k];
        SetupOptionField(
            int(k), GetText(qint16(optionSet.rows[k].prompt)), values[k], optionSet.rows[k].type, QString());
    }
    const int16_t entry = BatchMode;
    if (entry == 1) BatchMode = 0;
    int16_t n = 3;
    try {
        SelectResult = GetOptions(n, values);
    } catch (...) {
        if (entry == 1) BatchMode = entry;
        throw;
    }
    if (entry == 1) BatchMode = entry;
    if (!SelectResult) return;

    const int16_t lower = *numbers[0], upper = *numbers[1], percent = *numbers[2];
    int failure = 0;
    if (lower < 0 || lower > 255)
        failure = 8591;
    else if (upper < 0 || upper > 255)
        failure = 8592;
    else if (percent < 0 || percent > 100)
        failure = 8593;
    else if (lower > upper)
        failure = 8594;
    if (failure != 0) {
        for (std::size_t k = 0; k < 3; ++k) *numbers[k] = before[k];
        SelectResult = false;
        ErrorMessage(GetText(qint16(failure)));
        return;
    }
    if (entry == 1) recordBatchCommand(CurrentFunction, n, values);
    if (ShouldSaveParameters())
        for (const char *key : optionSet.savedKeys)
            SaveParameter(QString::fromLatin1(key), paramText(variableOfKey(key)));
}

void headerEditSet() {
    FormOpts().helpContext = helpContextOf("menuProcessHeaderEdit");
    QString &ImgName = variable<QString>("ImgName");
    QString prefilled = ImgName;
    if (activeWindowFilename)
        if (const std::optional<QString> file = activeWindowFilename()) prefilled = *file;
    SetupOptionField(0, GetText(kPromptImageName), &prefilled, ExistFileType, QString());
    const int16_t entry = BatchMode;
    if (entry == 1) BatchMode = 0;
    ParamSlots rowValues = dummySlots();
    rowValues[0] = &ImgName;
    int16_t n = 1;
    try {
        SelectResult = GetOptions(n, rowValues);
    } catch (...) {
        BatchMode = entry;
        throw;
    }
    BatchMode = entry;
    if (ShouldSaveParameters()) SaveParameter(QStringLiteral("ImgName"), ImgName);
}

void algebraSet() {
    if (BatchMode == 2) {
        splitBatchLine();
        SelectResult = true;
        return;
    }
    // A command line's parameter text is taken as it stands, as a played line
    // is: read value by value, an equation with commas would be cut at its
    // first comma (its next piece becoming the output image), and the
    // variables' files it names would be asked for again.
    if (ParamsPreloaded) {
        ParamsPreloaded = false;
        SelectResult = true;
        return;
    }
    const int16_t entry = BatchMode;
    QString rest;
    if (entry == 8) {
        splitBatchLine();
        rest = afterValues(CurrentParameters, 2);
    }
    if (entry == 1) BatchMode = 0;

    struct Restore {
        int16_t entry;
        ~Restore() { BatchMode = entry; }
    } restore{entry};

    FormOpts().helpContext = helpContextOf("MenuProcessImagesAlgebra");
    QString &AlgebraEquation = variable<QString>("AlgebraEquation");
    QString &OutName = variable<QString>("OutName");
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
    SelectResult = GetOptions(n, rowValues);
    if (ShouldSaveParameters()) {
        SaveParameter(QStringLiteral("AlgebraEquation"), AlgebraEquation);
        SaveParameter(QStringLiteral("OutName"), OutName);
    }

    if (SelectResult && BatchMode != 8) {
        QString text = CurrentParameters;
        int32_t position = 1;
        QStringList variableNames;
        QString name;
        if (names.isEmpty()) names.append(QString());
        do {
            name = nextVariable(AlgebraEquation, position);
            if (!name.isEmpty() && !variableNames.contains(name)) {
                variableNames.append(name);
                const qsizetype k = variableNames.size();
                while (names.size() <= k) names.append(names.last());
                SetupOptionField(0, GetText(kPromptVariableFile) + name, &names[k], ExistFileType, QString());
                const QString command = CurrentFunction;
                CurrentFunction = AlgebraEquation;
                ParamSlots fileSlot = dummySlots();
                fileSlot[0] = &names[k];
                int16_t one = 1;
                try {
                    SelectResult = GetOptions(one, fileSlot);
                } catch (...) {
                    CurrentFunction = command;
                    throw;
                }
                CurrentFunction = command;
                if (ShouldSaveParameters()) SaveParameter(QStringLiteral("AlgebraName"), names[k]);
                if (SelectResult) text += QLatin1Char(',') + name + QLatin1Char(',') + names[k];
            }
        } while (position < AlgebraEquation.size() && !name.isEmpty() && position > 0 && SelectResult);
        CurrentParameters = text;
        if (SelectResult && entry == 1) {
            BatchMode = 1;
            if (batchLineAppender)
                batchLineAppender(CurrentFunction + QStringLiteral(", \"") + CurrentParameters + QLatin1Char('"'));
        }
    }
    BatchMode = entry;
    if (entry == 8 && !rest.isEmpty()) CurrentParameters += QLatin1Char(',') + rest;
}

}  // namespace

const std::vector<OptionSetDef> &processOptionSets() {
    static const std::vector<OptionSetDef> sets = buildProcessSets();
    return sets;
}

}  // namespace veldra::commands

using namespace veldra::commands;

void SelectProcessOptions(const QString &name) {
    SetField1isFile(false);
    if (name == QLatin1String("Process Images Algebra")) {
        algebraSet();
        return;
    }
    if (name == QLatin1String("Process Header Edit")) {
        headerEditSet();
        return;
    }
    const char *topic = nullptr;
    const OptionSetDef *optionSet = findOptionSet(processOptionSets(), name, &topic);
    if (optionSet == nullptr) {
        reportFunctionNotFound(name);
        return;
    }
    if (name == QLatin1String("Process Threshold")) {
        thresholdSet(*optionSet, topic);
        return;
    }
    std::string listStorage;
    const OptionSetDef run = withLanguageLists(*optionSet, listStorage);
    runOptionSet(run, topic);
    if (name == QLatin1String("Process Images Window")) checkImageWindow();
    if (name == QLatin1String("Process TORVA Automatic B")) endTempDirectory();
}
