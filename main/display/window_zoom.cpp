// Zoom and pan of a child window: the load commands of its list get a new
// image window and the list is replayed; with the preference
// DistributeViewAction "Y" the zoom spreads to every other image window of
// the same projection, height and width.
#include "display/window_zoom.h"

#include "display/command_list.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/window_executor.h"
#include "display/window_loads.h"
#include "display/zoom_distribute.h"
#include "display/zoom_window.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/shown_name.h"

#include "commands/current_command.h"
#include "commands/option_sets.h"
#include "commands/split_params.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QStringList>

#include <algorithm>
#include <exception>

namespace {

// Each kText constant is a text number passed to GetText for the message shown to the user.
constexpr qint16 kTextPanOnlyImages = 8662;
constexpr qint16 kTextSpecifiedFeature = 8667;
constexpr qint16 kTextTooClose = 8669;
constexpr qint16 kTextCannotZoomOut = 8670;

QString text(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Image, IDRISI and ERDAS child windows share ImgX1..ImgY2, bitmap windows use BmpX1..BmpY2, and
// any other type has no zoom window here.
bool isImageType(const QString &type) {
    return type == QLatin1String("Erdas") || type == QLatin1String("Image") || type == QLatin1String("Idrisi");
}

// ZoomRedraw assigns ImgX1..ImgY2 as text, so each corner is turned into a 16-bit number with
// wholeNumber16 before use.
ZoomWindow16 imageWindowVariables() {
    return {wholeNumber16(ImgX1), wholeNumber16(ImgY1), wholeNumber16(ImgX2), wholeNumber16(ImgY2)};
}

// The window a type of child window shows now, from the parameter variables.
ZoomWindow16 currentWindow(const QString &type) {
    // A map or any other type gives 0, 0, 0, 0, the whole image.
    if (isImageType(type)) return imageWindowVariables();
    if (type == QLatin1String("Bitmap")) return {BmpX1, BmpY1, BmpX2, BmpY2};
    return {0, 0, 0, 0};
}

QString joined(const QStringList &values) { return values.join(QLatin1Char(',')); }

// Spreads the parameters of the window's first item into the parameter
// variables; the current command stays. Its call; none for an empty list.
CommandCall spreadFirstItem(const QStringList &list) {
    if (list.isEmpty()) return {};
    QString name, parameters;
    SplitCommandListItem(list.first(), name, parameters);
    const CommandCall call = CommandCallOf(name, parameters);
    GetOptionsParameters(call);
    return call;
}

// A window past the 16-bit range is reported under the routine and changes
// nothing.
std::optional<ZoomWindow16> checked(const ZoomWindowNumbers &window, const char *routine) {
    // One corner out of the 16-bit range after rounding refuses the whole window. The message
    // names the calling routine.
    std::optional<ZoomWindow16> result = ZoomWindowFromNumbers(window);
    if (!result) ErrorMessage(numberErrorText(NumberError::Overflow), QString::fromLatin1(routine));
    return result;
}

}  // namespace

void WindowZoom::ZoomRedraw(qint16 X1, qint16 Y1, qint16 X2, qint16 Y2, bool withDistrib) {
    // The wait cursor is set once and restored on each way out: the empty-list return, the
    // exception handler and the normal end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        QString noted;
        {
            // An empty list has no load command to rewrite and nothing to spread or redraw.
            if (executor_.list().ListFunctions.isEmpty()) {
                QApplication::restoreOverrideCursor();
                return;
            }
            const QString x1 = QString::number(X1), y1 = QString::number(Y1);
            const QString x2 = QString::number(X2), y2 = QString::number(Y2);
            // Items are taken by reference, so each load command is rewritten in place in the list
            // that the replay reads.
            for (QString &item : executor_.list().ListFunctions) {
                QString name, itemParameters;
                SplitCommandListItem(item, name, itemParameters);
                const CommandCall call = CommandCallOf(name, itemParameters);
                GetOptionsParameters(call);
                const WindowLoad load = WindowLoadOf(call);
                QString rebuilt;
                if (load == WindowLoad::Image) {
                    // PreviousZoom is overwritten for every image or bitmap load, so after the
                    // loop it holds the window that the last such load had.
                    state_.PreviousZoom = imageWindowVariables();
                    ImgX1 = x1;
                    ImgY1 = y1;
                    ImgX2 = x2;
                    ImgY2 = y2;
                    // The new parameter text of the load is built from its call and the four
                    // corner strings.
                    rebuilt = ImageLoadWithWindow(call, {x1, y1, x2, y2});
                } else if (load == WindowLoad::Bitmap) {
                    state_.PreviousZoom = {BmpX1, BmpY1, BmpX2, BmpY2};
                    BmpX1 = X1;
                    BmpY1 = Y1;
                    BmpX2 = X2;
                    BmpY2 = Y2;
                    // A bitmap load is rebuilt from the bitmap variables spread from its call. It
                    // gets the new corners and keeps its geographic corners, written with
                    // singleToText.
                    rebuilt = joined({BmpName,
                                      x1,
                                      y1,
                                      x2,
                                      y2,
                                      singleToText(BmpGeoX1),
                                      singleToText(BmpGeoY1),
                                      singleToText(BmpGeoX2),
                                      singleToText(BmpGeoY2)});
                } else {
                    // Items that load nothing zoomable stay as they are and leave `noted`
                    // unchanged.
                    continue;
                }
                item = name + QLatin1Char('\t') + rebuilt;
                // The first comma field of the last rewritten load is the file whose geometry
                // distribute compares.
                noted = rebuilt.section(QLatin1Char(','), 0, 0);
            }
        }
        // Without `withDistrib` nothing is redrawn here. distribute redraws this window, and it
        // redraws a peer itself after calling this with false.
        if (withDistrib) distribute(noted);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        ErrorMessage(text(e), QStringLiteral("FormSub.ZoomRedraw"));
        return;
    }
    QApplication::restoreOverrideCursor();
}

