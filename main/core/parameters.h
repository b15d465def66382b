// The parameter variables: one shared variable per command parameter, named
// by its settings key and holding the last value used. InitParameters gives
// them their defaults, LoadParameters replaces each by the stored value, and
// the option sets save the keys of their rows after a dialog (SaveParameter).
//
// All of it is driven by one table of (key, variable, default) rows in
// parameters.cpp; the variable's C++ type is its settings type: QString
// text, qint16 whole number (halves to even, -32768..32767), float single,
// quint8 byte (read as a single, rounded, 0..255). AlgebraName is a list
// whose element 0 stays unused; only element 1 is stored.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "core/numbers.h"

#include <span>
#include <variant>

extern qint16 MainWinHeight;
extern qint16 MainWinWidth;
extern qint16 MainWinTop;
extern qint16 MainWinLeft;
extern QString MainWinMaximize;
extern QString FileTypeFilter;
extern QString PrjName;
extern QString PrjWindows;
extern qint16 PrjWindowsAcross;
extern qint16 PrjWindowsDown;
extern QString ImgName;
extern QString DifName;
extern QString ClrName;
extern QString ImgX1;
extern QString ImgY1;
extern QString ImgX2;
extern QString ImgY2;
extern QString MapName;
extern qint16 MapLineColor;
extern qint16 MapLineStyle;
extern qint16 MapFillColor;
extern qint16 MapFillStyle;
extern QString MapPriFeature;
extern QString MapSecFeature;
extern QString MapAppend;
extern QString DatName;
extern QString DatField;
extern QString DatColors;
extern QString BmpName;
extern QString BmpProjection;
extern qint16 BmpX1;
extern qint16 BmpY1;
extern qint16 BmpX2;
extern qint16 BmpY2;
extern quint8 BmpCompress;
extern float BmpGeoX1;
extern float BmpGeoY1;
extern float BmpGeoX2;
extern float BmpGeoY2;
extern QString TxtName;
extern QString IdrName;
extern QString IdrisiPalette;
extern QString FilmName;
extern QString AppName;
extern qint16 PrintWidth;
extern QString Lat1;
extern QString Lon1;
extern QString Lat2;
extern QString Lon2;
extern QString FeatureName;
extern QString StatsFile;
extern QString DatRow;
extern QString DatCol;
extern QString DrawCoords;
extern qint16 PointColor;
extern qint16 PointSize;
extern qint16 PointStyle;
extern qint16 LineColor;
extern qint16 LineStyle;
extern QString TextFont;
extern QString TextString;
extern qint16 TextColor;
extern qint16 FloodColor;
extern qint16 FloodStyle;
extern qint16 NrOfCategories;
extern QString ClrScheme;
extern QString LegDataMin;
extern QString LegDataMax;
extern QString LegRange;
extern QString LutName;
extern QString PalName;
extern QString BatName;
extern QString BatLoop;
extern QString BatStep;
extern QString BatVarValue;
extern QString BatVarName;
extern QString BatVarPrompt;
extern QString BatLabel;
extern QString BatExpr;
extern QString BatList;
extern QString InName;
extern QString OutName;
extern qint16 Compression;
extern qint16 WinX1;
extern qint16 WinY1;
extern qint16 WinX2;
extern qint16 WinY2;
extern qint16 NewHeight;
extern qint16 NewWidth;
extern qint16 NewValue;
extern qint16 FilterWidth;
extern qint16 FilterType;
extern QString ListName;
extern qint16 ListColumns;
extern QString StaName;
extern qint16 StaWidth;
extern float Multiplier;
extern qint16 Deviation;
extern QString AlgebraEquation;
extern qint16 BitsPerPixel;
extern QString HdrVariableName;
extern QString HdrVariableValue;
extern qint16 StaLower;
extern qint16 StaUpper;
extern qint16 StaPercent;
extern QString AscName;
extern QString BinName;
extern QString ErdName;
extern QString TrlName;
extern QString VecName;
extern QString GrdName;
extern QString PltName;
extern float PltLength;
extern QString BlnName;
extern QString RefName;
extern QString GenName;
extern QString ShpName;
extern QString ShpPrimary;
extern QString ShpSecondary;
extern qint16 ErdasRedBand;
extern qint16 ErdasGrnBand;
extern qint16 ErdasBluBand;
extern qint16 ImportHeaderSize;
extern float ImportScaleFactor;
extern float ImportOffsetFactor;
extern QString ImportSwapBytes;
extern qint16 WindowSelect;
extern qint16 WindowDown;
extern qint16 WindowAcross;
extern float ColorTableDataMin;
extern float ColorTableDataMax;
extern float ColorTableImageMin;
extern float ColorTableImageMax;
extern float ColorTableInterval;
extern qint16 ColorTableNumColors;
extern QString LegScaleFactor;
extern QString LegName;
extern QString TorvaInDatName;
extern QString TorvaOutDatName;
extern QString TorvaRefImgName;
extern QString TorvaRelation;
extern qint16 TorvaNumPixels;
extern QString TorvaDelimiter;
extern QString TorvaMissing;
extern QString TorvaKeepMissing;
extern float TorvaDistance;
extern float TorvaRadius;
extern qint16 TorvaNumStations;
extern QString TorvaGrdName;
extern QString TorvaImgName;
extern qint16 TorvaImageType;
extern float TorvaSlope;
extern float TorvaIntercept;
extern QString TorvaTempDir;
// The file names of the variables of "Process Images Algebra", from element 1.
extern QStringList AlgebraName;

