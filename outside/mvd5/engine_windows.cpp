/*
 * Keeps every engine window in one process-wide map keyed by a 16-bit id, together with the id of
 * the selected window, and hands out pointers into that map. init_window creates or re-initialises
 * a window and selects it, select_window moves the selection and dump_window erases a window and
 * drops the selection if it pointed there. A pointer stays valid until its own entry is erased,
 * since std::map never moves other elements on insert or erase. The last helpers map picture
 * pixels to image positions for drawing and queries alike.
 */
#include "engine_windows.h"

#include <cmath>
#include <map>

namespace mvd5 {
namespace {

struct Registry {
    std::map<int16_t, EngineWindow> windows;
    // Zero means no selection: free_id starts at 1, so no window ever has id 0 and find_window(0)
    // gives null.
    int16_t selected = 0;
};

Registry &registry() {
    static Registry r;
    return r;
}

// The lowest unused id from 1 up; with all 32766 ids from 1 to 32766 taken it answers 0, which
// init_window treats as failure.
int16_t free_id() {
    for (int16_t id = 1; id < INT16_MAX; ++id) {
        if (!registry().windows.count(id)) return id;
    }
    return 0;
}

}  // namespace

EngineWindow *init_window(Mvd5Canvas *canvas, int mode, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    EngineWindow *window = nullptr;
    if (mode == 1) {
        int16_t id = free_id();
        if (id == 0) return nullptr;
        window = &registry().windows[id];
        window->id = id;
    } else {
        // Should several windows share the canvas, the loop keeps the last one in id order.
        for (auto &[id, w] : registry().windows) {
            if (canvas && w.canvas == canvas) window = &w;
        }
        if (!window) window = selected_window();
        if (!window) return nullptr;
    }
    if (canvas) window->canvas = canvas;
    // Negative edges are clamped to 0, e.g. left -5 becomes 0.
    window->left = std::max<int16_t>(left, 0);
    window->top = std::max<int16_t>(top, 0);
    window->right = std::max<int16_t>(right, 0);
    window->bottom = std::max<int16_t>(bottom, 0);
    // The shown image and placement are dropped, so the queries stop answering for whatever was
    // drawn before.
    window->view.reset();
    window->placement.reset();
    registry().selected = window->id;
    return window;
}

EngineWindow *find_window(int16_t id) {
    auto it = registry().windows.find(id);
    return it == registry().windows.end() ? nullptr : &it->second;
}

EngineWindow *selected_window() { return find_window(registry().selected); }

bool select_window(int16_t id) {
    if (!find_window(id)) return false;
    registry().selected = id;
    return true;
}

bool dump_window(int16_t id) {
    if (!registry().windows.erase(id)) return false;
    // Clearing the selection keeps selected_window from naming an erased entry.
    if (registry().selected == id) registry().selected = 0;
    return true;
}

QImage surface_image(const Mvd5Surface *surface) {
    // ARGB32 takes 4 bytes per pixel, so a row shorter than width * 4 bytes is refused. The QImage
    // wraps these bits without copying, so the surface must outlive it.
    if (!surface || !surface->bits || surface->width <= 0 || surface->height <= 0 ||
        surface->bytes_per_line < surface->width * 4)
        return {};
    return QImage(
        surface->bits, surface->width, surface->height, surface->bytes_per_line, QImage::Format_ARGB32_Premultiplied);
}

void notify_changed(const EngineWindow &window) {
    if (window.canvas && window.canvas->changed) window.canvas->changed(window.canvas->context);
}

// Example: first 10, scale 2: offsets 0 and 1 give floor(0.25) and floor(0.75), both 0, so column
// 10; offset 2 gives floor(1.25), so column 11.
double image_index(int first, double offset, double scale) { return first + std::floor((offset + 0.5) / scale); }

void picture_to_image(const ImageView &view, double x, double y, double &column, double &row) {
    // The centre of picture pixel (x, y) lies at x + 0.5; image pixel c
    // covers [c - 0.5, c + 0.5).
    column = view.x1 + (x + 0.5 - view.origin_x) / view.scale - 0.5;
    row = view.y1 + (y + 0.5 - view.origin_y) / view.scale - 0.5;
}

bool on_image(const ImageView &view, double column, double row) {
    // Rounds to the pixel whose centre is nearest: column 2.49 gives 2, column 2.5 gives 3.
    double c = std::floor(column + 0.5), r = std::floor(row + 0.5);
    return c >= 0 && r >= 0 && c < view.header.WIDTH && r < view.header.HEIGHT && c >= view.x1 && c <= view.x2 &&
           r >= view.y1 && r <= view.y2;
}

}  // namespace mvd5
