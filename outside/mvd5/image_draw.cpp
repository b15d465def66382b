/*
 * Draws a class image, or the per-pixel difference of two images of equal size, into a window's
 * picture through a colour table. draw_image checks and loads the table file and turns it into a
 * 257-entry colour lookup. It then opens the images and hands draw_raster a callback that reads
 * one row of classes and maps it to colours. draw_raster fixes the image window and one scale that
 * fits it into the free area, paints row by row, and records the view. draw_image then completes
 * that view with the image names.
 */
#include "image_draw.h"

#include <QPainter>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "common/runaway.h"
#include "orb_source.h"

namespace mvd5 {
namespace {

// Opaque white in Qt's 0xAARRGGBB form; classes with no table entry and parts of the area beyond
// the image keep it.
constexpr QRgb kBackground = 0xFFFFFFFF;

}  // namespace

std::array<QRgb, 257> class_colours(const engine::ClassTable &table) {
    std::array<QRgb, 257> colours;
    colours.fill(kBackground);
    // Only 0..255 are looked up, so entry 256 keeps the background.
    for (std::size_t c = 0; c <= 255; ++c) {
        for (const auto &e : table.entries) {
            // The first entry whose From..To range holds the class wins: with 0-10 red listed
            // before 5-20 blue, class 7 is red.
            if (e.From <= c && c <= e.To) {
                colours[c] = qRgb(e.Red, e.Green, e.Blue);
                break;
            }
        }
    }
    return colours;
}

bool draw_image(EngineWindow &window, QImage &picture, QImage *screen, ImageRequest &request, std::string &error) {
    std::error_code ec;
    if (request.colour_table.empty()) {
        error = "Color table not specified";
        return false;
    }
    if (!std::filesystem::is_regular_file(request.colour_table, ec)) {
        // A pipe or a folder is there, but is no table to read.
        error =
            request.colour_table + (std::filesystem::exists(request.colour_table, ec) ? " is not a regular file"
                                                                                      : " color table does not exist");
        return false;
    }
    engine::ClassTable table;
    engine::ColorTableLoad load = engine::LoadColorTable(table, request.colour_table);
    if (!load.loaded) {
        // A failed load with an empty message is reported as a table with no colour classes.
        error = load.error.empty() ? request.colour_table + " holds no colour classes" : load.error;
        return false;
    }
    const auto colours = class_colours(table);

    OrbImage first, second;
    if (!open_orb(first, request.image, error)) return false;
    // The drawing is a difference only when the request names a second image.
    bool difference = !no_name(request.difference);
    if (difference) {
        if (!open_orb(second, request.difference, error)) return false;
        // Both sizes must match because each drawn row reads the same row from both images and
        // combines them column by column.
        if (second.header.WIDTH != first.header.WIDTH || second.header.HEIGHT != first.header.HEIGHT) {
            error = "Images are not the same size.";
            return false;
        }
    }
    const auto &h = first.header;
    // The row buffers live outside the callback so every row reuses them instead of allocating
    // again.
    std::vector<uint16_t> classes, second_classes;
    auto row_colours = [&](int row, std::vector<QRgb> &line, std::string &failure) {
        if (!read_classes(first, row, classes, failure)) return false;
        if (difference) {
            if (!read_classes(second, row, second_classes, failure)) return false;
            for (std::size_t c = 0; c < classes.size(); ++c) {
                // A pixel missing in either image gets the first header's MISSING class; otherwise
                // difference_class combines the two classes.
                classes[c] = classes[c] == kNoClass || second_classes[c] == kNoClass
                                 ? h.MISSING
                                 : difference_class(classes[c], second_classes[c], h);
            }
        }
        // Each class indexes the 257-entry lookup directly.
        for (std::size_t c = 0; c < classes.size(); ++c) line[c] = colours[classes[c]];
        return true;
    };
    if (!draw_raster(window, picture, screen, h, request, row_colours, error)) return false;
    // draw_raster has just replaced the whole view, so the names are set here; the second header
    // is kept only for a difference.
    window.view->image = request.image;
    window.view->difference = difference ? request.difference : std::string();
    if (difference) window.view->second = second.header;
    return true;
}

bool draw_raster(EngineWindow &window, QImage &picture, QImage *screen, const engine::OrbHeader &h,
                 ImageRequest &request, const RowColours &row_colours, std::string &error) {
    // Refused before anything is drawn, so the window's earlier view stays.
    if (h.WIDTH <= 0 || h.HEIGHT <= 0) {
        error = request.image + " holds no pixels";
        return false;
    }

    // The window: 0, 0, 0, 0 is the whole image; corners may come in any order.
    if (request.x1 == 0 && request.y1 == 0 && request.x2 == 0 && request.y2 == 0) {
        // Example: a 400 by 300 image gives x2 399 and y2 299, and the request keeps these values
        // for the caller.
        request.x2 = h.WIDTH - 1;
        request.y2 = h.HEIGHT - 1;
    }
    // After the swaps x1 <= x2 and y1 <= y2; the window is not clipped to the image, and rows or
    // columns outside it stay background.
    if (request.x1 > request.x2) std::swap(request.x1, request.x2);
    if (request.y1 > request.y2) std::swap(request.y1, request.y2);
    // Counts are inclusive: x1 10 and x2 19 give 10 columns.
    const int columns = request.x2 - request.x1 + 1, rows = request.y2 - request.y1 + 1;

    const int area_left = window.left, area_top = window.top;
    // The free area left after the margins and the legend; a negative legend width counts as 0.
    const int area_width = picture.width() - window.left - window.right - std::max(request.legend_width, 0);
    const int area_height = picture.height() - window.top - window.bottom;
    if (area_width < 1 || area_height < 1) {
        error = "The picture is too small for the margins and the legend";
        return false;
    }
    // One scale for both axes keeps pixels square: a 400 by 100 window in an 800 by 600 area gets
    // min(2, 6) = 2, leaving the lower part background.
    const double scale = std::min(static_cast<double>(area_width) / columns, static_cast<double>(area_height) / rows);

    // The source column of every drawn column and the source row of every
    // drawn row: the picture pixels whose centres fall on the window.
    std::vector<int> source_column, source_row;
    for (int px = 0; px < area_width; ++px) {
        double c = image_index(request.x1, px, scale);
        // Stops at the first drawn column past the window, so drawn_width can be smaller than the
        // area width.
        if (c > request.x2) break;
        source_column.push_back(static_cast<int>(c));
    }
    for (int py = 0; py < area_height; ++py) {
        double r = image_index(request.y1, py, scale);
        if (r > request.y2) break;
        source_row.push_back(static_cast<int>(r));
    }
    const int drawn_width = static_cast<int>(source_column.size());
    const int drawn_height = static_cast<int>(source_row.size());

    {
        // The painter ends with this block, so the background fill is finished before rows are
        // written straight into the scan lines.
        QPainter painter(&picture);
        painter.fillRect(area_left, area_top, area_width, area_height, QColor::fromRgba(kBackground));
    }
    if (screen && !screen->isNull()) {
        QPainter painter(screen);
        // Source mode writes the transparent colour itself; the default blending would leave the
        // overlay unchanged.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area_left, area_top, area_width, area_height, Qt::transparent);
    }

    std::vector<QRgb> colours(image_columns(h), kBackground);
    // INT32_MIN matches no row, so the first drawn row always loads. When the scale exceeds 1,
    // neighbouring picture rows share a source row and read it only once: at scale 2, picture rows
    // 0 and 1 both use row y1.
    int loaded_row = INT32_MIN;
    for (int py = 0; py < drawn_height; ++py) {
        // A stop request ends the loop but keeps the rows drawn so far and still records the view.
        if (engine::run_away_progress(py, drawn_height)) break;
        const int row = source_row[static_cast<std::size_t>(py)];
        if (row < 0 || row >= h.HEIGHT) continue;
        if (row != loaded_row) {
            if (!row_colours(row, colours, error)) return false;
            loaded_row = row;
        }
        // Colours are written as 32-bit QRgb words starting at the area's left edge.
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(area_top + py)) + area_left;
        for (std::size_t px = 0; px < source_column.size(); ++px) {
            const int c = source_column[px];
            // Columns outside the image leave the background in place.
            if (c >= 0 && c < h.WIDTH) line[px] = colours[static_cast<std::size_t>(c)];
        }
    }
    // Reports completion even when the loop stopped early.
    engine::run_away_progress(drawn_height, drawn_height);

    ImageView view;
    view.image = request.image;
    view.header = h;
    view.x1 = request.x1;
    view.y1 = request.y1;
    view.x2 = request.x2;
    view.y2 = request.y2;
    view.scale = scale;
    view.origin_x = area_left;
    view.origin_y = area_top;
    view.drawn_width = drawn_width;
    view.drawn_height = drawn_height;
    // The view holds what map_place needs to turn map points into picture pixels; a linear
    // placement from an earlier map is dropped because the view takes over.
    window.view = std::move(view);
    window.placement.reset();
    return true;
}

}  // namespace mvd5
