/*
 * Defines one shared variable per settings key, and a table that binds each key to the variable's
 * address and to its default. The pointer type held in the variant decides how text converts into
 * and out of the variable. InitParameters walks the table in order, turns each default into text
 * and stores it through SetParameterFromText, and then sets the preferences, language offset,
 * batch mode, GifOutput and LegType. LoadParameters walks the same table against the settings
 * store and passes each variable's current text to ReadSetting as fallback, so running
 * InitParameters first makes that fallback the default. A failed conversion never stops either
 * walk.
 */
#include "core/parameters.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/preferences.h"
#include "core/settings_store.h"
#include "core/text_fallback.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

// Every qint16 here loads through textToInteger16, so a stored "420.5" rounds half to even to 420.
// A value beyond -32768..32767 is reported and leaves the variable unchanged.
qint16 MainWinHeight;
qint16 MainWinWidth;
qint16 MainWinTop;
qint16 MainWinLeft;
// Text variables such as this take any stored text as it stands, with no conversion and so no
// error.
QString MainWinMaximize;
QString FileTypeFilter;
QString PrjName;
// PrjWindows is text although the two counts next to it are whole numbers, so its "1" is never
// range-checked.
QString PrjWindows;
qint16 PrjWindowsAcross;
qint16 PrjWindowsDown;
QString ImgName;
QString DifName;
QString ClrName;
// ImgX1 to ImgY2 are texts with default "0", unlike the qint16 BmpX1 to BmpY2, so no rounding or
// range check applies to them.
QString ImgX1;
QString ImgY1;
QString ImgX2;
QString ImgY2;
QString MapName;
qint16 MapLineColor;
qint16 MapLineStyle;
qint16 MapFillColor;
qint16 MapFillStyle;
QString MapPriFeature;
QString MapSecFeature;
QString MapAppend;
QString DatName;
QString DatField;
QString DatColors;
QString BmpName;
QString BmpProjection;
qint16 BmpX1;
qint16 BmpY1;
qint16 BmpX2;
qint16 BmpY2;
// The only byte variable: the stored text is read as a single, rounded half to even and must land
// in 0..255, so "2.5" gives 2 and "300" is an Overflow.
quint8 BmpCompress;
// Single-precision values are saved through singleToText in their shortest exact form, so 0.1 is
// written as "0.1". Finite values beyond the float range are an Overflow.
float BmpGeoX1;
float BmpGeoY1;
float BmpGeoX2;
float BmpGeoY2;
QString TxtName;
QString IdrName;
QString IdrisiPalette;
QString FilmName;
QString AppName;
qint16 PrintWidth;
// Coordinates are kept as text; the default "0.0" stays exactly as written.
QString Lat1;
QString Lon1;
QString Lat2;
QString Lon2;
QString FeatureName;
// StatsFile, LegScaleFactor and LegName have default kind None, so InitParameters empties them.
QString StatsFile;
QString DatRow;
QString DatCol;
QString DrawCoords;
qint16 PointColor;
qint16 PointSize;
qint16 PointStyle;
qint16 LineColor;
qint16 LineStyle;
QString TextFont;
QString TextString;
qint16 TextColor;
qint16 FloodColor;
qint16 FloodStyle;
qint16 NrOfCategories;
// The default comes from text 6503 through GetTextOr, with "Red to Green" as fallback; LegRange
// and TorvaDelimiter get theirs the same way.
QString ClrScheme;
QString LegDataMin;
QString LegDataMax;
QString LegRange;
QString LutName;
QString PalName;
// The batch variables are all text, even those whose defaults are numbers such as BatLoop "1".
QString BatName;
QString BatLoop;
QString BatStep;
QString BatVarValue;
QString BatVarName;
QString BatVarPrompt;
QString BatLabel;
QString BatExpr;
QString BatList;
QString InName;
QString OutName;
qint16 Compression;
qint16 WinX1;
qint16 WinY1;
qint16 WinX2;
qint16 WinY2;
qint16 NewHeight;
qint16 NewWidth;
qint16 NewValue;
qint16 FilterWidth;
qint16 FilterType;
QString ListName;
qint16 ListColumns;
QString StaName;
qint16 StaWidth;
float Multiplier;
qint16 Deviation;
QString AlgebraEquation;
qint16 BitsPerPixel;
QString HdrVariableName;
QString HdrVariableValue;
qint16 StaLower;
qint16 StaUpper;
qint16 StaPercent;
QString AscName;
QString BinName;
QString ErdName;
QString TrlName;
QString VecName;
QString GrdName;
QString PltName;
float PltLength;
QString BlnName;
QString RefName;
QString GenName;
QString ShpName;
QString ShpPrimary;
QString ShpSecondary;
qint16 ErdasRedBand;
qint16 ErdasGrnBand;
qint16 ErdasBluBand;
qint16 ImportHeaderSize;
float ImportScaleFactor;
float ImportOffsetFactor;
QString ImportSwapBytes;
qint16 WindowSelect;
qint16 WindowDown;
qint16 WindowAcross;
float ColorTableDataMin;
float ColorTableDataMax;
float ColorTableImageMin;
float ColorTableImageMax;
float ColorTableInterval;
qint16 ColorTableNumColors;
QString LegScaleFactor;
QString LegName;
QString TorvaInDatName;
QString TorvaOutDatName;
QString TorvaRefImgName;
QString TorvaRelation;
qint16 TorvaNumPixels;
QString TorvaDelimiter;
// The missing-value marker is text, "-9999", not a number.
QString TorvaMissing;
QString TorvaKeepMissing;
float TorvaDistance;
float TorvaRadius;
qint16 TorvaNumStations;
QString TorvaGrdName;
QString TorvaImgName;
qint16 TorvaImageType;
float TorvaSlope;
float TorvaIntercept;
// The default is worked out when InitParameters runs, by temporaryDirectoryDefault, not taken from
// a literal.
QString TorvaTempDir;