void WindowZoom::ZoomImageFull() { ZoomRedraw(0, 0, 0, 0, true); }

void WindowZoom::ZoomToPrevious() {
    try {
        // The current window is read before ZoomRedraw rewrites the variables and is stored after
        // it, because ZoomRedraw sets PreviousZoom from each load. Two calls in a row therefore
        // switch back and forth between the two windows.
        const ZoomWindow16 current = currentWindow(identity_.SubWinType);
        const ZoomWindow16 previous = state_.PreviousZoom;
        ZoomRedraw(previous[0], previous[1], previous[2], previous[3], true);
        state_.PreviousZoom = current;
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.ZoomToPrevious"));
    }
}

void WindowZoom::PanImage(const QString &direction) {
    const char *routine = "FormSub.PanImage";
    try {
        if (executor_.list().ListFunctions.isEmpty() ||
            executor_.list().ListFunctions.first().indexOf(QLatin1String("Image")) < 3) {
            ErrorMessage(GetText(kTextPanOnlyImages), QString::fromLatin1(routine));
            return;
        }
        // Spreading the first item puts its window into ImgX1..ImgY2, so the pan starts from what
        // the list shows.
        spreadFirstItem(executor_.list().ListFunctions);
        const ZoomWindow16 before = imageWindowVariables();
        // An unknown direction gives nothing and the call ends without a message. For example,
        // 100, 100, 300, 200 panned LEFT has a width of 200 and becomes -50, 100, 150, 200.
        const std::optional<ZoomWindowNumbers> moved = PanWindow(before, direction);
        if (!moved) return;
        const std::optional<ZoomWindow16> window = checked(*moved, routine);
        if (!window) return;
        ZoomRedraw((*window)[0], (*window)[1], (*window)[2], (*window)[3], true);
        // ZoomRedraw set PreviousZoom from the load items. For image types it is set to the window
        // before the pan.
        if (isImageType(identity_.SubWinType)) state_.PreviousZoom = before;
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QString::fromLatin1(routine));
    }
}

