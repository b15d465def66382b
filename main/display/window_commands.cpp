// The routines that carry out each command in a display window.
#include "display/window_commands.h"

#include "display/form_sub.h"
#include "display/mouse_cursors.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/palette16.h"

#include "core/batch_state.h"
#include "core/data_table.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/status_panels.h"
#include "core/tokenizer.h"

#include "commands/current_command.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QPen>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextCursor>

#include <array>
#include <functional>
#include <stdexcept>

namespace {

constexpr qint16 kTextNew = 4960;
constexpr qint16 kTextText = 4965;
constexpr qint16 kTextMap = 4966;
constexpr qint16 kTextNotHere = 8364;
constexpr qint16 kTextNothingToUndo = 8665;
constexpr qint16 kPromptBoxStart = 8803;
constexpr qint16 kPromptBoxDrag = 8804;
constexpr qint16 kPromptPoints = 8800;
constexpr qint16 kPromptRegion = 8805;
constexpr qint16 kPromptLineWindow = 8809;
constexpr qint16 kPromptZoomFeature = 8811;
constexpr qint16 kPromptText = 8807;
constexpr qint16 kPromptFill = 8808;
constexpr qint16 kTextNotABitmap = 8663;
constexpr qint16 kTextNotText = 8664;

// Mouse tools.
constexpr qint16 kToolPoints = 2;
constexpr qint16 kToolLine = 4;
constexpr qint16 kToolRegion = 6;
constexpr qint16 kToolBox = 8;
constexpr qint16 kToolText = 11;
constexpr qint16 kToolFill = 13;
constexpr qint16 kToolCopy = 14;
constexpr qint16 kToolPaste = 16;
constexpr qint16 kToolCut = 18;
constexpr qint16 kToolZoomBox = 22;
constexpr qint16 kToolZoomFeature = 24;
constexpr qint16 kToolZoomOut = 31;
constexpr qint16 kToolPlaceBitmap = 29;
constexpr qint16 kToolPan = 32;
constexpr qint16 kToolLegend = 25;
constexpr qint16 kToolColourBar = 27;

constexpr qint16 kNoFill = -1;

// Caption and type; a retrieve sets them only on a window still "New".
void captionAndType(FormSub &f, bool retrieve, const QString &label, const QString &file, const QString &type) {
    if (retrieve && f.SubWinType() != QLatin1String("New")) return;
    f.SetWindowCaption(label, file);
    f.setSubWinType(type);
}

// The image window as the load left it, for View Zoom Previous.
void keepWindow(FormSub &f) {
    if (f.commandList().Replaying) return;
    f.zoomState().PreviousZoom = {
        wholeNumber16(ImgX1), wholeNumber16(ImgY1), wholeNumber16(ImgX2), wholeNumber16(ImgY2)};
}

RunStep mapLoad(FormSub &f, const QString &file, qint16 fillStyle, const char *type) {
    return MapLoad(*f.MapBox(),
                   file,
                   MapLineColor,
                   MapLineStyle,
                   MapFillColor,
                   fillStyle,
                   f.legendLayout().LegendWidth,
                   QString::fromLatin1(type))
               ? RunStep::Done
               : RunStep::Stop;
}

// The legends that a load ends with, when the preference asks for them.
bool showLegends() { return Preferences.ShowLegends.toUpper() == QLatin1String("Y"); }

// A map without data ends with the legend of its overlay, titled by its file.
RunStep overlayLegend(FormSub &f, RunStep step, const QString &file) {
    if (step == RunStep::Done && showLegends()) f.legends().DrawLegend(QStringLiteral("Overlay"), file);
    return step;
}

bool textWindow(const FormSub &f) { return !f.MapBox()->isVisible() && f.TextBox()->isVisible(); }

// --- Loads ---------------------------------------------------------------

RunStep openImage(FormSub &f, bool retrieve) {
    captionAndType(f, retrieve, QStringLiteral("IMAGE"), ImgName, QStringLiteral("Image"));
    f.InitWindowStructure();
    ImgLoad(*f.MapBox(), f.legendLayout().LegendWidth);
    if (retrieve) f.MapBox()->show();
    keepWindow(f);
    if (showLegends()) f.legends().DrawLegend(QStringLiteral("Image"));
    return RunStep::Done;
}

// With a data table and field the map is drawn unfilled and painted by the
// classes of the field's values.
RunStep openMap(FormSub &f, bool retrieve) {
    captionAndType(f, retrieve, QStringLiteral("MAP"), MapName, QStringLiteral("Map"));
    f.InitWindowStructure();
    const bool dataMap = !DatField.isEmpty() && !DatName.isEmpty();
    const RunStep step = mapLoad(f, MapName, dataMap ? kNoFill : MapFillStyle, "BNA");
    if (!dataMap) return overlayLegend(f, step, MapName);
    if (step != RunStep::Done) return step;
    f.dataMap().DataShow();
    f.legendLayout().EnableLegendMenu = true;
    // The class legend in the legend column.
    if (showLegends()) f.legends().DrawUserLegend(QString());
    return RunStep::Done;
}

RunStep openVector(FormSub &f, bool retrieve) {
    captionAndType(f, retrieve, QStringLiteral("Vector"), VecName, QStringLiteral("Map"));
    f.InitWindowStructure();
    return overlayLegend(f, mapLoad(f, VecName, MapFillStyle, "VEC"), VecName);
}

RunStep openGen(FormSub &f, bool retrieve) {
    captionAndType(f, retrieve, QStringLiteral("ArcInfo"), GenName, QStringLiteral("Map"));
    f.InitWindowStructure();
    return overlayLegend(f, mapLoad(f, GenName, retrieve ? MapFillStyle : kNoFill, "GEN"), GenName);
}

RunStep openShape(FormSub &f, bool retrieve) {
    captionAndType(f, retrieve, QStringLiteral("ArcView"), ShpName, QStringLiteral("Map"));
    f.InitWindowStructure();
    return overlayLegend(f, mapLoad(f, ShpName, MapFillStyle, "SHP"), ShpName);
}

RunStep openIdrisi(FormSub &f, bool retrieve) {
    captionAndType(f, retrieve, QStringLiteral("IDRISI"), IdrName, QStringLiteral("Idrisi"));
    f.InitWindowStructure();
    IdrisiLoad(*f.MapBox(), IdrName, f.legendLayout().LegendWidth);
    keepWindow(f);
    return RunStep::Done;
}

RunStep openErdas(FormSub &f) {
    captionAndType(f, false, QStringLiteral("ERDAS"), ErdName, QStringLiteral("Erdas"));
    f.InitWindowStructure();
    ErdasLoad(*f.MapBox(), ErdName, ErdasRedBand, ErdasGrnBand, ErdasBluBand, f.legendLayout().LegendWidth);
    keepWindow(f);
    return RunStep::Done;
}

// --- New windows ------------------------------------------------------------

RunStep newBitmap(FormSub &f) {
    f.ShowPicture(true);
    f.SetWindowCaption(GetText(kTextNew), QString());
    f.InitWindowStructure();
    f.setSubWinType(QStringLiteral("New"));
    return RunStep::Done;
}

RunStep newText(FormSub &f) {
    f.ReleaseEngineWindow();
    f.ShowPicture(false);
    f.SetWindowCaption(GetText(kTextText), QString());
    f.setSubWinType(QStringLiteral("Text"));
    return RunStep::Done;
}

RunStep newMap(FormSub &f) {
    f.ReleaseEngineWindow();
    f.ShowPicture(true);
    f.SetWindowCaption(GetText(kTextMap), QString());
    f.setSubWinType(QStringLiteral("Map"));
    f.InitWindowStructure();
    MVD5(DisplayWindowSetMapExtent)
    (float(leadingNumber(Lat1)),
     float(leadingNumber(Lon1)),
     float(leadingNumber(Lat2)),
     float(leadingNumber(Lon2)),
     f.legendLayout().LegendWidth);
    f.MapBox()->update();
    return RunStep::Done;
}

RunStep notHere(FormSub &) {
    ShowMessage(QApplication::applicationName(), GetText(kTextNotHere), MessageIcon::None);
    return RunStep::Done;
}

RunStep notImplemented(FormSub &) {
    NotImplemented();
    return RunStep::Done;
}

// --- Bitmaps, texts and tables -------------------------------------------

RunStep openBitmap(FormSub &f, bool retrieve) {
    captionAndType(f, retrieve, QStringLiteral("BITMAP"), BmpName, QStringLiteral("Bitmap"));
    f.InitWindowStructure();
    f.files().BitmapLoad(-1, -1, retrieve ? WindowFiles::Paint::Into : WindowFiles::Paint::Open);
    if (!retrieve && !f.commandList().Replaying) f.zoomState().PreviousZoom = {BmpX1, BmpY1, BmpX2, BmpY2};
    return RunStep::Done;
}

RunStep openText(FormSub &f, bool retrieve) {
    captionAndType(f, retrieve, QStringLiteral("TEXT"), TxtName, QStringLiteral("Text"));
    f.files().TextLoad(f.MapBox(), TxtName);
    return RunStep::Done;
}

RunStep openTable(FormSub &f) {
    f.SetWindowCaption(QStringLiteral("TABLE"), DatName);
    f.setSubWinType(QStringLiteral("Data"));
    f.files().GridLoad();
    return RunStep::Done;
}

RunStep batchEdit(FormSub &f) {
    f.SetWindowCaption(QStringLiteral("BATCH"), BatName);
    f.files().TextLoad(f.MapBox(), BatName);
    f.setSubWinType(QStringLiteral("Text"));
    return RunStep::Done;
}

// A save refused (the window shows no picture, or no text) is not kept in
// the list. A replay does not save again: a redraw after a resize would
// overwrite the file with a picture of another size.
RunStep saveBitmap(FormSub &f) {
    if (f.MapBox()->isHidden()) {
        ErrorMessage(GetText(kTextNotABitmap));
        return RunStep::Stop;
    }
    if (!f.commandList().Replaying) f.files().BitmapSave();
    f.SetWindowCaption(QStringLiteral("BITMAP"), BmpName);
    return RunStep::Done;
}

RunStep saveText(FormSub &f) {
    if (f.TextBox()->isHidden()) {
        ErrorMessage(GetText(kTextNotText));
        return RunStep::Stop;
    }
    if (!f.commandList().Replaying) f.files().TextSave();
    f.SetWindowCaption(QStringLiteral("TEXT"), TxtName);
    return RunStep::Done;
}

// With a position among the coordinates the whole picture is painted
// there; without one the placement tool waits for a click (under the
// placement prompt that text shares).
RunStep drawBitmap(FormSub &f) {
    f.files().BitmapSize();
    if (ParseStringCount(DrawCoords, QString()) >= 2) {
        const qint16 x = wholeNumber16(GetToken(DrawCoords, QString(), 1));
        const qint16 y = wholeNumber16(GetToken(DrawCoords, QString(), 2));
        BmpX1 = BmpY1 = BmpX2 = BmpY2 = 0;
        f.files().BitmapLoad(x, y);
    } else {
        f.mouse().SetMouseTool(kPromptText, kToolPlaceBitmap, true);
    }
    return RunStep::Done;
}

RunStep projectInit(FormSub &f) {
    f.InitWindow();
    f.commandList().ListFunctions.clear();
    f.legends().LegendAreaInit();
    f.setSubWinType(QStringLiteral("New"));
    LegDataMin.clear();
    LegDataMax.clear();
    return RunStep::Done;
}

// --- Edit ---------------------------------------------------------------------

RunStep editUndo(FormSub &f) {
    f.executor().KeepSnapshotForRedraw();
    if (f.commandList().ListFunctions.isEmpty()) {
        ErrorMessage(GetText(kTextNothingToUndo));
        return RunStep::Done;
    }
    f.commandList().ListFunctions.removeLast();
    f.executor().RedrawWindow();
    return RunStep::Done;
}

RunStep editCut(FormSub &f) {
    if (f.MapBox()->isVisible()) {
        f.mouse().SetMouseTool(kPromptBoxStart, kToolCut, true);
    } else if (textWindow(f)) {
        f.TextBox()->cut();
    }
    return RunStep::Done;
}

RunStep editCopy(FormSub &f) {
    if (f.MapBox()->isVisible()) {
        f.mouse().SetMouseTool(kPromptBoxDrag, kToolCopy, true);
    } else if (textWindow(f)) {
        f.TextBox()->copy();
    }
    return RunStep::Done;
}

RunStep editPaste(FormSub &f) {
    if (f.MapBox()->isVisible()) {
        qint16 width = 0;
        qint16 height = 0;
        MVD5(GetClipboardSize)(f.MapBox()->Canvas(), &width, &height);
        const QImage clip = QApplication::clipboard()->image();
        f.drawing().picClip =
            clip.isNull() ? QImage()
                          : clip.copy(0, 0, width > 0 ? width : clip.width(), height > 0 ? height : clip.height());
        f.drawing().boxClip = QRect(0, 0, f.drawing().picClip.width(), f.drawing().picClip.height());
        f.drawing().boxClipVisible = true;
        // The placement rectangle, dotted, on the screen overlay.
        QPainter painter(&f.MapBox()->Screen());
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(f.drawing().boxClip.adjusted(0, 0, -1, -1));
        painter.end();
        f.MapBox()->update();
        f.mouse().SetMouseTool(kPromptBoxStart, kToolPaste, true);
    } else if (textWindow(f)) {
        f.TextBox()->paste();
    }
    return RunStep::Done;
}

RunStep editDelete(FormSub &f) {
    if (f.MapBox()->isVisible()) {
        f.mouse().SetMouseTool(kPromptBoxDrag, kToolCut, true);
    } else if (textWindow(f)) {
        QTextCursor cursor = f.TextBox()->textCursor();
        if (cursor.hasSelection())
            cursor.removeSelectedText();
        else if (!cursor.atEnd())
            cursor.deleteChar();
        f.TextBox()->setTextCursor(cursor);
    }
    return RunStep::Done;
}

// --- View ---------------------------------------------------------------------

RunStep viewTool(FormSub &f, qint16 prompt, qint16 mode, const QCursor &cursor) {
    if (prompt > 0) SetNotify(GetText(prompt));
    f.MapBox()->setCursor(cursor);
    f.drawing().MouseMode = mode;
    return RunStep::Done;
}

RunStep viewZoomFeature(FormSub &f) {
    f.mouse().SetMouseTool(kPromptZoomFeature, kToolZoomFeature, false);
    return RunStep::Done;
}

RunStep viewZoomImage(FormSub &f) {
    f.zoom().ZoomImageFull();
    return RunStep::Done;
}

RunStep viewZoomPrevious(FormSub &f) {
    f.zoom().ZoomToPrevious();
    return RunStep::Done;
}

RunStep viewZoomLatLong(FormSub &f) {
    f.zoom().ZoomLatLong(
        float(leadingNumber(Lat1)), float(leadingNumber(Lon1)), float(leadingNumber(Lat2)), float(leadingNumber(Lon2)));
    return RunStep::Done;
}

RunStep viewPan(FormSub &f, const char *direction) {
    f.zoom().PanImage(QString::fromLatin1(direction));
    return RunStep::Done;
}

RunStep viewRedraw(FormSub &f) {
    f.executor().KeepSnapshotForRedraw();
    f.executor().RedrawWindow();
    return RunStep::Done;
}

// --- Drawing annotations ----------------------------------------------------

// The number of coordinate items (commas, blanks, TABs and "=" separate them).
int coordinateItems() { return ParseStringCount(DrawCoords, QString()); }

// Enough coordinates: the drawing is done; otherwise the mouse tool that
// collects them is set.
RunStep drawOrTool(FormSub &f, int needed, const std::function<void()> &draw, qint16 prompt, qint16 mode) {
    if (coordinateItems() >= needed)
        draw();
    else
        f.mouse().SetMouseTool(prompt, mode, true);
    return RunStep::Done;
}

RunStep drawPoint(FormSub &f) {
    if (!DrawCoords.isEmpty())
        f.annotations().DrawPoints(f.executor().RunningCall().parameters);
    else if (f.drawing().MouseMode == 0)
        f.mouse().SetMouseTool(kPromptPoints, kToolPoints, true);
    else
        SetNotify(GetText(kPromptPoints));  // another tool stays active
    return RunStep::Done;
}

RunStep drawText(FormSub &f) {
    f.annotations().SetDrawFont(*f.MapBox(), TextFont, TextColor);
    roundToInteger16(f.MapBox()->TextWidth(TextString), f.drawing().PlaceWidth);
    roundToInteger16(f.MapBox()->TextHeight(TextString), f.drawing().PlaceHeight);
    return drawOrTool(
        f, 2, [&f] { f.annotations().DrawText(DrawCoords); }, kPromptText, kToolText);
}

// The values of DatField from the table DatName at the features of MapName,
// or else the feature names of MapName, in TextFont and TextColor.
RunStep drawLabels(FormSub &f) {
    f.annotations().SetDrawFont(*f.MapBox(), TextFont, TextColor);
    const auto restore = qScopeGuard([&f] { f.annotations().RestoreDrawFont(); });
    if (!DatField.isEmpty() && !DatName.isEmpty()) {
        QImage &picture = f.MapBox()->Picture();
        QPainter painter(&picture);
        painter.setFont(f.MapBox()->font());
        painter.setPen(f.MapBox()->pen().ForeColor);
        GraphLabelRow(
            MapName, painter, DatName, DatField, [](const QString &map, const QString &feature, double &x, double &y) {
                qint16 cx = 0;
                qint16 cy = 0;
                if (MVD5(GetFileFeatureCenter)(
                        LibraryBytes(map).constData(), LibraryBytes(feature).constData(), &cx, &cy) == 0)
                    return false;
                x = cx;
                y = cy;
                return true;
            });
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto busy = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        if (f.DisplayId() > 0) MVD5(DisplayWindowSelect)(f.DisplayId());
        const QByteArray font = LibraryBytes(f.MapBox()->font().toString());
        MVD5(DisplayWindowMapTags)
        (&f.MapBox()->Canvas()->picture,
         LibraryBytes(MapName).constData(),
         1,
         0,
         font.constData(),
         ColorNumber(f.MapBox()->pen().ForeColor));
    }
    f.MapBox()->update();
    return RunStep::Done;
}

// --- Legends and colour bars ---------------------------------------------------

// The Draw Legend commands: the classes by legend type `type` (or, for "0",
// from the data map's own colours), then the legend at the coordinates; with
// fewer than four the legend box is dragged.
RunStep drawLegend(FormSub &f, const char *type, bool classify) {
    LegType = QString::fromLatin1(type);
    f.legendLayout().ClassifyFromLegend = classify;
    if (coordinateItems() > 3) {
        f.dataMap().DataShow();
        f.legends().DrawUserLegend(DrawCoords);
    } else {
        f.mouse().SetMouseTool(kPromptBoxStart, kToolLegend, false);
    }
    return RunStep::Done;
}

RunStep drawColourBar(FormSub &f) {
    return drawOrTool(
        f, 4, [&f] { f.legends().DrawColorbar(DrawCoords); }, kPromptBoxStart, kToolColourBar);
}

// --- Map digitizing, batch, options -----------------------------------------

RunStep drawMapTool(FormSub &f, qint16 prompt, qint16 mode) {
    // A replay of the list draws; it arms no digitizing tool, or the next
    // double click would write the map file again.
    if (f.commandList().Replaying) return RunStep::Done;
    f.mouse().SetMouseTool(prompt, mode, true);
    f.drawing().PendingMapCommand = f.executor().RunningCall().name();
    return RunStep::Done;
}

RunStep batchPlay(FormSub &f) {
    // A recording going on is kept: the main window's runner plays the file
    // on a stack of its own and goes on recording afterwards.
    if (BatchMode != kBatchRecording) BatchMode = kBatchPlaying;
    if (f.host() != nullptr) f.host()->BatchRun(BatName);
    return RunStep::Done;
}

RunStep defineWindowSize(FormSub &f) {
    if (f.DisplayId() > 0)
        f.setDisplayId(WindowInit(
            *f.MapBox(), 0, Preferences.SubWinX1, Preferences.SubWinY1, Preferences.SubWinX2, Preferences.SubWinY2));
    return RunStep::Done;
}

// --- Graph and film windows ---------------------------------------------------

constexpr qint16 kCaptionGraph = 7403;
constexpr qint16 kCaptionHistogram = 7413;
constexpr qint16 kCaptionImageSeries = 7414;

RunStep graphWindow(FormSub &f, qint16 caption) {
    f.graph().InitGraphWindow();
    f.SetWindowCaption(GetText(caption), QString());
    return RunStep::Done;
}

RunStep graphImageSeries(FormSub &f) {
    graphWindow(f, kCaptionImageSeries);
    f.graph().GraphImageInit();
    return RunStep::Done;
}

RunStep graphMapData(FormSub &f) {
    graphWindow(f, kCaptionGraph);
    f.graph().GraphDataInit(StatsFile);
    return RunStep::Done;
}

RunStep graphHistogram(FormSub &f) {
    graphWindow(f, kCaptionHistogram);
    f.graph().GraphHistogram(ImgName, DifName);
    return RunStep::Done;
}

RunStep openFilm(FormSub &f) {
    captionAndType(f, false, QStringLiteral("FILM"), FilmName, QStringLiteral("Film"));
    f.film().FilmStart();
    return RunStep::Done;
}

}  // namespace

