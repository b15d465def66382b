// The C exports of libmvd5.so (interfaces/mvd5.h). Each one guards its
// body: no exception crosses the boundary; a failure sets the error flag
// with the export's routine label.
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "common/library_state.h"
#include "common/runaway.h"
#include "engine_windows.h"
#include "error_flag.h"
#include "expression.h"
#include "foreign_draw.h"
#include "geo_position.h"
#include "image_draw.h"
#include "lut_convert.h"
#include "map_draw.h"
#include "map_place.h"
#include "mvd5.h"
#include "orb_source.h"

// Gives the symbol C linkage and default visibility, so it stays exported from the shared library
// even when other symbols are hidden by default.
#define MVD5_EXPORT extern "C" __attribute__((visibility("default")))

using namespace mvd5;

namespace {

// A null pointer and "" both become an empty string, so each "not specified" check treats them
// alike.
std::string text_of(const char *text) { return text ? std::string(text) : std::string(); }

// The error flag's routine label is the export name with a "mvd5." prefix, for example
// "mvd5.DisplayWindowDump".
std::string routine_of(const char *name) { return std::string("mvd5.") + name; }

// The display engine's own progress sink, stop request and engine error
// (common/library_state.h): a drawing's stop is not a command's.
engine::LibraryState &display_state() {
    // A function-local static, built on first use. There is one for the whole library, shared by
    // every export that opens a LibraryCall on it.
    static engine::LibraryState state;
    return state;
}

// Runs the body as a call of the display engine; an escaping exception
// becomes the error of `name`.
template <typename Result, typename Body>
Result guarded(const char *name, Result failed, Body body) {
    // Declared before the try block, so the call is still alive while either handler sets the
    // error.
    const engine::LibraryCall call(display_state());
    try {
        // Ordinary failures return normally, usually through fail, which has already set the
        // error. Only exceptions reach the handlers, and then `failed` is returned.
        return body();
    } catch (const std::exception &e) {
        set_error(e.what(), routine_of(name));
    } catch (...) {
        set_error("Unexpected failure", routine_of(name));
    }
    return failed;
}

// A new drawing starts without a stop request.
void start_drawing() {
    const engine::LibraryCall call(display_state());
    // Reading the run-away flag clears it (see DisplayRunAwayCalled), so this drops any stop
    // request left from earlier; the result is thrown away on purpose.
    engine::run_away_called();
}

// Sets the error and returns 0, so a body can end with `return fail(...)`. Exports that return
// int32_t get the same 0 by widening.
int16_t fail(const char *name, const std::string &message) {
    set_error(message, routine_of(name));
    return 0;
}

// A 16-bit number from a whole number, saturated at the ends of the range.
int16_t to_int16(double v) {
    // Written as !(v > INT16_MIN) so that NaN also gives INT16_MIN. For example, -40000 gives
    // -32768, 40000 gives 32767, and 12.9 truncates to 12.
    if (!(v > INT16_MIN)) return INT16_MIN;
    if (v > INT16_MAX) return INT16_MAX;
    return static_cast<int16_t>(v);
}

// The view of the selected window, or null.
const ImageView *selected_view() {
    EngineWindow *w = selected_window();
    // Points into the window's optional view, so the pointer is valid only until that view is
    // reset by DisplayWindowClearScale, DisplayWindowSetMapExtent or DisplayWindowInitBitmap.
    return w && w->view ? &*w->view : nullptr;
}

// The image pixel under picture pixel (x, y) of a view.
void pixel_under(const ImageView &view, int16_t x, int16_t y, double &column, double &row) {
    // x is measured from the view's picture origin and goes to a column from view.x1; y goes the
    // same way to a row from view.y1. Both use the single view scale.
    column = image_index(view.x1, x - view.origin_x, view.scale);
    row = image_index(view.y1, y - view.origin_y, view.scale);
}

// Class of one pixel of an open image; false with `error` on a read failure.
bool class_at(OrbImage &image, int row, int column, uint16_t &value, std::string &error) {
    std::vector<uint16_t> classes;
    // The whole row is decoded even though only one pixel is wanted.
    if (!read_classes(image, row, classes, error)) return false;
    // A column outside 0..WIDTH-1 gives kNoClass instead of indexing past the row; a row outside
    // the image already came back from read_classes as all kNoClass.
    value = column >= 0 && column < image.header.WIDTH ? classes[static_cast<std::size_t>(column)] : kNoClass;
    return true;
}

}  // namespace

// ---- Engine windows ----