void WindowZoom::ZoomIn(qint16 x1, qint16 y1, qint16 x2, qint16 y2) {
    try {
        // A bitmap window takes no zoom box. A map window has no image coordinates and is only
        // redrawn whole.
        if (identity_.SubWinType == QLatin1String("Bitmap")) return;
        if (identity_.SubWinType == QLatin1String("Map")) {
            ZoomRedraw(0, 0, 0, 0, true);
            return;
        }
        // This window's engine window is selected first, so GetImageCoords maps the picture pixels
        // onto this window's image.
        if (identity_.DisplayId > 0) MVD5(DisplayWindowSelect)(identity_.DisplayId);
        qint16 c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        MVD5(GetImageCoords)(x1, y1, &c1, &r1);
        MVD5(GetImageCoords)(x2, y2, &c2, &r2);
        ZoomRedraw(c1, r1, c2, r2, true);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.ZoomIn"));
    }
}

void WindowZoom::zoomAtClick(qint16 x, qint16 y, ClickZoom kind) {
    // The routine reported with errors follows the kind of click.
    const char *routine = kind == ClickZoom::Recentre ? "FormSub.ZoomPan" : "FormSub.ZoomOutPos";
    try {
        // The first item's parameters are spread before the click is mapped, so the image or
        // bitmap variables hold the list's window.
        const CommandCall first = spreadFirstItem(executor_.list().ListFunctions);
        if (identity_.DisplayId > 0) MVD5(DisplayWindowSelect)(identity_.DisplayId);
        qint16 c = 0, r = 0;
        const qint16 on = MVD5(GetImageCoords)(x, y, &c, &r);
        // Recentring needs a click on the image, where GetImageCoords returns 1. A zoom out goes
        // on with whatever column and row the call gave.
        if (kind == ClickZoom::Recentre && on != 1) {
            ErrorMessage(QString(), QString::fromLatin1(routine));
            return;
        }
        ZoomWindow16 window{};
        // A bitmap zooms at a click where "File Open Bitmap" loaded it, with
        // its geographic corners; "File Retrieve Bitmap" gives it none.
        const bool bitmap = first.record != nullptr && first.record->fields == &option_sets::fileOpenBitmap;
        // The image load is tested first, so only a first item that is neither an image load nor a
        // "File Open Bitmap" load refuses the zoom.
        if (WindowLoadOf(first) == WindowLoad::Image) {
            window = imageWindowVariables();
        } else if (bitmap) {
            window = {BmpX1, BmpY1, BmpX2, BmpY2};
        } else {
            ErrorMessage(GetText(kTextCannotZoomOut));
            return;
        }
        // For example, with an image window of 0, 0, 100, 80, a zoom out at column 30, row 20
        // gives -70, -60, 130, 100. Moved in, this becomes 0, 0, 200, 160.
        const ZoomWindowNumbers wanted =
            kind == ClickZoom::Recentre ? RecentreWindow(window, c, r) : ZoomOutWindow(window, c, r, bitmap);
        const std::optional<ZoomWindow16> next = checked(wanted, routine);
        if (!next) return;
        // PreviousZoom changes only once the new window fits the 16-bit range.
        state_.PreviousZoom = window;
        ZoomRedraw((*next)[0], (*next)[1], (*next)[2], (*next)[3], true);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QString::fromLatin1(routine));
    }
}

void WindowZoom::ZoomPan(qint16 x, qint16 y) { zoomAtClick(x, y, ClickZoom::Recentre); }

void WindowZoom::ZoomOutPos(qint16 x, qint16 y) { zoomAtClick(x, y, ClickZoom::ZoomOut); }