// The only list variable: InitParameters empties it, SetParameterFromText pads it to two elements
// and writes element 1, and ParameterText reads element 1 back, or empty text when the list is
// shorter.
QStringList AlgebraName;
// LegType and LegTitle have no row in the table, so neither is loaded from the store here;
// InitParameters sets LegType only.
QString LegType;
QString LegTitle;
// Not in the table; InitParameters and LoadParameters both set it back to true.
bool GifOutput = true;

namespace {

// Text id for LegType's default; the English text is passed to GetTextOr along with it.
constexpr qint16 kTextEqualIntervals = 4365;  // "Equal Intervals"

// Pairs of description and pattern for the file dialogs, separated by "|";
// the dialogs show each description in the interface language
// (FileDialogFilters).
constexpr const char *kFileTypeFilterDefault =
    "Image (*.im?)|*.im?|Color table (*.clr)|*.clr|Map (*.bna)|*.bna|Bitmap (*.bmp;*.gif)|*.bmp;*.gif|"
    "Statistics (*.sta;*.xls)|*.sta;*.xls;*.mdb|Batch (*.cmd)|*.cmd|Header Files(*.txt;*.xls)|*.txt;*.xls|"
    "All Files (*.*)|*.*";

// The order is the order of loading. DatField was read a second time after
// StatsFile, with the same effect; the table keeps its first place only.
const ParameterEntry kParameterTable[] = {
    {"MainWinHeight", &MainWinHeight, ParameterDefault::literal("420")},
    {"MainWinWidth", &MainWinWidth, ParameterDefault::literal("600")},
    {"MainWinTop", &MainWinTop, ParameterDefault::literal("0")},
    {"MainWinLeft", &MainWinLeft, ParameterDefault::literal("20")},
    {"MainWinMaximize", &MainWinMaximize, ParameterDefault::literal("False")},
    {"FileTypeFilter", &FileTypeFilter, ParameterDefault::literal(kFileTypeFilterDefault)},
    {"PrjName", &PrjName, ParameterDefault::literal("*.PRJ")},
    {"PrjWindows", &PrjWindows, ParameterDefault::literal("1")},
    {"PrjWindowsAcross", &PrjWindowsAcross, ParameterDefault::literal("1")},
    {"PrjWindowsDown", &PrjWindowsDown, ParameterDefault::literal("1")},
    {"ImgName", &ImgName, ParameterDefault::literal("*.IMG")},
    {"DifName", &DifName, ParameterDefault::literal("")},
    {"ClrName", &ClrName, ParameterDefault::literal("*.CLR")},
    {"ImgX1", &ImgX1, ParameterDefault::literal("0")},
    {"ImgY1", &ImgY1, ParameterDefault::literal("0")},
    {"ImgX2", &ImgX2, ParameterDefault::literal("0")},
    {"ImgY2", &ImgY2, ParameterDefault::literal("0")},
    {"MapName", &MapName, ParameterDefault::literal("*.BNA")},
    {"MapLineColor", &MapLineColor, ParameterDefault::literal("4")},
    {"MapLineStyle", &MapLineStyle, ParameterDefault::literal("0")},
    {"MapFillColor", &MapFillColor, ParameterDefault::literal("15")},
    {"MapFillStyle", &MapFillStyle, ParameterDefault::literal("1")},
    {"MapPriFeature", &MapPriFeature, ParameterDefault::literal("")},
    {"MapSecFeature", &MapSecFeature, ParameterDefault::literal("")},
    {"MapAppend", &MapAppend, ParameterDefault::literal("N")},
    {"DatName", &DatName, ParameterDefault::literal("")},
    {"DatField", &DatField, ParameterDefault::literal("")},
    {"DatColors", &DatColors, ParameterDefault::literal("")},
    {"BmpName", &BmpName, ParameterDefault::literal("*.BMP")},
    {"BmpProjection", &BmpProjection, ParameterDefault::literal("")},
    {"BmpX1", &BmpX1, ParameterDefault::literal("0")},
    {"BmpY1", &BmpY1, ParameterDefault::literal("0")},
    {"BmpX2", &BmpX2, ParameterDefault::literal("0")},
    {"BmpY2", &BmpY2, ParameterDefault::literal("0")},
    {"BmpCompress", &BmpCompress, ParameterDefault::literal("0")},
    {"BmpGeoX1", &BmpGeoX1, ParameterDefault::literal("0")},
    {"BmpGeoY1", &BmpGeoY1, ParameterDefault::literal("0")},
    {"BmpGeoX2", &BmpGeoX2, ParameterDefault::literal("0")},
    {"BmpGeoY2", &BmpGeoY2, ParameterDefault::literal("0")},
    {"TxtName", &TxtName, ParameterDefault::literal("*.TXT")},
    {"IdrName", &IdrName, ParameterDefault::literal("*.IMG")},
    {"IdrisiPalette", &IdrisiPalette, ParameterDefault::literal("*.PAL")},
    {"FilmName", &FilmName, ParameterDefault::literal("*.LST")},
    // Programs here carry no ".EXE" extension.
    {"AppName", &AppName, ParameterDefault::literal("*")},
    {"PrintWidth", &PrintWidth, ParameterDefault::literal("5")},
    {"Lat1", &Lat1, ParameterDefault::literal("0.0")},
    {"Lon1", &Lon1, ParameterDefault::literal("0.0")},
    {"Lat2", &Lat2, ParameterDefault::literal("0.0")},
    {"Lon2", &Lon2, ParameterDefault::literal("0.0")},
    {"FeatureName", &FeatureName, ParameterDefault::literal("")},
    {"StatsFile", &StatsFile, ParameterDefault::none()},
    {"DatRow", &DatRow, ParameterDefault::literal("")},
    {"DatCol", &DatCol, ParameterDefault::literal("")},
    {"DrawCoords", &DrawCoords, ParameterDefault::literal("")},
    {"PointColor", &PointColor, ParameterDefault::literal("0")},
    {"PointSize", &PointSize, ParameterDefault::literal("10")},
    {"PointStyle", &PointStyle, ParameterDefault::literal("1")},
    {"LineColor", &LineColor, ParameterDefault::literal("0")},
    {"LineStyle", &LineStyle, ParameterDefault::literal("0")},
    {"TextFont", &TextFont, ParameterDefault::literal("Arial/8/NoStrikeThru/NoUnderline/NoItalic/NoBold/")},
    {"TextString", &TextString, ParameterDefault::literal("")},
    {"TextColor", &TextColor, ParameterDefault::literal("0")},
    {"FloodColor", &FloodColor, ParameterDefault::literal("0")},
    {"FloodStyle", &FloodStyle, ParameterDefault::literal("1")},
    {"NrOfCategories", &NrOfCategories, ParameterDefault::literal("5")},
    {"ClrScheme", &ClrScheme, ParameterDefault::textId(6503, "Red to Green")},
    {"LegDataMin", &LegDataMin, ParameterDefault::literal("")},
    {"LegDataMax", &LegDataMax, ParameterDefault::literal("")},
    {"LegRange", &LegRange, ParameterDefault::textId(4363, "FULL")},
    {"LutName", &LutName, ParameterDefault::literal("*.LUT")},
    {"PalName", &PalName, ParameterDefault::literal("")},
    {"BatName", &BatName, ParameterDefault::literal("*.cmd")},
    {"BatLoop", &BatLoop, ParameterDefault::literal("1")},
    {"BatStep", &BatStep, ParameterDefault::literal("1")},
    {"BatVarValue", &BatVarValue, ParameterDefault::literal("0")},
    {"BatVarName", &BatVarName, ParameterDefault::literal("Var1")},
    {"BatVarPrompt", &BatVarPrompt, ParameterDefault::literal("Input value?")},
    {"BatLabel", &BatLabel, ParameterDefault::literal("Label1")},
    {"BatExpr", &BatExpr, ParameterDefault::literal("Dekad=2")},
    {"BatList", &BatList, ParameterDefault::literal("")},
    {"InName", &InName, ParameterDefault::literal("*.img")},
    {"OutName", &OutName, ParameterDefault::literal("*.img")},
    {"Compression", &Compression, ParameterDefault::literal("2")},
    {"WinX1", &WinX1, ParameterDefault::literal("0")},
    {"WinY1", &WinY1, ParameterDefault::literal("0")},
    {"WinX2", &WinX2, ParameterDefault::literal("0")},
    {"WinY2", &WinY2, ParameterDefault::literal("0")},
    {"NewHeight", &NewHeight, ParameterDefault::literal("1")},
    {"NewWidth", &NewWidth, ParameterDefault::literal("1")},
    {"NewValue", &NewValue, ParameterDefault::literal("0")},
    {"FilterWidth", &FilterWidth, ParameterDefault::literal("3")},
    {"FilterType", &FilterType, ParameterDefault::literal("3")},
    {"ListName", &ListName, ParameterDefault::literal("*.lst")},
    {"ListColumns", &ListColumns, ParameterDefault::literal("1")},
    {"StaName", &StaName, ParameterDefault::literal("*.sta")},
    {"StaWidth", &StaWidth, ParameterDefault::literal("1")},
    {"Multiplier", &Multiplier, ParameterDefault::literal("1")},
    {"Deviation", &Deviation, ParameterDefault::literal("10")},
    {"AlgebraEquation", &AlgebraEquation, ParameterDefault::literal("(A+B+C)/3")},
    {"AlgebraName", &AlgebraName, ParameterDefault::literal("*.img")},
    {"BitsPerPixel", &BitsPerPixel, ParameterDefault::literal("8")},
    {"HdrVariableName", &HdrVariableName, ParameterDefault::literal("Title")},
    {"HdrVariableValue", &HdrVariableValue, ParameterDefault::literal("")},
    {"StaLower", &StaLower, ParameterDefault::literal("0")},
    {"StaUpper", &StaUpper, ParameterDefault::literal("0")},
    {"StaPercent", &StaPercent, ParameterDefault::literal("50")},
    {"AscName", &AscName, ParameterDefault::literal("*.txt")},
    {"BinName", &BinName, ParameterDefault::literal("*.bin")},
    {"ErdName", &ErdName, ParameterDefault::literal("*.lan")},
    {"TrlName", &TrlName, ParameterDefault::literal("*.trl")},
    {"VecName", &VecName, ParameterDefault::literal("*.vec")},
    {"GrdName", &GrdName, ParameterDefault::literal("*.grd")},
    {"PltName", &PltName, ParameterDefault::literal("*.plt")},
    {"PltLength", &PltLength, ParameterDefault::literal("7")},
    {"BlnName", &BlnName, ParameterDefault::literal("*.bln")},
    {"RefName", &RefName, ParameterDefault::literal("*.img")},
    {"GenName", &GenName, ParameterDefault::literal("*.gen")},
    {"ShpName", &ShpName, ParameterDefault::literal("*.shp")},
    {"ShpPrimary", &ShpPrimary, ParameterDefault::literal("")},
    {"ShpSecondary", &ShpSecondary, ParameterDefault::literal("")},
    {"ErdasRedBand", &ErdasRedBand, ParameterDefault::literal("4")},
    {"ErdasGrnBand", &ErdasGrnBand, ParameterDefault::literal("2")},
    {"ErdasBluBand", &ErdasBluBand, ParameterDefault::literal("1")},
    {"ImportHeaderSize", &ImportHeaderSize, ParameterDefault::literal("0")},
    {"ImportScaleFactor", &ImportScaleFactor, ParameterDefault::literal("1")},
    {"ImportOffsetFactor", &ImportOffsetFactor, ParameterDefault::literal("0")},
    {"ImportSwapBytes", &ImportSwapBytes, ParameterDefault::literal("N")},
    {"WindowSelect", &WindowSelect, ParameterDefault::literal("1")},
    {"WindowDown", &WindowDown, ParameterDefault::literal("2")},
    {"WindowAcross", &WindowAcross, ParameterDefault::literal("2")},
    {"ColorTableDataMin", &ColorTableDataMin, ParameterDefault::literal("0")},
    {"ColorTableDataMax", &ColorTableDataMax, ParameterDefault::literal("1")},
    {"ColorTableImageMin", &ColorTableImageMin, ParameterDefault::literal("0")},
    {"ColorTableImageMax", &ColorTableImageMax, ParameterDefault::literal("255")},
    {"ColorTableInterval", &ColorTableInterval, ParameterDefault::literal("1")},
    {"ColorTableNumColors", &ColorTableNumColors, ParameterDefault::literal("6")},
    {"LegScaleFactor", &LegScaleFactor, ParameterDefault::none()},
    {"LegName", &LegName, ParameterDefault::none()},
    {"TorvaInDatName", &TorvaInDatName, ParameterDefault::literal("*.dat")},
    {"TorvaOutDatName", &TorvaOutDatName, ParameterDefault::literal("*.dat")},
    {"TorvaRefImgName", &TorvaRefImgName, ParameterDefault::literal("*.img")},
    {"TorvaRelation", &TorvaRelation, ParameterDefault::literal("P")},
    {"TorvaNumPixels", &TorvaNumPixels, ParameterDefault::literal("1")},
    {"TorvaDelimiter", &TorvaDelimiter, ParameterDefault::textId(4926, "COMMA")},
    {"TorvaMissing", &TorvaMissing, ParameterDefault::literal("-9999")},
    {"TorvaKeepMissing", &TorvaKeepMissing, ParameterDefault::literal("Y")},
    {"TorvaDistance", &TorvaDistance, ParameterDefault::literal("100")},
    {"TorvaRadius", &TorvaRadius, ParameterDefault::literal("1000")},
    {"TorvaNumStations", &TorvaNumStations, ParameterDefault::literal("10")},
    {"TorvaGrdName", &TorvaGrdName, ParameterDefault::literal("*.grd")},
    {"TorvaImgName", &TorvaImgName, ParameterDefault::literal("*.img")},
    {"TorvaImageType", &TorvaImageType, ParameterDefault::literal("200")},
    {"TorvaSlope", &TorvaSlope, ParameterDefault::literal("1")},
    {"TorvaIntercept", &TorvaIntercept, ParameterDefault::literal("0")},
    {"TorvaTempDir", &TorvaTempDir, ParameterDefault::programDirectory()},
};

// The directory for temporary files of the interpolation: the program's own
// directory when it can be written to, else the system's temporary directory.
QString temporaryDirectoryDefault() {
    // applicationDirPath is asked only when an application object exists; otherwise the current
    // working directory is used.
    const QString programDirectory =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // The directory's own write permission decides: a read-only program directory sends the
    // temporary files to QDir::tempPath().
    if (QFileInfo(programDirectory).isWritable()) return programDirectory;
    return QDir::tempPath();
}

// Turns a default into the text that SetParameterFromText then converts.
QString defaultText(const ParameterDefault &value) {
    switch (value.kind) {
        case ParameterDefault::Kind::Literal:
            // Literal bytes are read as UTF-8.
            return QString::fromUtf8(value.text);
        case ParameterDefault::Kind::TextId:
            return GetTextOr(value.id, value.text);
        case ParameterDefault::Kind::ProgramDirectory:
            return temporaryDirectoryDefault();
        // None yields empty text. The table uses it only on text rows; on a numeric row that empty
        // text would fail with TypeMismatch.
        case ParameterDefault::Kind::None:
            break;
    }
    return {};
}

// Joins the lambdas into one visitor for std::visit, one call operator per variant alternative; a
// pointer type with no lambda would not compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets Overloaded{...} deduce its lambda types from the braces.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

// The span covers the whole static array in table order, the same order both walks use.
std::span<const ParameterEntry> ParameterTable() { return kParameterTable; }

// Linear search comparing the exact case against each Latin-1 key; the first matching row wins.
const ParameterEntry *FindParameter(const QString &key) {
    for (const ParameterEntry &entry : kParameterTable)
        if (key == QLatin1StringView(entry.key)) return &entry;
    return nullptr;
}

// Whole numbers are written as plain decimals, singles through singleToText (1e20 as "1E+20"), and
// texts unchanged.
QString ParameterText(const ParameterEntry &entry) {
    return std::visit(Overloaded{
                          [](const QString *v) { return *v; },
                          [](const qint16 *v) { return QString::number(*v); },
                          [](const float *v) { return singleToText(*v); },
                          [](const quint8 *v) { return QString::number(*v); },
                          [](const QStringList *v) { return v->value(1); },
                      },
                      entry.variable);
}

// Text and list rows always succeed. Numeric rows go to the readers in numbers.cpp, which write
// the variable only on success, so a failure keeps the old value.
NumberError SetParameterFromText(const ParameterEntry &entry, const QString &text) {
    return std::visit(Overloaded{
                          [&](QString *v) {
                              *v = text;
                              return NumberError::None;
                          },
                          [&](qint16 *v) { return textToInteger16(text, *v); },
                          [&](float *v) { return textToSingle(text, *v); },
                          [&](quint8 *v) { return textToByte(text, *v); },
                          [&](QStringList *v) {
                              while (v->size() < 2) v->append(QString());
                              (*v)[1] = text;
                              return NumberError::None;
                          },
                      },
                      entry.variable);
}

// Any std::exception thrown by a step ends the remaining steps, including the rest of the table,
// and is reported under the same source name.
void InitParameters() {
    try {
        for (const ParameterEntry &entry : kParameterTable) {
            // Emptying the list first drops its element 0 and any elements after 1 before element
            // 1 gets its default.
            if (std::holds_alternative<QStringList *>(entry.variable)) *std::get<QStringList *>(entry.variable) = {};
            const NumberError error = SetParameterFromText(entry, defaultText(entry.defaultValue));
            // A default that fails its conversion is reported at once with its key, and the walk
            // goes on to the next row.
            if (error != NumberError::None)
                ErrorMessage(numberErrorText(error) + QStringLiteral(": ") + QLatin1StringView(entry.key),
                             QStringLiteral("Params.InitParameters"));
        }
        // These steps run after every table default is set, each time InitParameters is called.
        InitPreferences(Preferences);
        LanguageOffset = kOffsetEnglish;
        BatchMode = kBatchIdle;
        GifOutput = true;
        // LegType gets text 4365, or "Equal Intervals" as GetTextOr's fallback.
        LegType = GetTextOr(kTextEqualIntervals, "Equal Intervals");
    } catch (const std::exception &failure) {
        ErrorMessage(QString::fromUtf8(failure.what()), QStringLiteral("Params.InitParameters"));
    }
}

void LoadParameters() {
    // Failed keys are gathered here so they come out in one report, not one report per key.
    QStringList unreadable;
    {
        // The inner block ends the store's lifetime before the report is made.
        const auto store = OpenSettingsStore();
        for (const ParameterEntry &entry : kParameterTable) {
            const QString key = QLatin1StringView(entry.key);
            // The variable's current value, in its stored form, goes to ReadSetting as the
            // fallback; the result goes back through the row's conversion.
            const QString stored = ReadSetting(*store, kParametersSection, key, ParameterText(entry));
            const NumberError error = SetParameterFromText(entry, stored);
            // Each failure gives one line such as "Overflow: BmpCompress = '300'", with the stored
            // text as it was read.
            if (error != NumberError::None)
                unreadable << numberErrorText(error) + QStringLiteral(": ") + key + QStringLiteral(" = '") + stored +
                                  u'\'';
        }
    }
    // Set true whatever the store holds, since GifOutput has no row in the table.
    GifOutput = true;
    // A report is made only when at least one key failed; its lines are joined with NewLine().
    if (!unreadable.isEmpty())
        ReportUnreadSettings(unreadable.join(NewLine()), QStringLiteral("Params.LoadParameters"));
}