MVD5_EXPORT int16_t mvdWindowInit(Mvd5Canvas *window, int16_t mode, int16_t left, int16_t top, int16_t right,
                                  int16_t bottom) {
    // Command exports clear the flag first, so mvdErrorOK afterwards describes only this call. The
    // query exports further down do not clear it.
    clear_error();
    return guarded<int16_t>("mvdWindowInit", 0, [&]() -> int16_t {
        // Mode 0 resets an existing engine window and needs no canvas; mode 1 claims a free window
        // for the given canvas. The error text for a null result follows the same split.
        if (mode != 0 && mode != 1) return fail("mvdWindowInit", "Unknown mode " + std::to_string(mode));
        if (mode == 1 && !window) return fail("mvdWindowInit", "No canvas given");
        EngineWindow *w = init_window(window, mode, left, top, right, bottom);
        if (!w) return fail("mvdWindowInit", mode == 1 ? "No engine window is free" : "No engine window to reset");
        // The id returned here is the one DisplayWindowSelect and DisplayWindowDump take.
        return w->id;
    });
}

MVD5_EXPORT int16_t DisplayWindowSelect(int16_t id) {
    clear_error();
    // On success the same id comes back.
    if (!select_window(id)) return fail("DisplayWindowSelect", "No engine window " + std::to_string(id));
    return id;
}

MVD5_EXPORT int16_t DisplayWindowInitFeatures(void) {
    clear_error();
    // With no window selected, this export and the next two still return 1; they only change the
    // selected window when there is one.
    if (EngineWindow *w = selected_window()) w->features = true;
    return 1;
}

MVD5_EXPORT int16_t DisplayWindowDumpFeatures(void) {
    clear_error();
    if (EngineWindow *w = selected_window()) {
        w->features = false;
        // Emptying the store also empties what GetLatLongFeature, GetFileFeatureCenter and
        // DisplayWindowSelectFeature search.
        w->store.clear();
    }
    return 1;
}

MVD5_EXPORT int16_t DisplayWindowClearScale(void) {
    clear_error();
    if (EngineWindow *w = selected_window()) {
        // With both view and placement gone, map_to_picture and GetImageLatLong have nothing to
        // place through until a new image, extent or bitmap is set.
        w->view.reset();
        w->placement.reset();
    }
    return 1;
}

MVD5_EXPORT int16_t DisplayWindowDump(int16_t id) {
    clear_error();
    if (!dump_window(id)) return fail("DisplayWindowDump", "No engine window " + std::to_string(id));
    return 1;
}

MVD5_EXPORT int16_t DisplayWindowStore(Mvd5Canvas *window, const Mvd5Surface *picture) {
    clear_error();
    return guarded<int16_t>("DisplayWindowStore", 0, [&]() -> int16_t {
        if (!window) return fail("DisplayWindowStore", "No canvas given");
        // A picture passed by the caller takes precedence over the canvas's own picture; the
        // overlay always comes from the canvas's screen.
        QImage target = surface_image(picture ? picture : &window->picture);
        QImage overlay = surface_image(&window->screen);
        if (target.isNull()) return fail("DisplayWindowStore", "The picture has no pixels");
        // Overlay marks are painted onto the picture and then the screen is cleared to
        // transparent, so they are not flattened twice by a later store.
        if (!overlay.isNull()) {
            {
                // The painter lives in its own block, so painting on the target ends before the
                // overlay is cleared and the callback runs.
                QPainter painter(&target);
                painter.drawImage(0, 0, overlay);
            }
            overlay.fill(Qt::transparent);
        }
        // The canvas callback is optional and receives the canvas's own context pointer.
        if (window->changed) window->changed(window->context);
        return 1;
    });
}

// ---- Drawing ----