void WindowZoom::ZoomLatLong(float lat1, float lon1, float lat2, float lon2) {
    try {
        // A map window has nothing to zoom: it is redrawn, as a zoom box
        // redraws it.
        if (identity_.SubWinType == QLatin1String("Map")) {
            ZoomRedraw(0, 0, 0, 0, true);
            return;
        }
        if (identity_.DisplayId > 0) MVD5(DisplayWindowSelect)(identity_.DisplayId);
        // A corner without a column and row is reported once and changes
        // nothing: going on with the other corner would only add boxes.
        qint16 c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        // The || stops at the first corner that fails, so DisplayError runs once.
        if (MVD5(GetLatLongImage)(lat1, lon1, &c1, &r1) == 0 || MVD5(GetLatLongImage)(lat2, lon2, &c2, &r2) == 0) {
            DisplayError();
            return;
        }
        // Corners given in any order become top-left and bottom-right: columns 50 and 20 become 20
        // and 50.
        if (c1 > c2) std::swap(c1, c2);
        if (r1 > r2) std::swap(r1, r2);
        // A window with no width or no height after ordering is refused.
        if (c1 == c2 || r1 == r2) {
            ErrorMessage(GetText(kTextTooClose));
            return;
        }
        // The shown window is kept from the variables before ZoomRedraw rewrites them.
        state_.PreviousZoom = currentWindow(identity_.SubWinType);
        ZoomRedraw(c1, r1, c2, r2, true);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.ZoomLatLong"));
    }
}

void WindowZoom::ZoomToFeature(const QString &features) {
    try {
        // Only the first name of the comma list is looked up.
        const QString name = features.section(QLatin1Char(','), 0, 0);
        if (identity_.DisplayId > 0) MVD5(DisplayWindowSelect)(identity_.DisplayId);
        float lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
        // A found extent goes through ZoomLatLong like typed coordinates, so the map redraw, the
        // corner ordering and the too-close check apply to it too.
        if (MVD5(GetLatLongFeature)(LibraryBytes(name).constData(), &lat1, &lon1, &lat2, &lon2) == 0) {
            ErrorMessage(GetText(kTextSpecifiedFeature) + ShownName(name));
            return;
        }
        ZoomLatLong(lat1, lon1, lat2, lon2);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.ZoomToFeature"));
    }
}

void WindowZoom::distribute(const QString &file) {
    // WindowCurrent is put back when distribute returns or throws, whatever the peers' redraws
    // selected.
    const QScopedValueRollback<qint16> current(WindowCurrent);
    const QPointer<QWidget> self(&window_);
    // Without a peers function there are no windows, and only the own redraw at the end happens.
    const QList<Peer> windows = peers_ ? peers_() : QList<Peer>();
    if (Preferences.DistributeViewAction == QLatin1String("Y") && windows.size() > 1) {
        if (const std::optional<ImageGeometry> own = ReadImageGeometry(file)) {
            // The corners are read once, after this window's ZoomRedraw, so every peer gets the
            // same window even though each peer's ZoomRedraw rewrites ImgX1..ImgY2.
            const qint16 x1 = wholeNumber16(ImgX1), y1 = wholeNumber16(ImgY1);
            const qint16 x2 = wholeNumber16(ImgX2), y2 = wholeNumber16(ImgY2);
            for (const Peer &peer : windows) {
                // Cheap checks come before the header read: windows that are gone, this window,
                // and types that take no spread zoom.
                if (peer.window.isNull() || peer.window == self || !ZoomSpreadsTo(peer.zoom->identity_.SubWinType))
                    continue;
                const std::optional<ImageGeometry> other =
                    ReadImageGeometry(peer.zoom->executor_.getWindowSubFilename());
                // The guard is checked again just before the redraw. A peer whose header does not
                // load, or whose projection, height or width differs, is passed over.
                if (!other || *other != *own || peer.window.isNull()) continue;
                // false keeps the peer from spreading further, so the spread does not recurse. The
                // peer is then redrawn here, while it still exists.
                peer.zoom->ZoomRedraw(x1, y1, x2, y2, false);
                if (!peer.window.isNull()) peer.zoom->executor_.RedrawWindow();
            }
        }
    }
    // This window may have closed while the others redrew.
    if (!self.isNull()) executor_.RedrawWindow();
}
