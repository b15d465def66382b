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
// Map-layer style and colour rows shared by the map, vector and shape sets: a change to one prompt
// or key changes every set that lists it.
const R kLineStyle{.prompt = 4042, .type = LineType, .key = "MapLineStyle"};
const R kFillColour{.prompt = 4043, .type = EGAtype, .key = "MapFillColor"};
const R kFillStyle{.prompt = 4044, .type = FillType, .key = "MapFillStyle"};

// The bitmap name and its four corner rows, marked bitmapWindow and shared by File Open Bitmap and
// File Retrieve Bitmap.
const R kBitmap{.prompt = 4010, .type = ExistFileType, .key = "BmpName"};
const R kBitmapX1{.prompt = 4011, .type = IntegerType, .key = "BmpX1", .bitmapWindow = true};
const R kBitmapY1{.prompt = 4012, .type = IntegerType, .key = "BmpY1", .bitmapWindow = true};
const R kBitmapX2{.prompt = 4013, .type = IntegerType, .key = "BmpX2", .bitmapWindow = true};
const R kBitmapY2{.prompt = 4014, .type = IntegerType, .key = "BmpY2", .bitmapWindow = true};

// Image, difference and colour-table names, in that order, open both image sets that use
// withImageWindow with them.
const R kImage{.prompt = 4020, .type = ExistFileType, .key = "ImgName"};
const R kDifference{.prompt = 4021, .type = ExistFileType, .key = "DifName"};
const R kColourTable{.prompt = 4022, .type = ExistFileType, .key = "ClrName"};

// The image window, asked only by "File Retrieve Image"; "File Open Image"
// reads it from a played line, and a window's command list carries it
// after a zoom.
std::vector<R> withImageWindow(std::vector<R> rows, bool asked, FieldRead read) {
    // One prompt per corner, counted up from 4023. So X1, Y1, X2 and Y2 get 4023 to 4026, and they
    // are appended after the given rows, making the corners the last four values of the parameter
    // text.
    int prompt = 4023;
    for (const char *key : {"ImgX1", "ImgY1", "ImgX2", "ImgY2"})
        rows.push_back(
            {.prompt = prompt++, .type = IntegerType, .key = key, .asked = asked, .read = read, .imageWindow = true});
    return rows;
}

constexpr int kTextExitQuestion = 8380;  // "Batch file called File/Exit--Exit program?"
constexpr int kTextExitTitle = 8381;     // "Batch Exit"
constexpr int kTextRecordExit = 8382;    // "Record EXIT in batch file?"

// SelectResult follows the batch mode. Debugging asks whether to exit. Recording never exits but
// may record the line. Any other mode runs the command.
void fileExitSet(const OptionSetDef &, const CommandCall &) {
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

}  // namespace veldra::commands