MVD5_EXPORT int16_t DisplayWindowImage2(const Mvd5Surface *picture, const Mvd5Surface *screen, const char *image,
                                        const char *difference, const char *colour_table, int16_t *y1, int16_t *x1,
                                        int16_t *y2, int16_t *x2, int16_t legend_width) {
    clear_error();
    // Runs before the body, so a stop request left from an earlier drawing does not cut this one
    // short.
    start_drawing();
    const char *name = "DisplayWindowImage2";
    return guarded<int16_t>(name, 0, [&]() -> int16_t {
        // The four corners go both ways: they are read as the requested image window and written
        // back as the window actually drawn, saturated to 16 bits.
        if (!y1 || !x1 || !y2 || !x2) return fail(name, "No image window given");
        EngineWindow *w = selected_window();
        if (!w) return fail(name, "No engine window selected");
        // A surface passed by the caller comes first; otherwise the selected window's canvas
        // picture is used.
        QImage target = surface_image(picture ? picture : (w->canvas ? &w->canvas->picture : nullptr));
        if (target.isNull()) return fail(name, "The picture has no pixels");
        // The overlay is optional: when it is null, draw_image receives a null pointer instead.
        QImage overlay = surface_image(screen ? screen : (w->canvas ? &w->canvas->screen : nullptr));
        ImageRequest request;
        request.image = text_of(image);
        request.difference = text_of(difference);
        request.colour_table = text_of(colour_table);
        request.x1 = *x1;
        request.y1 = *y1;
        request.x2 = *x2;
        request.y2 = *y2;
        request.legend_width = legend_width;
        std::string error;
        if (request.image.empty()) return fail(name, "Image file not specified");
        // Listeners are told on failure as well, before the error is set, and the corners are left
        // unchanged.
        if (!draw_image(*w, target, overlay.isNull() ? nullptr : &overlay, request, error)) {
            notify_changed(*w);
            return fail(name, error);
        }
        *y1 = to_int16(request.y1);
        *x1 = to_int16(request.x1);
        *y2 = to_int16(request.y2);
        *x2 = to_int16(request.x2);
        notify_changed(*w);
        return 1;
    });
}

namespace {

// Draws a foreign image into the canvas's picture through `draw`, with the
// window written back as DisplayWindowImage2 does.
template <typename Draw>
int16_t draw_foreign(const char *name, Mvd5Canvas *canvas, const char *image, int16_t *y1, int16_t *x1, int16_t *y2,
                     int16_t *x2, int16_t legend_width, Draw draw) {
    // The callers clear the error first; this starts a fresh drawing for both foreign formats.
    start_drawing();
    return guarded<int16_t>(name, 0, [&]() -> int16_t {
        if (!y1 || !x1 || !y2 || !x2) return fail(name, "No image window given");
        EngineWindow *w = selected_window();
        if (!w) return fail(name, "No engine window selected");
        // A null canvas falls back to the selected window's canvas.
        if (!canvas) canvas = w->canvas;
        QImage target = surface_image(canvas ? &canvas->picture : nullptr);
        if (target.isNull()) return fail(name, "The picture has no pixels");
        QImage overlay = surface_image(&canvas->screen);
        ImageRequest request;
        request.image = text_of(image);
        request.x1 = *x1;
        request.y1 = *y1;
        request.x2 = *x2;
        request.y2 = *y2;
        request.legend_width = legend_width;
        if (request.image.empty()) return fail(name, "Image file not specified");
        std::string error;
        // `draw` is called with the same arguments as draw_image, so draw_idrisi and the Erdas
        // lambda can both be passed in.
        const bool drawn = draw(*w, target, overlay.isNull() ? nullptr : &overlay, request, error);
        // Listeners are told whether or not drawing succeeded, and before any error is set.
        notify_changed(*w);
        if (!drawn) return fail(name, error);
        *y1 = to_int16(request.y1);
        *x1 = to_int16(request.x1);
        *y2 = to_int16(request.y2);
        *x2 = to_int16(request.x2);
        return 1;
    });
}

}  // namespace

MVD5_EXPORT int16_t DisplayWindowIdrisi(Mvd5Canvas *window, const char *name, int16_t *y1, int16_t *x1, int16_t *y2,
                                        int16_t *x2, int16_t legend_width) {
    clear_error();
    // draw_idrisi is passed directly, so its signature has to match the call inside draw_foreign.
    return draw_foreign("DisplayWindowIdrisi", window, name, y1, x1, y2, x2, legend_width, draw_idrisi);
}

MVD5_EXPORT int16_t DisplayWindowErdas(Mvd5Canvas *window, const char *file, int16_t red, int16_t green, int16_t blue,
                                       int16_t *y1, int16_t *x1, int16_t *y2, int16_t *x2, int16_t legend_width) {
    clear_error();
    // The band numbers are widened to int and captured by reference. The lambda runs only inside
    // draw_foreign, while `bands` is still alive.
    const std::array<int, 3> bands = {red, green, blue};
    return draw_foreign(
        "DisplayWindowErdas",
        window,
        file,
        y1,
        x1,
        y2,
        x2,
        legend_width,
        [&bands](EngineWindow &w, QImage &picture, QImage *screen, ImageRequest &request, std::string &error) {
            return draw_erdas(w, picture, screen, request, bands, error);
        });
}