namespace window_commands {

// Project Init
RunStep projectInit(FormSub &f) { return ::projectInit(f); }

// File Open Image
RunStep fileOpenImage(FormSub &f) { return openImage(f, false); }

// File Retrieve Image
RunStep fileRetrieveImage(FormSub &f) { return openImage(f, true); }

// File Open Map
RunStep fileOpenMap(FormSub &f) { return openMap(f, false); }

// File Retrieve Map
RunStep fileRetrieveMap(FormSub &f) { return openMap(f, true); }

// File Open Idrisi Vector
RunStep fileOpenIdrisiVector(FormSub &f) { return openVector(f, false); }

// File Retrieve Idrisi Vector
RunStep fileRetrieveIdrisiVector(FormSub &f) { return openVector(f, true); }

// File Open ArcInfo Gen
RunStep fileOpenArcInfoGen(FormSub &f) { return openGen(f, false); }

// File Retrieve ArcInfo Gen
RunStep fileRetrieveArcInfoGen(FormSub &f) { return openGen(f, true); }

// File Open ArcView Shape
RunStep fileOpenArcViewShape(FormSub &f) { return openShape(f, false); }

// File Retrieve ArcView Shape
RunStep fileRetrieveArcViewShape(FormSub &f) { return openShape(f, true); }

// File Open Idrisi Image
RunStep fileOpenIdrisiImage(FormSub &f) { return openIdrisi(f, false); }

// File Retrieve Idrisi Image
RunStep fileRetrieveIdrisiImage(FormSub &f) { return openIdrisi(f, true); }

// File Open Erdas Image
RunStep fileOpenErdasImage(FormSub &f) { return ::openErdas(f); }

// File Retrieve Erdas Image
RunStep fileRetrieveErdasImage(FormSub &f) { return ::openErdas(f); }

// File New Bitmap
RunStep fileNewBitmap(FormSub &f) { return ::newBitmap(f); }

// File New Text
RunStep fileNewText(FormSub &f) { return ::newText(f); }

// File New Map
RunStep fileNewMap(FormSub &f) { return ::newMap(f); }

// File New Project
RunStep fileNewProject(FormSub &f) { return ::notHere(f); }

// File Save Project
RunStep fileSaveProject(FormSub &f) { return ::notHere(f); }

// File Close
RunStep fileClose(FormSub &f) { return ::notImplemented(f); }

// File Print
RunStep filePrint(FormSub &f) { return ::notImplemented(f); }

// File Exit
RunStep fileExit(FormSub &f) { return ::notImplemented(f); }

// File Open Data
RunStep fileOpenData(FormSub &f) { return ::notImplemented(f); }

// View Cursor
RunStep viewCursor(FormSub &f) { return ::notImplemented(f); }

// View Coordinates
RunStep viewCoordinates(FormSub &f) { return ::notImplemented(f); }

// Edit Undo
RunStep editUndo(FormSub &f) { return ::editUndo(f); }

// Edit Cut
RunStep editCut(FormSub &f) { return ::editCut(f); }

// Edit Copy
RunStep editCopy(FormSub &f) { return ::editCopy(f); }

// Edit Paste
RunStep editPaste(FormSub &f) { return ::editPaste(f); }

// Edit Delete
RunStep editDelete(FormSub &f) { return ::editDelete(f); }

// View Zoom In
RunStep viewZoomIn(FormSub &f) { return viewTool(f, kPromptBoxStart, kToolZoomBox, ZoomInCursor()); }

// View Zoom Out
RunStep viewZoomOut(FormSub &f) { return viewTool(f, 0, kToolZoomOut, ZoomOutCursor()); }

// View Pan Dynamic
RunStep viewPanDynamic(FormSub &f) { return viewTool(f, 0, kToolPan, PanCursor()); }

// View Zoom Feature
RunStep viewZoomFeature(FormSub &f) { return ::viewZoomFeature(f); }

// View Redraw
RunStep viewRedraw(FormSub &f) { return ::viewRedraw(f); }

// Draw Point
RunStep drawPoint(FormSub &f) { return ::drawPoint(f); }

// Draw Line
RunStep drawLine(FormSub &f) {
    return drawOrTool(
        f,
        4,
        [&f] { f.annotations().DrawLine(DrawCoords, f.executor().RunningCall().parameters); },
        kPromptLineWindow,
        kToolLine);
}

// Draw Region
RunStep drawRegion(FormSub &f) {
    return drawOrTool(
        f,
        4,
        [&f] { f.annotations().DrawRegion(DrawCoords, f.executor().RunningCall().parameters); },
        kPromptRegion,
        kToolRegion);
}

// Draw Box
RunStep drawBox(FormSub &f) {
    return drawOrTool(
        f, 4, [&f] { f.annotations().DrawBox(DrawCoords); }, kPromptBoxStart, kToolBox);
}

// Draw Text
RunStep drawText(FormSub &f) { return ::drawText(f); }

// Draw Fill
RunStep drawFill(FormSub &f) {
    return drawOrTool(
        f, 2, [&f] { f.annotations().DrawFill(DrawCoords); }, kPromptFill, kToolFill);
}

// Draw Labels
RunStep drawLabels(FormSub &f) { return ::drawLabels(f); }

// Draw Map Point
RunStep drawMapPoint(FormSub &f) { return drawMapTool(f, kPromptPoints, kToolPoints); }

// Draw Map Line
RunStep drawMapLine(FormSub &f) { return drawMapTool(f, kPromptLineWindow, kToolLine); }

// Draw Map Region
RunStep drawMapRegion(FormSub &f) { return drawMapTool(f, kPromptRegion, kToolRegion); }

// Batch Play
RunStep batchPlay(FormSub &f) { return ::batchPlay(f); }

// Options Define Window Size
RunStep optionsDefineWindowSize(FormSub &f) { return ::defineWindowSize(f); }

// File Open Text
RunStep fileOpenText(FormSub &f) { return openText(f, false); }

// File Retrieve Text
RunStep fileRetrieveText(FormSub &f) { return openText(f, true); }

// File Save Text
RunStep fileSaveText(FormSub &f) { return ::saveText(f); }

// File Open Table
RunStep fileOpenTable(FormSub &f) { return ::openTable(f); }

// File Open Bitmap
RunStep fileOpenBitmap(FormSub &f) { return openBitmap(f, false); }

// File Retrieve Bitmap
RunStep fileRetrieveBitmap(FormSub &f) { return openBitmap(f, true); }

// File Save Bitmap
RunStep fileSaveBitmap(FormSub &f) { return ::saveBitmap(f); }

// Draw Bitmap
RunStep drawBitmap(FormSub &f) { return ::drawBitmap(f); }

// Batch Edit
RunStep batchEdit(FormSub &f) { return ::batchEdit(f); }

// View Zoom Image
RunStep viewZoomImage(FormSub &f) { return ::viewZoomImage(f); }

// View Zoom Lat/Long
RunStep viewZoomLatLong(FormSub &f) { return ::viewZoomLatLong(f); }

// View Zoom Previous
RunStep viewZoomPrevious(FormSub &f) { return ::viewZoomPrevious(f); }

// View Pan Up
RunStep viewPanUp(FormSub &f) { return viewPan(f, "UP"); }

// View Pan Down
RunStep viewPanDown(FormSub &f) { return viewPan(f, "DOWN"); }

// View Pan Left
RunStep viewPanLeft(FormSub &f) { return viewPan(f, "LEFT"); }

// View Pan Right
RunStep viewPanRight(FormSub &f) { return viewPan(f, "RIGHT"); }

// View Graph Image Series
RunStep viewGraphImageSeries(FormSub &f) { return ::graphImageSeries(f); }

// View Graph Map Data
RunStep viewGraphMapData(FormSub &f) { return ::graphMapData(f); }

// View Graph Data Row
RunStep viewGraphDataRow(FormSub &f) { return graphWindow(f, kCaptionGraph); }

// View Graph Data Column
RunStep viewGraphDataColumn(FormSub &f) { return graphWindow(f, kCaptionGraph); }

// View Graph Histogram
RunStep viewGraphHistogram(FormSub &f) { return ::graphHistogram(f); }

// File Open Film
RunStep fileOpenFilm(FormSub &f) { return ::openFilm(f); }

// Draw Legend From Existing File
RunStep drawLegendFromExistingFile(FormSub &f) { return drawLegend(f, "0", false); }

// Draw Legend Equal Intervals
RunStep drawLegendEqualIntervals(FormSub &f) { return drawLegend(f, "1", true); }

// Draw Legend Unique Values
RunStep drawLegendUniqueValues(FormSub &f) { return drawLegend(f, "2", true); }

// Draw Legend Percentiles
RunStep drawLegendPercentiles(FormSub &f) { return drawLegend(f, "3", true); }

// Draw Legend Quartiles
RunStep drawLegendQuartiles(FormSub &f) { return drawLegend(f, "4", true); }

// Draw Legend Logarithmic
RunStep drawLegendLogarithmic(FormSub &f) { return drawLegend(f, "5", true); }

// Draw Colorbar
RunStep drawColorbar(FormSub &f) { return ::drawColourBar(f); }

}  // namespace window_commands