namespace option_sets {

using namespace veldra::commands;

// savedKeys repeat the row keys in row order; every set below keeps that match.
const OptionSetDef fileOpenProject{.rows = {{.prompt = 4000, .type = ExistFileType, .key = "PrjName"},
                                            {.prompt = 4001, .type = IntegerType, .key = "PrjWindowsAcross"},
                                            {.prompt = 4002, .type = IntegerType, .key = "PrjWindowsDown"}},
                                   .savedKeys = {"PrjName", "PrjWindowsAcross", "PrjWindowsDown"}};
// The corners are two texts "x,y", each two values of the parameter text.
const OptionSetDef fileOpenBitmap{
    .rows = {kBitmap,
             kBitmapX1,
             kBitmapY1,
             kBitmapX2,
             kBitmapY2,
             {.prompt = 4015, .type = StringType, .pairKeys = {"BmpGeoX1", "BmpGeoY1"}},
             {.prompt = 4016, .type = StringType, .pairKeys = {"BmpGeoX2", "BmpGeoY2"}}},
    .savedKeys = {"BmpName", "BmpX1", "BmpY1", "BmpX2", "BmpY2", "BmpGeoX1", "BmpGeoY1", "BmpGeoX2", "BmpGeoY2"}};
// The File Open Bitmap rows without the two corner-text rows, so its parameter text holds five
// values instead of nine.
const OptionSetDef fileRetrieveBitmap{.rows = {kBitmap, kBitmapX1, kBitmapY1, kBitmapX2, kBitmapY2},
                                      .savedKeys = {"BmpName", "BmpX1", "BmpY1", "BmpX2", "BmpY2"}};
// Same rows as File Retrieve Image. This set differs only in leaving the corner rows unasked and
// in the ImageWindowReset step.
const OptionSetDef fileOpenImage{
    .rows = withImageWindow({kImage, kDifference, kColourTable}, false, FieldRead::InBatchOrProject),
    .savedKeys = {"ImgName", "DifName", "ClrName", "ImgX1", "ImgY1", "ImgX2", "ImgY2"},
    .step = SetStep::ImageWindowReset};
// Asks the four corner rows and has no step.
const OptionSetDef fileRetrieveImage{
    .rows = withImageWindow({kImage, kDifference, kColourTable}, true, FieldRead::InBatchOrProject),
    .savedKeys = {"ImgName", "DifName", "ClrName", "ImgX1", "ImgY1", "ImgX2", "ImgY2"}};
// The split empties the names of an ORB image, which this file is not.
const OptionSetDef fileOpenIdrisiImage{
    .rows = withImageWindow({{.prompt = 4030, .type = ExistFileType, .key = "IdrName"}}, false, FieldRead::Never),
    .savedKeys = {"IdrName", "ImgX1", "ImgY1", "ImgX2", "ImgY2"},
    .step = SetStep::ImageWindowReset,
    .splitClears = {"ImgName", "DifName", "ClrName"}};
// The file row carries MapName as alsoKey beside VecName; the four style rows follow as in the map
// and shape sets.
const OptionSetDef fileOpenIdrisiVector{
    .rows = {{.prompt = 4040, .type = ExistFileType, .key = "VecName", .alsoKey = "MapName"},
             kLineColour,
             kLineStyle,
             kFillColour,
             kFillStyle},
    .savedKeys = {"VecName", "MapLineColor", "MapLineStyle", "MapFillColor", "MapFillStyle"}};
// Three band numbers follow the file name, then the four unasked corner rows, which are never
// read; savedKeys list all eight in row order.
const OptionSetDef fileOpenErdasImage{
    .rows = withImageWindow({{.prompt = 4050, .type = ExistFileType, .key = "ErdName"},
                             {.prompt = 4051, .type = IntegerType, .key = "ErdasRedBand"},
                             {.prompt = 4052, .type = IntegerType, .key = "ErdasGrnBand"},
                             {.prompt = 4053, .type = IntegerType, .key = "ErdasBluBand"}},
                            false, FieldRead::Never),
    .savedKeys = {"ErdName", "ErdasRedBand", "ErdasGrnBand", "ErdasBluBand", "ImgX1", "ImgY1", "ImgX2", "ImgY2"},
    .step = SetStep::ImageWindowReset};
// Map file and four style rows, then a data table, its field and a colour file. The field row is
// CropType, which checkField accepts unchecked, and it is the only row here that sets
// setsFieldListKind.
const OptionSetDef fileOpenMap{
    .rows = {{.prompt = 4060, .type = ExistFileType, .key = "MapName"},
             kLineColour,
             kLineStyle,
             kFillColour,
             kFillStyle,
             {.prompt = 4065, .type = ExistFileType, .key = "DatName"},
             {.prompt = 4066, .type = CropType, .key = "DatField", .setsFieldListKind = true},
             {.prompt = 4067, .type = ExistFileType, .key = "DatColors"}},
    .savedKeys = {
        "MapName", "MapLineColor", "MapLineStyle", "MapFillColor", "MapFillStyle", "DatName", "DatField", "DatColors"}};
// Line rows only; this set has no fill rows.
const OptionSetDef fileOpenArcInfoGen{
    .rows = {{.prompt = 4070, .type = ExistFileType, .key = "GenName", .alsoKey = "MapName"}, kLineColour, kLineStyle},
    .savedKeys = {"GenName", "MapLineColor", "MapLineStyle"}};
const OptionSetDef fileOpenArcViewShape{
    .rows = {{.prompt = 4080, .type = ExistFileType, .key = "ShpName", .alsoKey = "MapName"},
             kLineColour,
             kLineStyle,
             kFillColour,
             kFillStyle},
    .savedKeys = {"ShpName", "MapLineColor", "MapLineStyle", "MapFillColor", "MapFillStyle"}};
const OptionSetDef fileOpenText{.rows = {{.prompt = 4090, .type = ExistFileType, .key = "TxtName"}},
                                .savedKeys = {"TxtName"}};
const OptionSetDef fileOpenTable{.rows = {{.prompt = 4100, .type = ExistFileType, .key = "DatName"}},
                                 .savedKeys = {"DatName"}};
// A ListFileType row is checked like ExistFileType: red when missing, and OK opens the picker.
const OptionSetDef fileOpenFilm{.rows = {{.prompt = 4110, .type = ListFileType, .key = "FilmName"}},
                                .savedKeys = {"FilmName"}};
// "File New Map" and "View Zoom Lat/Long": a box by its corners.
const OptionSetDef latLongBox{.field1isFile = false,
                              .rows = {{.prompt = 4200, .type = RealType, .key = "Lat1"},
                                       {.prompt = 4201, .type = RealType, .key = "Lon1"},
                                       {.prompt = 4202, .type = RealType, .key = "Lat2"},
                                       {.prompt = 4203, .type = RealType, .key = "Lon2"}},
                              .savedKeys = {"Lat1", "Lon1", "Lat2", "Lon2"}};
// The save sets clear field1isFile and use NoExistFileType rows, so OK on a non-empty name that
// exists asks whether to overwrite; all three share prompt 4130.
const OptionSetDef fileSaveProject{.field1isFile = false,
                                   .rows = {{.prompt = 4130, .type = NoExistFileType, .key = "PrjName"}},
                                   .savedKeys = {"PrjName"}};
// Among these sets only the bitmap name sets refusesShownFiles.
const OptionSetDef fileSaveBitmap{
    .field1isFile = false,
    .rows = {{.prompt = 4130, .type = NoExistFileType, .key = "BmpName", .refusesShownFiles = true},
             {.prompt = 4140, .type = IntegerType, .key = "BmpCompress"}},
    .savedKeys = {"BmpName", "BmpCompress"}};
const OptionSetDef fileSaveText{.field1isFile = false,
                                .rows = {{.prompt = 4130, .type = NoExistFileType, .key = "TxtName"}},
                                .savedKeys = {"TxtName"}};
// One integer row: the print width.
const OptionSetDef filePrint{.field1isFile = false,
                             .rows = {{.prompt = 4120, .type = IntegerType, .key = "PrintWidth"}},
                             .savedKeys = {"PrintWidth"}};
// AnyFileType is accepted unchecked and OK passes it; readBack is cleared here.
const OptionSetDef fileRun{
    .rows = {{.prompt = 4150, .type = AnyFileType, .key = "AppName"}}, .savedKeys = {"AppName"}, .readBack = false};
// Sets with a procedure and no rows: the procedure decides the outcome itself.
const OptionSetDef fileRecordedOnly{.procedure = recordedOnly};
const OptionSetDef fileNotImplemented{.procedure = notImplementedSet};
// Unlike the plain recorded and not-implemented sets, Close All and Save As clear readBack.
const OptionSetDef fileCloseAll{.procedure = recordedOnly, .readBack = false};
const OptionSetDef fileSaveAs{.procedure = notImplementedSet, .readBack = false};
// Its outcome comes from fileExitSet above.
const OptionSetDef fileExit{.procedure = fileExitSet};

}  // namespace option_sets