MVD5_EXPORT int16_t DisplayWindowLoadFeatures(const Mvd5Surface *picture, const Mvd5Surface *screen, const char *file,
                                              int32_t line_rgb, int16_t line_style, int32_t fill_rgb,
                                              int16_t fill_style, int16_t legend_width, const char *type) {
    clear_error();
    start_drawing();
    const char *name = "DisplayWindowLoadFeatures";
    return guarded<int16_t>(name, 0, [&]() -> int16_t {
        EngineWindow *w = selected_window();
        if (!w) return fail(name, "No engine window selected");
        QImage target = surface_image(picture ? picture : (w->canvas ? &w->canvas->picture : nullptr));
        if (target.isNull()) return fail(name, "The picture has no pixels");
        (void)screen;  // the map goes into the picture; the overlay keeps its marks
        if (text_of(file).empty()) return fail(name, "Map file not specified");
        MapStyle style;
        // Both colours come from packed RGB integers through colour_of.
        style.line = colour_of(line_rgb);
        style.line_style = line_style;
        style.fill = colour_of(fill_rgb);
        style.fill_style = fill_style;
        std::string error;
        const bool drawn = load_features(*w, target, text_of(file), text_of(type), style, legend_width, error);
        notify_changed(*w);
        // Listeners have already been told, so a failed load still triggers a redraw.
        return drawn ? 1 : fail(name, error);
    });
}

MVD5_EXPORT int16_t DisplayWindowSetMapExtent(float latitude1, float longitude1, float latitude2, float longitude2,
                                              int16_t legend_width) {
    clear_error();
    const char *name = "DisplayWindowSetMapExtent";
    return guarded<int16_t>(name, 0, [&]() -> int16_t {
        EngineWindow *w = selected_window();
        if (!w) return fail(name, "No engine window selected");
        // The extent is fitted to the selected window's own canvas picture; no surface can be
        // passed in.
        QImage target = surface_image(w->canvas ? &w->canvas->picture : nullptr);
        if (target.isNull()) return fail(name, "The picture has no pixels");
        engine::MapBox box;
        // Latitude is y and longitude is x, so each corner is written as MapPoint{longitude,
        // latitude}.
        box.extend(engine::MapPoint{longitude1, latitude1});
        box.extend(engine::MapPoint{longitude2, latitude2});
        auto placement = fit_box(*w, target.width(), target.height(), legend_width, box);
        // fit_box returns nothing when the box or the drawing area has no size.
        if (!placement) return fail(name, "The map extent has no size");
        // The view is dropped so that placement goes through this extent and not through an image
        // drawn earlier.
        w->view.reset();
        w->placement = placement;
        return 1;
    });
}

MVD5_EXPORT int16_t DisplayWindowInitBitmap(int16_t box_x1, int16_t box_y1, int16_t box_x2, int16_t box_y2,
                                            int16_t width, int16_t height, float map_x1, float map_y1, float map_x2,
                                            float map_y2) {
    clear_error();
    const char *name = "DisplayWindowInitBitmap";
    EngineWindow *w = selected_window();
    if (!w) return fail(name, "No engine window selected");
    (void)box_x2, (void)box_y2;
    // This placement carries the bitmap's pixel origin, which lets GetLatLongImage turn a latitude
    // and longitude into bitmap columns and rows.
    auto placement = bitmap_placement(*w, box_x1, box_y1, width, height, map_x1, map_y1, map_x2, map_y2);
    if (!placement) return fail(name, "The bitmap's georeference has no size");
    // As with a map extent, a bitmap georeference replaces any image view.
    w->view.reset();
    w->placement = placement;
    return 1;
}

MVD5_EXPORT int16_t DisplayWindowFillFeature(const Mvd5Surface *picture, const char *feature, int16_t fill_style,
                                             int32_t colour) {
    clear_error();
    const char *name = "DisplayWindowFillFeature";
    return guarded<int16_t>(name, 0, [&]() -> int16_t {
        EngineWindow *w = selected_window();
        if (!w) return fail(name, "No engine window selected");
        // Fills go into the picture by default.
        QImage target = surface_image(picture ? picture : (w->canvas ? &w->canvas->picture : nullptr));
        if (target.isNull()) return fail(name, "The picture has no pixels");
        fill_features(*w, target, text_of(feature), fill_style, colour);
        return 1;
    });
}

