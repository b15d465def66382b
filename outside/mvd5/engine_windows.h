// The engine windows of the display engine: one per picture of the host,
// each drawing into the host's canvas, and the selected one on which the
// calls act. A window remembers what it shows (image, window, scale) so
// that the coordinate and value queries can answer for a picture pixel.
#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>

#include "feature_store.h"
#include "image/orb_header.h"
#include "map_place.h"
#include "mvd5.h"

namespace mvd5 {

// The image a window shows and where: image columns x1..x2 and rows y1..y2
// (inclusive) drawn from picture pixel (origin_x, origin_y) on, `scale`
// picture pixels per image pixel.
struct ImageView {
    std::string image;
    std::string difference;  // empty: none
    engine::OrbHeader header;
    engine::OrbHeader second;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double scale = 1;
    int origin_x = 0, origin_y = 0;
    int drawn_width = 0, drawn_height = 0;
};

struct EngineWindow {
    int16_t id = 0;
    Mvd5Canvas *canvas = nullptr;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    bool features = false;
    std::optional<ImageView> view;
    // Where maps go when the window shows no image: a map extent, a
    // bitmap's georeference or the first map's extent.
    std::optional<LinearPlacement> placement;
    FeatureStore store;
};

// Creates a window on the canvas (mode 1) or re-initialises the window of
// the canvas, else the selected one (mode 0); selects it. Null when no id
// is free or mode 0 finds no window.
EngineWindow *init_window(Mvd5Canvas *canvas, int mode, int16_t left, int16_t top, int16_t right, int16_t bottom);
EngineWindow *find_window(int16_t id);
EngineWindow *selected_window();
bool select_window(int16_t id);
bool dump_window(int16_t id);

// A QImage over a surface's pixels (no copy); null for an unusable surface.
QImage surface_image(const Mvd5Surface *surface);

// Tells the host that the canvas changed.
void notify_changed(const EngineWindow &window);

// The image column (or row) whose pixel holds the centre of the picture
// pixel `offset` pixels from the drawing's origin, `first` being the
// window's first column (row). The drawing and the queries both map picture
// pixels through this, so that a pixel is drawn exactly when the queries
// place it on the window.
double image_index(int first, double offset, double scale);

// Picture pixel (x, y) as a fractional image position: the column and row
// whose pixel centres are whole numbers.
void picture_to_image(const ImageView &view, double x, double y, double &column, double &row);

// True when (column, row), taken to the pixel that holds it, lies on the
// image and within the window drawn.
bool on_image(const ImageView &view, double column, double row);

}  // namespace mvd5