// Legend classification type (text 4365 "Equal Intervals" at start-up); not a
// settings key.
extern QString LegType;
// Title of the next legend drawn; every legend that prints it empties it.
extern QString LegTitle;

// Windows may be saved as GIF files; set at start-up and when parameters load.
extern bool GifOutput;

// One row of the parameter table.
struct ParameterDefault {
    enum class Kind { Literal, TextId, None, ProgramDirectory };
    Kind kind;
    const char *text;  // the literal, or the English text of TextId
    qint16 id;         // string id of TextId

    static constexpr ParameterDefault literal(const char *value) { return {Kind::Literal, value, 0}; }
    static constexpr ParameterDefault textId(qint16 textId, const char *english) {
        return {Kind::TextId, english, textId};
    }
    static constexpr ParameterDefault none() { return {Kind::None, "", 0}; }
    static constexpr ParameterDefault programDirectory() { return {Kind::ProgramDirectory, "", 0}; }
};

using ParameterVariable = std::variant<QString *, qint16 *, float *, quint8 *, QStringList *>;

struct ParameterEntry {
    const char *key;
    ParameterVariable variable;
    ParameterDefault defaultValue;
};

// The 155 rows in the order in which LoadParameters reads them.
std::span<const ParameterEntry> ParameterTable();

// The row of `key` (exact case), or null.
const ParameterEntry *FindParameter(const QString &key);

// The variable's value as it is stored: text as it stands, numbers with "."
// as decimal mark (a single in its shortest exact form).
QString ParameterText(const ParameterEntry &entry);

// Converts `text` as the row's type says and stores it in the variable. On
// failure the variable keeps its value and the result says why.
NumberError SetParameterFromText(const ParameterEntry &entry, const QString &text);

// Defaults of every parameter variable and preference; LanguageOffset and
// BatchMode 0, GifOutput true, LegType text 4365. Failures are reported with
// "Params.InitParameters".
void InitParameters();

// Every key of the table from the settings store. A stored value that does
// not convert to its variable's type leaves that variable at its value and
// the others load; one report with "Params.LoadParameters" names every such
// key (ReportUnreadSettings: into the log while the request mode is set).
// GifOutput becomes true.
void LoadParameters();