MVD5_EXPORT int16_t DisplayWindowMarkFeature(const Mvd5Surface *surface, const char *feature, int32_t colour) {
    clear_error();
    const char *name = "DisplayWindowMarkFeature";
    return guarded<int16_t>(name, 0, [&]() -> int16_t {
        EngineWindow *w = selected_window();
        if (!w) return fail(name, "No engine window selected");
        // Marks go into the screen overlay by default, which DisplayWindowStore later flattens
        // into the picture.
        QImage target = surface_image(surface ? surface : (w->canvas ? &w->canvas->screen : nullptr));
        if (target.isNull()) return fail(name, "The screen has no pixels");
        mark_features(*w, target, text_of(feature), colour);
        notify_changed(*w);
        return 1;
    });
}

MVD5_EXPORT int16_t DisplayWindowSelectFeature(int16_t x, int16_t y, char *names, size_t names_size) {
    clear_error();
    // The buffer is set to empty before any check, so each early return leaves it empty.
    copy_text(names, names_size, "");
    const char *name = "DisplayWindowSelectFeature";
    return guarded<int16_t>(name, 0, [&]() -> int16_t {
        EngineWindow *w = selected_window();
        if (!w) return fail(name, "No engine window selected");
        if (!names || names_size == 0) return 0;
        // Passed as the limit, one less than the buffer size; a 64-byte buffer lets names_at build
        // at most 63 characters.
        const std::string list = names_at(*w, x, y, names_size - 1);
        copy_text(names, names_size, list);
        // 0 with no error means nothing is under the point.
        return list.empty() ? 0 : 1;
    });
}

MVD5_EXPORT int16_t DisplayWindowMapTags(const Mvd5Surface *picture, const char *map_file, int16_t draw, int16_t,
                                         const char *font, int32_t colour) {
    clear_error();
    const char *name = "DisplayWindowMapTags";
    return guarded<int16_t>(name, 0, [&]() -> int16_t {
        EngineWindow *w = selected_window();
        if (!w) return fail(name, "No engine window selected");
        // draw = 0 succeeds without touching the picture.
        if (draw == 0) return 1;
        QImage target = surface_image(picture ? picture : (w->canvas ? &w->canvas->picture : nullptr));
        if (target.isNull()) return fail(name, "The picture has no pixels");
        QFont face;
        // An empty description keeps the default QFont; otherwise QFont::fromString parses it.
        if (const std::string description = text_of(font); !description.empty())
            face.fromString(QString::fromStdString(description));
        draw_tags(*w, target, text_of(map_file), face, QColor::fromRgb(colour_of(colour)));
        notify_changed(*w);
        return 1;
    });
}

MVD5_EXPORT int16_t GetLatLongFeature(const char *feature, float *latitude1, float *longitude1, float *latitude2,
                                      float *longitude2) {
    // Neither this export nor the next clears or sets the error when nothing is found; 0 just
    // means "not found".
    return guarded<int16_t>("GetLatLongFeature", 0, [&]() -> int16_t {
        EngineWindow *w = selected_window();
        if (!w || !latitude1 || !longitude1 || !latitude2 || !longitude2) return 0;
        engine::MapBox box;
        // Every stored entry with this name adds to the box, so a feature stored in several pieces
        // gives one overall box.
        for (std::size_t i : w->store.named(text_of(feature))) box.extend(w->store[i].map_box);
        // No matching feature leaves the box empty.
        if (box.empty()) return 0;
        *latitude1 = static_cast<float>(box.ymin);
        *longitude1 = static_cast<float>(box.xmin);
        *latitude2 = static_cast<float>(box.ymax);
        *longitude2 = static_cast<float>(box.xmax);
        return 1;
    });
}

MVD5_EXPORT int16_t GetFileFeatureCenter(const char *map_file, const char *feature, int16_t *x, int16_t *y) {
    return guarded<int16_t>("GetFileFeatureCenter", 0, [&]() -> int16_t {
        EngineWindow *w = selected_window();
        if (!w || !x || !y) return 0;
        const std::string file = text_of(map_file);
        // The first entry with this name that has parts, and that comes from the given file when
        // one is named, decides the result.
        for (std::size_t i : w->store.named(text_of(feature))) {
            const StoredFeature &f = w->store[i];
            if ((!file.empty() && f.file != file) || f.parts.empty()) continue;
            // Flooring instead of truncating sends -0.5 to -1, not 0.
            const QPointF at = point_inside(f);
            *x = to_int16(std::floor(at.x()));
            *y = to_int16(std::floor(at.y()));
            return 1;
        }
        return 0;
    });
}

