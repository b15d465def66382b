// The input pixel that each output pixel of a reprojection takes. The rule:
// the output grid's inverse projection gives the pixel's latitude and
// longitude, the input grid's forward projection its fractional input row
// and column, each rounded halves to even; a pixel without a position, or
// whose rounded row or column lies outside the input, takes none.
//
// Two ways to the one result. exact_sources_of_row() projects every pixel.
// RowSources projects a sparse lattice of each row exactly (segments of
// up to 128 pixels with their midpoints, halved where that pays), takes
// between the points of each segment the parabola through its ends and
// midpoint, and bounds that parabola's error from the lattice itself: from
// the third differences of the lattice points about the segment (the
// segment's and its neighbours'), widened by the rounding of the
// projections' results and of the arithmetic and by the error their
// iterations leave. It projects exactly every pixel whose interpolated row
// or column lies within that bound of a half pixel (a rounding boundary,
// the input's edges among them), and every pixel of a segment the bound
// cannot cover: one with a lattice point without a position or beside one,
// near a pole, across a projection's break (its table entry names them) or
// a longitude's wrap. Its results are those of the exact rule, pixel for
// pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "image/projections.h"

namespace engine {

// Where the pixels of output row `row` come from by the exact rule: the
// input's row of pixel c in rows[c] and its column in columns[c]; rows[c]
// is -1 where there is none (columns[c] is then left as it was).
void exact_sources_of_row(const MapProjection &out_grid, const MapProjection &in_grid, int row, int width,
                          int in_height, int in_width, RowPositions &positions, int32_t *rows, int32_t *columns);

// The same results, row after row, at a fraction of the cost. An object
// holds working memory for rows of `width` pixels: one per thread.
class RowSources {
public:
    RowSources(const MapProjection &out_grid, const MapProjection &in_grid, int width, int in_height, int in_width);

    // As exact_sources_of_row() for output row `row` (columns[c] may be
    // written where rows[c] is -1).
    void find(int row, int32_t *rows, int32_t *columns);

    // Pixels found so far by an exact projection: as lattice points, and
    // where the interpolation could not settle them.
    int64_t lattice_pixels() const { return lattice_; }
    int64_t exact_pixels() const { return exact_; }

    // Bytes of working memory an object needs for rows of `width` pixels.
    static int64_t memory_for(int width);

private:
    struct Segment {
        int a = 0, b = 0;         // lattice points at its ends (columns)
        int first = 0;            // index of a among the row's lattice points
        double row_noise = 0;     // what rounding may add to an input row,
        double column_noise = 0;  // and column, in input pixels
        bool regular = false;     // points all placed; no pole, break or wrap
        int mid() const { return a + (b - a) / 2; }
    };

    void allocate();
    // The positions of the columns `points` of output row `row`, into the
    // batch_ arrays.
    void batch_to_latlon(int row, const int32_t *points, int count);
    void project_points(int row, const int32_t *points, int count);
    void project_exactly(int row, const int32_t *points, int count, int32_t *rows, int32_t *columns);
    void list_points();
    bool is_regular(const Segment &s) const;
    bool noise(const Segment &s, double &row_noise, double &column_noise) const;
    void third_differences();
    double cubic_term(std::size_t i, const std::vector<double> &differences, double noise) const;
    bool wants_split(std::size_t i) const;
    // Fills the pixels between a segment's ends from the parabola, flags
    // those it cannot settle; true when it flagged one.
    bool interpolate(const Segment &s, double row_bound, double column_bound, int32_t *rows, int32_t *columns);
    void take_point(int c, int32_t *rows, int32_t *columns) const;

    const MapProjection &out_;
    const MapProjection &in_;
    int width_, in_height_, in_width_;
    int row_ = 0;  // the row being found
    bool usable_;
    bool all_exact_ = false;     // too many breaks: every pixel projected
    std::vector<int32_t> ends_;  // the lattice every row starts from
    // Per column, for the lattice points of the current row.
    std::vector<double> point_row_, point_column_, latitude_, longitude_;
    std::vector<uint8_t> placed_;
    // Working memory of a batch of exact projections.
    std::vector<double> batch_columns_, batch_x_, batch_latitude_, batch_longitude_;
    std::vector<uint8_t> batch_ok_;
    std::vector<int32_t> todo_;
    std::vector<int32_t> points_;  // the row's lattice points, in order
    std::vector<double> difference_row_, difference_column_, difference_weight_;
    std::vector<Segment> segments_, next_;
    std::vector<uint8_t> unsettled_;
    RowPositions positions_;
    int64_t lattice_ = 0;
    int64_t exact_ = 0;
};

}  // namespace engine
