// The option sets of the File group: every command whose name begins with
// "File". The rows are the commands' parameter order, an external interface
// (batch lines, command lines, project items), so they are kept here in full.
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/option_sets.h"
#include "commands/options_form.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"

namespace veldra::commands {

namespace {

using R = OptionRowDef;

// Rows that several sets share.
const R kLineColour{.prompt = 4041, .type = EGAtype, .key = "MapLineColor"};
const R kLineStyle{.prompt = 4042, .type = LineType, .key = "MapLineStyle"};
const R kFillColour{.prompt = 4043, .type = EGAtype, .key = "MapFillColor"};
const R kFillStyle{.prompt = 4044, .type = FillType, .key = "MapFillStyle"};

const R kBitmap{.prompt = 4010, .type = ExistFileType, .key = "BmpName"};
const R kBitmapX1{.prompt = 4011, .type = IntegerType, .key = "BmpX1"};
const R kBitmapY1{.prompt = 4012, .type = IntegerType, .key = "BmpY1"};
const R kBitmapX2{.prompt = 4013, .type = IntegerType, .key = "BmpX2"};
const R kBitmapY2{.prompt = 4014, .type = IntegerType, .key = "BmpY2"};

const R kImage{.prompt = 4020, .type = ExistFileType, .key = "ImgName"};
const R kDifference{.prompt = 4021, .type = ExistFileType, .key = "DifName"};
const R kColourTable{.prompt = 4022, .type = ExistFileType, .key = "ClrName"};

std::vector<OptionSetDef> buildFileSets() {
    return {
        {.names = {"File Open Project"},
         .rows = {{.prompt = 4000, .type = ExistFileType, .key = "PrjName"},
                  {.prompt = 4001, .type = IntegerType, .key = "PrjWindowsAcross"},
                  {.prompt = 4002, .type = IntegerType, .key = "PrjWindowsDown"}},
         .savedKeys = {"PrjName", "PrjWindowsAcross", "PrjWindowsDown"}},
        // The corners are two working texts "x,y", read back after the dialog.
        {.names = {"File Open Bitmap"},
         .rows = {kBitmap,
                  kBitmapX1,
                  kBitmapY1,
                  kBitmapX2,
                  kBitmapY2,
                  {.prompt = 4015, .type = StringType, .workingText = 0},
                  {.prompt = 4016, .type = StringType, .workingText = 1}},
         .savedKeys = {"BmpName", "BmpX1", "BmpY1", "BmpX2", "BmpY2", "BmpGeoX1", "BmpGeoY1", "BmpGeoX2", "BmpGeoY2"},
         .step = SetStep::BitmapCorners},
        {.names = {"File Retrieve Bitmap"},
         .rows = {kBitmap, kBitmapX1, kBitmapY1, kBitmapX2, kBitmapY2},
         .savedKeys = {"BmpName", "BmpX1", "BmpY1", "BmpX2", "BmpY2"}},
        {.names = {"File Open Image"},
         .rows = {kImage, kDifference, kColourTable},
         .savedKeys = {"ImgName", "DifName", "ClrName", "ImgX1", "ImgY1", "ImgX2", "ImgY2"},
         .step = SetStep::ImageWindowReset},
        {.names = {"File Retrieve Image"},
         .rows = {kImage,
                  kDifference,
                  kColourTable,
                  {.prompt = 4023, .type = IntegerType, .key = "ImgX1"},
                  {.prompt = 4024, .type = IntegerType, .key = "ImgY1"},
                  {.prompt = 4025, .type = IntegerType, .key = "ImgX2"},
                  {.prompt = 4026, .type = IntegerType, .key = "ImgY2"}},
         .savedKeys = {"ImgName", "DifName", "ClrName", "ImgX1", "ImgY1", "ImgX2", "ImgY2"}},
        {.names = {"File Open Idrisi Image", "File Retrieve Idrisi Image"},
         .rows = {{.prompt = 4030, .type = ExistFileType, .key = "IdrName"}},
         .savedKeys = {"IdrName", "ImgX1", "ImgY1", "ImgX2", "ImgY2"},
         .step = SetStep::ImageWindowReset},
        {.names = {"File Open Idrisi Vector", "File Retrieve Idrisi Vector"},
         .rows = {{.prompt = 4040, .type = ExistFileType, .key = "VecName"},
                  kLineColour,
                  kLineStyle,
                  kFillColour,
                  kFillStyle},
         .savedKeys = {"VecName", "MapLineColor", "MapLineStyle", "MapFillColor", "MapFillStyle"}},
        {.names = {"File Open Erdas Image", "File Retrieve Erdas Image"},
         .rows = {{.prompt = 4050, .type = ExistFileType, .key = "ErdName"},
                  {.prompt = 4051, .type = IntegerType, .key = "ErdasRedBand"},
                  {.prompt = 4052, .type = IntegerType, .key = "ErdasGrnBand"},
                  {.prompt = 4053, .type = IntegerType, .key = "ErdasBluBand"}},
         .savedKeys = {"ErdName", "ErdasRedBand", "ErdasGrnBand", "ErdasBluBand", "ImgX1", "ImgY1", "ImgX2", "ImgY2"},
         .step = SetStep::ImageWindowReset},
        {.names = {"File Open Map", "File Retrieve Map"},
         .rows = {{.prompt = 4060, .type = ExistFileType, .key = "MapName"},
                  kLineColour,
                  kLineStyle,
                  kFillColour,
                  kFillStyle,
                  {.prompt = 4065, .type = ExistFileType, .key = "DatName"},
                  {.prompt = 4066, .type = CropType, .key = "DatField", .setsFieldListKind = true},
                  {.prompt = 4067, .type = ExistFileType, .key = "DatColors"}},
         .savedKeys = {"MapName",
                       "MapLineColor",
                       "MapLineStyle",
                       "MapFillColor",
                       "MapFillStyle",
                       "DatName",
                       "DatField",
                       "DatColors"}},
        {.names = {"File Open ArcInfo Gen", "File Retrieve ArcInfo Gen"},
         .rows = {{.prompt = 4070, .type = ExistFileType, .key = "GenName"}, kLineColour, kLineStyle},
         .savedKeys = {"GenName", "MapLineColor", "MapLineStyle"}},
        {.names = {"File Open ArcView Shape", "File Retrieve ArcView Shape"},
         .rows = {{.prompt = 4080, .type = ExistFileType, .key = "ShpName"},
                  kLineColour,
                  kLineStyle,
                  kFillColour,
                  kFillStyle},
         .savedKeys = {"ShpName", "MapLineColor", "MapLineStyle", "MapFillColor", "MapFillStyle"}},
        {.names = {"File Open Text", "File Retrieve Text"},
         .rows = {{.prompt = 4090, .type = ExistFileType, .key = "TxtName"}},
         .savedKeys = {"TxtName"}},
        {.names = {"File Open Table"},
         .rows = {{.prompt = 4100, .type = ExistFileType, .key = "DatName"}},
         .savedKeys = {"DatName"}},
        {.names = {"File Open Film"},
         .rows = {{.prompt = 4110, .type = ListFileType, .key = "FilmName"}},
         .savedKeys = {"FilmName"}},
        {.names = {"File New Map"},
         .field1isFile = false,
         .rows = {{.prompt = 4200, .type = RealType, .key = "Lat1"},
                  {.prompt = 4201, .type = RealType, .key = "Lon1"},
                  {.prompt = 4202, .type = RealType, .key = "Lat2"},
                  {.prompt = 4203, .type = RealType, .key = "Lon2"}},
         .savedKeys = {"Lat1", "Lon1", "Lat2", "Lon2"}},
        {.names = {"File Save Project"},
         .field1isFile = false,
         .rows = {{.prompt = 4130, .type = NoExistFileType, .key = "PrjName"}},
         .savedKeys = {"PrjName"}},
        {.names = {"File Save Bitmap"},
         .field1isFile = false,
         .rows = {{.prompt = 4130, .type = NoExistFileType, .key = "BmpName"},
                  {.prompt = 4140, .type = IntegerType, .key = "BmpCompress"}},
         .savedKeys = {"BmpName", "BmpCompress"}},
        {.names = {"File Save Text"},
         .field1isFile = false,
         .rows = {{.prompt = 4130, .type = NoExistFileType, .key = "TxtName"}},
         .savedKeys = {"TxtName"}},
        {.names = {"File Print Current Window", "File Print All Windows"},
         .field1isFile = false,
         .rows = {{.prompt = 4120, .type = IntegerType, .key = "PrintWidth"}},
         .savedKeys = {"PrintWidth"}},
        {.names = {"File Run"},
         .rows = {{.prompt = 4150, .type = AnyFileType, .key = "AppName"}},
         .savedKeys = {"AppName"}},
    };
}

constexpr int kTextExitQuestion = 8380;  // "Batch file called File/Exit--Exit program?"
constexpr int kTextExitTitle = 8381;     // "Batch Exit"
constexpr int kTextRecordExit = 8382;    // "Record EXIT in batch file?"

void fileExit() {
    switch (BatchMode) {
        case kBatchDebugging:
            SelectResult = askYesNo(GetText(kTextExitQuestion), GetText(kTextExitTitle));
            break;
        case kBatchRecording:
            // The program does not end while it records; Yes only records the line.
            SelectResult = false;
            if (askYesNo(GetText(kTextRecordExit), GetText(kTextExitTitle)))
                recordBatchCommand(CurrentFunction, 0, dummySlots());
            break;
        default:
            SelectResult = true;
            break;
    }
}

}  // namespace

const std::vector<OptionSetDef> &fileOptionSets() {
    static const std::vector<OptionSetDef> sets = buildFileSets();
    return sets;
}

}  // namespace veldra::commands

using namespace veldra::commands;

void SelectFileOptions(const QString &name) {
    // Every File command starts with row 0 required to name an existing file;
    // the sets marked otherwise switch it off.
    SetField1isFile(true);
    if (const OptionSetDef *set = findOptionSet(fileOptionSets(), name)) {
        runOptionSet(*set);
        return;
    }
    static const QStringList recordedOnly = {QStringLiteral("File New Bitmap"), QStringLiteral("File New Project"),
                                             QStringLiteral("File Close"), QStringLiteral("File Close All")};
    static const QStringList notImplemented = {QStringLiteral("File New Text"), QStringLiteral("File Save As")};
    if (recordedOnly.contains(name)) {
        SelectResult = true;
        if (BatchMode == kBatchRecording) recordBatchCommand(CurrentFunction, 0, dummySlots());
    } else if (notImplemented.contains(name)) {
        NotImplemented();
    } else if (name == QLatin1String("File Exit")) {
        fileExit();
    } else {
        reportFunctionNotFound(name);
    }
}