MVD5_EXPORT int16_t GetClipboardSize(Mvd5Canvas *, int16_t *width, int16_t *height) {
    return guarded<int16_t>("GetClipboardSize", 0, [&]() -> int16_t {
        // Both sizes are set to 0 before anything else, so every later 0 result leaves them at 0.
        if (!width || !height) return 0;
        *width = 0;
        *height = 0;
        // QGuiApplication::clipboard needs an application object, so without one no clipboard
        // image is reported.
        if (!QGuiApplication::instance()) return 0;
        const QImage image = QGuiApplication::clipboard()->image();
        if (image.isNull()) return 0;
        *width = to_int16(image.width());
        *height = to_int16(image.height());
        return 1;
    });
}

// ---- Queries ----

MVD5_EXPORT int16_t GetImageCoords(int16_t x, int16_t y, int16_t *column, int16_t *row) {
    // The queries from here to GetLatLongImage are not wrapped in guarded and do not clear the
    // error.
    const ImageView *view = selected_view();
    if (!view || !column || !row) return 0;
    double c = 0, r = 0;
    pixel_under(*view, x, y, c, r);
    *column = to_int16(c);
    *row = to_int16(r);
    // The column and row are written even off the image; the return value says whether they lie on
    // it.
    return on_image(*view, c, r) ? 1 : 0;
}

MVD5_EXPORT int16_t GetImageLatLong(int16_t x, int16_t y, float *latitude, float *longitude) {
    if (!latitude || !longitude) return 0;
    const ImageView *view = selected_view();
    if (!view) {
        // A map or a georeferenced bitmap: through the window's placement.
        const EngineWindow *w = selected_window();
        engine::MapPoint point;
        // Both a missing placement and a failed inversion give 0.
        if (!w || !w->placement || !picture_to_map(*w, QPointF(x, y), point)) return 0;
        *latitude = static_cast<float>(point.y);
        *longitude = static_cast<float>(point.x);
        return 1;
    }
    double c = 0, r = 0, lat = 0, lon = 0;
    pixel_under(*view, x, y, c, r);
    // Off the image the result is 0, and latitude and longitude are left unchanged.
    if (!on_image(*view, c, r)) return 0;
    // The column and row are recomputed by picture_to_image; the values from pixel_under served
    // only the bounds check above.
    picture_to_image(*view, x, y, c, r);
    // Note the argument order: row, then column.
    if (!image_to_latlon(view->header, r, c, lat, lon)) return 0;
    *latitude = static_cast<float>(lat);
    *longitude = static_cast<float>(lon);
    return 1;
}

MVD5_EXPORT int16_t GetLatLongImage(float latitude, float longitude, int16_t *column, int16_t *row) {
    const char *name = "GetLatLongImage";
    // Fails without clearing any earlier error first.
    if (!column || !row) return fail(name, "No column or row given");
    double r = 0, c = 0;
    if (const ImageView *view = selected_view()) {
        // latlon_to_image returns the row before the column.
        if (!latlon_to_image(view->header, latitude, longitude, r, c))
            return fail(name,
                        "No image position for latitude " + std::to_string(latitude) + ", longitude " +
                            std::to_string(longitude) + " in " + view->image);
    } else {
        // A georeferenced bitmap: its pixel columns and rows.
        const EngineWindow *w = selected_window();
        if (!w || !w->placement || !w->placement->bitmap) return fail(name, "The window shows no image");
        const LinearPlacement &p = *w->placement;
        // Example: column0 10, x0 5.0, scale_x 100 and longitude 5.25 give c = 10 + 0.25 × 100 =
        // 35.
        c = p.column0 + (longitude - p.x0) * p.scale_x;
        r = p.row0 + (latitude - p.y0) * p.scale_y;
    }
    // Rounds half up: 35.5 gives 36, and -2.5 gives -2.
    c = std::floor(c + 0.5);
    r = std::floor(r + 0.5);
    // A position past the 16-bit columns and rows is refused, never cut to
    // the last one.
    if (!(c >= INT16_MIN && c <= INT16_MAX && r >= INT16_MIN && r <= INT16_MAX)) return fail(name, "Overflow");
    *column = static_cast<int16_t>(c);
    *row = static_cast<int16_t>(r);
    return 1;
}

