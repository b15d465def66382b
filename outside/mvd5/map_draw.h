// Vector maps in an engine window: read through the engine's map readers
// (BNA, shapefile with its dBase table, ungenerate text, IDRISI vector),
// placed on the picture (map_place.h), drawn in a line and fill style and
// kept in the window's feature store for fills, marks, selection and tags.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <cstdint>
#include <string>

#include "engine_windows.h"
#include "vector/vector_map.h"

namespace mvd5 {

// Reads a map of a type word of the engine's format table (vector_formats.h:
// "BNA", "SHP", "GEN" or "VEC", any letter case) with
// the names the store gives its features: BNA the first name; shapefiles
// the first character field of the record in the .dbf table beside the
// file, trimmed, else the record number; ungenerate and IDRISI vector the
// feature id. The map's error says why a read failed. The step (may be
// empty) is told before each feature and may stop the read (vector_map.h).
engine::VectorMap read_named_map(const std::string &file, const std::string &type, const engine::ReadStep &step = {});

// The pen of a line style: 0 to 4 draw solid, dash, dot, dash-dot and
// dash-dot-dot at width 1; 5 and more draw solid at width style - 3.
QPen line_pen(QRgb colour, int style);

// The brush of a fill style: 0 solid, 2 to 7 the hatches horizontal,
// vertical, upward diagonal, downward diagonal, cross and diagonal cross.
// -1 and 1 (transparent) fill nothing: Qt::NoBrush.
Qt::BrushStyle fill_brush_style(int style);

// The colour of a colour number red + 256 x green + 65536 x blue.
QRgb colour_of(int32_t number);

struct MapStyle {
    QRgb line = 0xFF000000;
    int line_style = 0;
    QRgb fill = 0xFFFFFFFF;
    int fill_style = -1;
};

// How much of a map file is read between two progress reports, each of
// which lets the host handle its events.
constexpr int64_t kReadStepBytes = 64 * 1024;

// Reads `file` and draws its features into `picture`, adding them to the
// window's store. A window that shows no image and has no placement takes
// the extent of this map. The read shows its progress and handles the
// host's events at its start and at every kReadStepBytes of the file; a
// stop request during the read ends it quietly (true) with nothing drawn,
// stored or placed. A stop request during the drawing ends it quietly
// after the current feature (true). False with `error` when the map cannot
// be read or placed.
bool load_features(EngineWindow &window, QImage &picture, const std::string &file, const std::string &type,
                   const MapStyle &style, int legend_width, std::string &error);

// Fills the stored polygons of `name` (lines and points are never filled),
// then draws their outlines again in their own pen. Answers how many
// features bear the name.
int fill_features(const EngineWindow &window, QImage &picture, const std::string &name, int fill_style, int32_t colour);

// Draws the outlines of the features of `name` in `colour` at width 2, or
// with colour -1 clears the same pixels back to transparent (the overlay).
int mark_features(const EngineWindow &window, QImage &surface, const std::string &name, int32_t colour);

// Writes each stored feature's name of `file` (every feature when `file`
// is empty) at a point inside it, centred, in the font and colour.
int draw_tags(const EngineWindow &window, QImage &picture, const std::string &file, const QFont &font,
              const QColor &colour);

// The comma list of the names of the features at (x, y), each once, cut
// after the last whole name that fits in `capacity` characters.
std::string names_at(const EngineWindow &window, double x, double y, std::size_t capacity);

}  // namespace mvd5
