// Feature masks: the pixels of an image that lie under each feature of a
// vector map (any of the formats of vector_formats.h), as horizontal runs. The feature statistics and
// the burning of maps into images rest on them.
//
// Map points reach the image through the projection of its native header:
// a polygon vertex lies on column round(column) and row round(row + 0.5), a
// point on column round(column) and row round(row) (halves to even). A
// polygon is scan-converted row by row: on each row the crossings of its
// edges are sorted and taken in pairs, each pair a run that includes both
// its columns; a vertex where the boundary touches the row and turns back
// counts twice, one it passes through once. Each part of a polygon (a
// shapefile's polygons have several) is a ring of its own and the crossings of all its rings are
// paired together, so holes stay out and islands stay in. Each part of a
// point feature (a shapefile's multipoint has several) becomes a square
// window of pixels around its pixel; a line feature, or one without
// geometry, gets no mask.
// A feature that reaches outside the image (or has a point the projection
// cannot place) keeps its place in the list with no runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/files.h"
#include "image/orb_header.h"
#include "vector/vector_formats.h"

namespace engine {

// Row, first and last column of a run; zero-based pixel positions, both
// columns inside the run.
struct PixelRun {
    int32_t row = 0;
    int32_t first = 0;
    int32_t last = 0;
    bool operator==(const PixelRun &) const = default;
};

// The runs of one feature in ascending rows and, within a row, ascending
// columns. Two runs of one row may share their end column; that pixel then
// belongs to both.
struct FeatureMask {
    std::string name1;  // the feature's name1 (a shapefile's: the record's position 1, 2, ...)
    std::string name2;  // the feature's name2 (BNA: the second name; others: empty)
    std::vector<PixelRun> runs;
};

// The masks of a map in the order of its features.
using MaskList = std::vector<FeatureMask>;

// A vertex in whole pixels.
struct MaskVertex {
    int32_t column = 0;
    int32_t row = 0;
};

// The runs of a polygon of the given rings over an image of height x width
// pixels: none when the rings' pixel box does not lie inside the image.
// Each ring is scanned along its edges from its first vertex to its last
// (a closed ring repeats its first vertex at its end).
std::vector<PixelRun> scan_polygon(const std::vector<std::vector<MaskVertex>> &rings, int32_t height, int32_t width);

// The square of trunc(window_size / 2) pixels on each side of the point
// (sizes 0 and 1 give its pixel alone, 2 and 3 give 3 x 3), one run per row
// from the top: none when the square does not lie wholly inside the image.
std::vector<PixelRun> point_window(MaskVertex point, uint8_t window_size, int32_t height, int32_t width);

// Walks the open map (vector_formats.h) from its position to its end and
// appends a mask for every polygon and for every point of every point
// feature over the header's grid, reporting the status of its format's row
// (BNA: "Creating mask for - <name1>"; shapefile: "Creating mask for record
// # <position>") per feature. False on a failure (the pending error set by
// the walk, or for want of memory) or a stop request (no error); the masks
// made so far stay in the list.
bool masks_from_map(OpenMap &map, const OrbHeader &header, uint8_t window_size, MaskList &masks);

// The runs of all masks of a list ordered by row, for workers that read
// (or write) an image once, row by row, instead of run by run. Within a
// row the runs keep the order of their masks in the list.
class RunsByRow {
public:
    struct Run {
        int32_t first;
        int32_t last;
        uint32_t mask;  // position of its mask in the list
    };

    explicit RunsByRow(const MaskList &masks);

    // The rows that hold runs, ascending.
    const std::vector<int32_t> &rows() const { return rows_; }
    // The runs of rows()[i].
    std::span<const Run> runs_of(std::size_t i) const {
        return std::span<const Run>(runs_).subspan(starts_[i], starts_[i + 1] - starts_[i]);
    }

private:
    std::vector<int32_t> rows_;
    std::vector<std::size_t> starts_;  // where each row's runs begin, and the end
    std::vector<Run> runs_;
};

}  // namespace engine