MVD5_EXPORT int16_t GetImageValue(int16_t x, int16_t y, float *value) {
    return guarded<int16_t>("GetImageValue", 0, [&]() -> int16_t {
        const ImageView *view = selected_view();
        if (!view || !value) return 0;
        double c = 0, r = 0;
        pixel_under(*view, x, y, c, r);
        if (!on_image(*view, c, r)) return 0;
        std::string error;
        OrbImage first;
        uint16_t a = 0, b = 0;
        if (!open_orb(first, view->image, error) || !class_at(first, int(r), int(c), a, error))
            return fail("GetImageValue", error);
        const auto &h = first.header;
        // Each image's class is checked against the LOWER..UPPER range in its own header.
        auto valid = [](uint16_t k, const engine::OrbHeader &hd) { return k >= hd.LOWER && k <= hd.UPPER; };
        // An invalid class gives 0 with no error set.
        if (!valid(a, h)) return 0;
        double v = engine::pixel_value(a, 0, false, h);
        // With a difference image, the same pixel's value in that image is subtracted.
        if (!view->difference.empty()) {
            OrbImage second;
            if (!open_orb(second, view->difference, error) || !class_at(second, int(r), int(c), b, error))
                return fail("GetImageValue", error);
            if (!valid(b, second.header)) return 0;
            v = v - engine::pixel_value(b, 0, false, second.header);
        }
        *value = static_cast<float>(v);
        return 1;
    });
}

MVD5_EXPORT int16_t GetImageInfo(const char *image, int16_t x, int16_t y) {
    // -9999 stands for "no class here" and is also the value returned when the body throws.
    constexpr int16_t kNone = -9999;
    return guarded<int16_t>("GetImageInfo", kNone, [&]() -> int16_t {
        const ImageView *view = selected_view();
        if (!view) return kNone;
        double c = 0, r = 0;
        // The picture position goes through the selected view, but the class is read from the
        // named image, which may be a different file.
        pixel_under(*view, x, y, c, r);
        std::string error;
        OrbImage img;
        if (!open_orb(img, text_of(image), error)) {
            fail("GetImageInfo", error);
            return kNone;
        }
        // The bounds are those of the named image, not of the view.
        if (c < 0 || r < 0 || c >= img.header.WIDTH || r >= img.header.HEIGHT) return kNone;
        uint16_t k = 0;
        if (!class_at(img, int(r), int(c), k, error)) {
            fail("GetImageInfo", error);
            return kNone;
        }
        // read_classes never gives a class above 255 other than kNoClass, so the cast keeps the
        // value.
        return k == kNoClass ? kNone : static_cast<int16_t>(k);
    });
}

MVD5_EXPORT int16_t GetImageLinePixel(const char *image, const char *, int16_t *x1, int16_t *y1, int16_t *x2,
                                      int16_t *y2) {
    return guarded<int16_t>("GetImageLinePixel", 0, [&]() -> int16_t {
        if (!x1 || !y1 || !x2 || !y2) return fail("GetImageLinePixel", "No bounds given");
        std::string name = text_of(image);
        const ImageView *view = selected_view();
        // When the named image is the one on show, its drawn window is returned; otherwise the
        // file's full extent, 0..WIDTH-1 by 0..HEIGHT-1.
        if (view && view->image == name) {
            *x1 = to_int16(view->x1);
            *y1 = to_int16(view->y1);
            *x2 = to_int16(view->x2);
            *y2 = to_int16(view->y2);
            return 1;
        }
        OrbImage img;
        std::string error;
        if (!open_orb(img, name, error)) return fail("GetImageLinePixel", error);
        *x1 = 0;
        *y1 = 0;
        *x2 = to_int16(img.header.WIDTH - 1);
        *y2 = to_int16(img.header.HEIGHT - 1);
        return 1;
    });
}

