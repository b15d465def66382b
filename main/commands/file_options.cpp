// The option sets of the File group: every command whose name begins with
// "File". The rows are the commands' parameter order, an external interface
// (batch lines, command lines, project items), so they are kept here in full.
#include "command_seams.h"
#include "current_command.h"
#include "option_sets.h"
#include "options_form.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"

namespace veldra::commands {

namespace {

using R = OptionRowDef;

R row(int prompt, OptionTypeCode type, const char *key) {
    R r;
    r.prompt = prompt;
    r.type = type;
    r.key = key;
    return r;
}

R working(int prompt, OptionTypeCode type, int index) {
    R r;
    r.prompt = prompt;
    r.type = type;
    r.workingText = index;
    return r;
}

R fieldRow(int prompt, const char *key) {
    R r = row(prompt, CropType, key);
    r.setsFieldListKind = true;
    return r;
}

std::vector<R> withMapStyle(std::vector<R> head, int styleRows) {
    const R style[] = {row(4041, EGAtype, "MapLineColor"),
                       row(4042, LineType, "MapLineStyle"),
                       row(4043, EGAtype, "MapFillColor"),
                       row(4044, FillType, "MapFillStyle")};
    for (int i = 0; i < styleRows; ++i) head.push_back(style[i]);
    return head;
}

std::vector<OptionSetDef> buildFileSets() {
    const std::vector<R> bitmapRows = {row(4010, ExistFileType, "BmpName"),
                                       row(4011, IntegerType, "BmpX1"),
                                       row(4012, IntegerType, "BmpY1"),
                                       row(4013, IntegerType, "BmpX2"),
                                       row(4014, IntegerType, "BmpY2")};
    std::vector<R> openBitmapRows = bitmapRows;
    openBitmapRows.push_back(working(4015, StringType, 0));
    openBitmapRows.push_back(working(4016, StringType, 1));
    const std::vector<R> imageRows = {
        row(4020, ExistFileType, "ImgName"), row(4021, ExistFileType, "DifName"), row(4022, ExistFileType, "ClrName")};
    std::vector<R> retrieveImageRows = imageRows;
    for (auto r : {row(4023, IntegerType, "ImgX1"),
                   row(4024, IntegerType, "ImgY1"),
                   row(4025, IntegerType, "ImgX2"),
                   row(4026, IntegerType, "ImgY2")})
        retrieveImageRows.push_back(r);
    const std::vector<const char *> imageKeys = {"ImgName", "DifName", "ClrName", "ImgX1", "ImgY1", "ImgX2", "ImgY2"};
    const std::vector<const char *> mapStyleKeys = {"MapLineColor", "MapLineStyle", "MapFillColor", "MapFillStyle"};
    auto keys = [](std::vector<const char *> head, const std::vector<const char *> &tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };

    return {
        {{{"File Open Project", "MenuFileOpenProject"}},
         true,
         {row(4000, ExistFileType, "PrjName"),
          row(4001, IntegerType, "PrjWindowsAcross"),
          row(4002, IntegerType, "PrjWindowsDown")},
         {"PrjName", "PrjWindowsAcross", "PrjWindowsDown"}},
        {{{"File Open Bitmap", "MenuFileOpenBitmap"}},
         true,
         openBitmapRows,
         {"BmpName", "BmpX1", "BmpY1", "BmpX2", "BmpY2", "BmpGeoX1", "BmpGeoY1", "BmpGeoX2", "BmpGeoY2"},
         SetStep::BitmapCorners},
        {{{"File Retrieve Bitmap", "MenuFileRetrieveBitmap"}},
         true,
         bitmapRows,
         {"BmpName", "BmpX1", "BmpY1", "BmpX2", "BmpY2"}},
        {{{"File Open Image", "MenuFileOpenImage"}}, true, imageRows, imageKeys, SetStep::ImageWindowReset},
        {{{"File Retrieve Image", "MenuFileRetrieveImage"}}, true, retrieveImageRows, imageKeys},
        {{{"File Open Idrisi Image", "MenuFileOpenIdrisiImage"},
          {"File Retrieve Idrisi Image", "MenuFileOpenIdrisiImage"}},
         true,
         {row(4030, ExistFileType, "IdrName")},
         {"IdrName", "ImgX1", "ImgY1", "ImgX2", "ImgY2"},
         SetStep::ImageWindowReset},
        {{{"File Open Idrisi Vector", "MenuFileOpenIdrisiVector"},
          {"File Retrieve Idrisi Vector", "MenuFileOpenIdrisiVector"}},
         true,
         withMapStyle({row(4040, ExistFileType, "VecName")}, 4),
         keys({"VecName"}, mapStyleKeys)},
        {{{"File Open Erdas Image", "MenuFileOpenErdasImage"}, {"File Retrieve Erdas Image", "MenuFileOpenErdasImage"}},
         true,
         {row(4050, ExistFileType, "ErdName"),
          row(4051, IntegerType, "ErdasRedBand"),
          row(4052, IntegerType, "ErdasGrnBand"),
          row(4053, IntegerType, "ErdasBluBand")},
         {"ErdName", "ErdasRedBand", "ErdasGrnBand", "ErdasBluBand", "ImgX1", "ImgY1", "ImgX2", "ImgY2"},
         SetStep::ImageWindowReset},
        {{{"File Open Map", "MenuFileOpenMap"}, {"File Retrieve Map", "MenuFileRetrieveMap"}},
         true,
         [] {
             auto rows = withMapStyle({row(4060, ExistFileType, "MapName")}, 4);
             rows.push_back(row(4065, ExistFileType, "DatName"));
             rows.push_back(fieldRow(4066, "DatField"));
             rows.push_back(row(4067, ExistFileType, "DatColors"));
             return rows;
         }(),
         keys(keys({"MapName"}, mapStyleKeys), {"DatName", "DatField", "DatColors"})},
        {{{"File Open ArcInfo Gen", "MenuFileOpenArcInfo"}, {"File Retrieve ArcInfo Gen", "MenuFileRetrieveArcInfo"}},
         true,
         withMapStyle({row(4070, ExistFileType, "GenName")}, 2),
         {"GenName", "MapLineColor", "MapLineStyle"}},
        {{{"File Open ArcView Shape", "MenuFileOpenArcView"},
          {"File Retrieve ArcView Shape", "MenuFileRetrieveArcView"}},
         true,
         withMapStyle({row(4080, ExistFileType, "ShpName")}, 4),
         keys({"ShpName"}, mapStyleKeys)},
        {{{"File Open Text", "MenuFileOpenText"}, {"File Retrieve Text", "MenuFileRetrieveText"}},
         true,
         {row(4090, ExistFileType, "TxtName")},
         {"TxtName"}},
        {{{"File Open Table", "MenuFileOpenTable"}}, true, {row(4100, ExistFileType, "DatName")}, {"DatName"}},
        {{{"File Open Film", "MenuFileOpenFilm"}}, true, {row(4110, ListFileType, "FilmName")}, {"FilmName"}},
        {{{"File New Map", "MenuFileNewMap"}},
         false,
         {row(4200, RealType, "Lat1"),
          row(4201, RealType, "Lon1"),
          row(4202, RealType, "Lat2"),
          row(4203, RealType, "Lon2")},
         {"Lat1", "Lon1", "Lat2", "Lon2"}},
        {{{"File Save Project", "MenuFileSaveProject"}}, false, {row(4130, NoExistFileType, "PrjName")}, {"PrjName"}},
        {{{"File Save Bitmap", "MenuFileSaveBitmap"}},
         false,
         {row(4130, NoExistFileType, "BmpName"), row(4140, IntegerType, "BmpCompress")},
         {"BmpName", "BmpCompress"}},
        {{{"File Save Text", "MenuFileSaveText"}}, false, {row(4130, NoExistFileType, "TxtName")}, {"TxtName"}},
        {{{"File Print Current Window", "MenuFilePrintCurrentWindow"},
          {"File Print All Windows", "MenuFilePrintAllWindows"}},
         false,
         {row(4120, IntegerType, "PrintWidth")},
         {"PrintWidth"}},
        {{{"File Run", "MenuFileRun"}}, true, {row(4150, AnyFileType, "AppName")}, {"AppName"}},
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
    const char *topic = nullptr;
    if (const OptionSetDef *set = findOptionSet(fileOptionSets(), name, &topic)) {
        runOptionSet(*set, topic);
        return;
    }
    static const QStringList recordedOnly = {
        QStringLiteral("File New Bitmap"), QStringLiteral("File Close"), QStringLiteral("File Close All")};
    static const QStringList notImplemented = {
        QStringLiteral("File New Project"), QStringLiteral("File New Text"), QStringLiteral("File Save As")};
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