MVD5_EXPORT int32_t GetImageHistogram(const char *image, const char *difference, int32_t *counts, size_t count) {
    const char *name = "GetImageHistogram";
    // Runs before guarded, so a stop request from earlier does not end this count.
    start_drawing();
    return guarded<int32_t>(name, 0, [&]() -> int32_t {
        // One slot is needed for each byte class, 0 to 255.
        if (!counts || count < 256) return fail(name, "The count buffer must hold 256 counts");
        std::string error;
        OrbImage first, second;
        if (!open_orb(first, text_of(image), error)) return fail(name, error);
        // A difference name that is empty or only spaces means a single image.
        bool pair = !no_name(text_of(difference));
        if (pair) {
            if (!open_orb(second, text_of(difference), error)) return fail(name, error);
            if (second.header.WIDTH != first.header.WIDTH || second.header.HEIGHT != first.header.HEIGHT)
                return fail(name, "Images are not the same size.");
        }
        const auto &h = first.header;
        // Counted apart and handed over only when the whole image was read,
        // so that a failed or stopped count leaves the caller's counts alone.
        std::vector<int32_t> total(256, 0);
        std::vector<uint16_t> a, b;
        for (int row = 0; row < h.HEIGHT; ++row) {
            // A stop request returns 0 with no error set and leaves the caller's counts untouched.
            if (engine::run_away_progress(row, h.HEIGHT)) return 0;
            if (!read_classes(first, row, a, error)) return fail(name, error);
            if (pair && !read_classes(second, row, b, error)) return fail(name, error);
            for (std::size_t c = 0; c < a.size(); ++c) {
                uint16_t k = a[c];
                // A pixel that is kNoClass in either image counts as the first header's MISSING
                // class; otherwise the pair goes through difference_class.
                if (pair) k = a[c] == kNoClass || b[c] == kNoClass ? h.MISSING : difference_class(a[c], b[c], h);
                // Any class of 256 or more is skipped, and each count stops at INT32_MAX instead
                // of wrapping.
                if (k < 256 && total[k] < INT32_MAX) ++total[k];
            }
        }
        // A final call with HEIGHT of HEIGHT reports completion; its result is ignored because the
        // counts are already complete.
        engine::run_away_progress(h.HEIGHT, h.HEIGHT);
        std::copy(total.begin(), total.end(), counts);
        return 1;
    });
}

// ---- Expressions ----

MVD5_EXPORT int32_t ExpressionStr(const char *expression, float *result) {
    return guarded<int32_t>("ExpressionStr", 0, [&]() -> int32_t {
        double value = 0;
        // A failed evaluation returns 0 without setting the error.
        if (!result || !evaluate_expression(text_of(expression), value)) return 0;
        float f = static_cast<float>(value);
        // A NaN or infinite float is refused, and the caller's result is left unchanged.
        if (!std::isfinite(f)) return 0;
        *result = f;
        return 1;
    });
}

MVD5_EXPORT int32_t ParseStringForVariable(const char *expression, int32_t *position, char *name, size_t name_size) {
    return guarded<int32_t>("ParseStringForVariable", 0, [&]() -> int32_t {
        // The name buffer is set to empty first, so a missing position still leaves it empty.
        copy_text(name, name_size, "");
        if (!position) return 0;
        std::string found = next_variable(text_of(expression), *position);
        copy_text(name, name_size, found);
        return found.empty() ? 0 : 1;
    });
}

// ---- Colour conversion ----

MVD5_EXPORT int16_t OptionConvertColors(const char *lut_file, const char *palette_file, const char *colour_table) {
    clear_error();
    return guarded<int16_t>("OptionConvertColors", 0, [&]() -> int16_t {
        std::string error;
        // Only the colour table is required; the LUT and palette names may be empty.
        if (text_of(colour_table).empty()) return fail("OptionConvertColors", "Color table not specified");
        if (!convert_lut(text_of(lut_file), text_of(palette_file), text_of(colour_table), error))
            return fail("OptionConvertColors", error);
        return 1;
    });
}

// ---- Progress, cancel and errors ----

MVD5_EXPORT int16_t DisplayRunAwaySetup(const Mvp5ProgressSink *sink) {
    // The run-away exports do not touch the error flag. Each one works on the display state, so a
    // command's stop request is kept separate.
    const engine::LibraryCall call(display_state());
    engine::run_away_setup(sink);
    return 1;
}

MVD5_EXPORT int16_t DisplayRunAwayCancel(void) {
    const engine::LibraryCall call(display_state());
    engine::run_away_cancel();
    return 1;
}

MVD5_EXPORT int32_t DisplayRunAwayCalled(void) {
    const engine::LibraryCall call(display_state());
    // The engine's flag clears on reading; raise it again so that it stays
    // until the next drawing starts.
    bool raised = engine::run_away_called();
    if (raised) engine::run_away_cancel();
    return raised ? 1 : 0;
}

MVD5_EXPORT int16_t DisplayRunAwayClear(void) {
    const engine::LibraryCall call(display_state());
    // The flag is read only to clear it; the value is thrown away.
    engine::run_away_called();
    return 1;
}

// Reports the flag without clearing it.
MVD5_EXPORT int16_t mvdErrorOK(void) { return error_ok() ? 1 : 0; }

MVD5_EXPORT void mvdGetError(char *message, size_t message_size, char *routine, size_t routine_size) {
    copy_text(message, message_size, error_message());
    copy_text(routine, routine_size, error_routine());
    // Reading the error consumes it: the next mvdErrorOK returns 1 until another failure.
    clear_error();
}
