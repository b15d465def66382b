#include "reproject_sources.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "image/projection_math.h"

namespace engine {
namespace {

// Columns between the lattice points every row starts from.
constexpr int kStep = 128;
// Beyond this latitude (degrees) every pixel is projected: the poles are
// singular for most projections, and some iterations stop short near them.
constexpr double kPolar = 89;
// Neighbouring lattice points farther apart than this (degrees of latitude
// or longitude) are halved; a segment whose points stay so far apart is
// projected whole (a longitude's wrap, a lobe's edge).
constexpr double kWideStep = 10;
// Input rows and columns of larger magnitude are projected: they lie out of
// any image, and the interpolation takes a rounded value's low 32 bits for
// the whole number (the parabola through points below 2^30 stays below
// 1.5 times that).
constexpr double kLargest = 0x1p30;
// Degrees: the step of the differences that give the forward's derivatives.
constexpr double kDifference = 1e-3;
// Relative rounding allowed for the 6-byte reals the projections round to
// (2^-40 each) and for the arithmetic of the formulas and of the
// interpolation, with a wide margin.
constexpr double kRelative = 0x1p-36;
constexpr double kAngleRelative = 0x1p-38;
// Input pixels added to every bound.
constexpr double kFloor = 0x1p-30;
// The margin on the third derivative the lattice shows.
constexpr double kSafety = 3;
// Where the lattice shows the third derivative on one side of a segment
// only (the row's first and last), the margin for extrapolating it.
constexpr double kOneSided = 4;
// The parabola through three points carries each point's noise at most
// 1.25 times (1.5 with a midpoint off the centre); the pixel has its own.
constexpr double kNoiseCarried = 2.5;
// A grid with more breaks than this has every pixel projected.
constexpr int kMaxBreaks = 64;

// v + kShift holds v rounded halves to even (as nearbyint in the default
// rounding mode) as a whole number of units, for magnitudes below 2^51.
constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52

// Rounds halves to even, for magnitudes below 2^51 (larger ones lie
// outside every image anyway).
inline double round_even(double v) { return (v + kShift) - kShift; }

// The largest |u (u - p) (u - q)| for u from 0 to q (0 < p < q): the
// factor of the error of the parabola through 0, p and q.
double node_product(double p, double q) {
    const double centre = (p + q) / 3, half = std::sqrt((p + q) * (p + q) - 3 * p * q) / 3;
    double most = 0;
    for (double u : {centre - half, centre + half})
        if (u >= 0 && u <= q) most = std::max(most, std::fabs(u * (u - p) * (u - q)));
    return most;
}

}  // namespace

void exact_sources_of_row(const MapProjection &out_grid, const MapProjection &in_grid, int r, int width, int in_height,
                          int in_width, RowPositions &positions, int32_t *rows, int32_t *columns) {
    out_grid.row_to_latlon(r, width, positions);
    for (int c = 0; c < width; ++c) {
        rows[c] = -1;
        double ir = 0, ic = 0;
        if (!positions.ok[static_cast<std::size_t>(c)] ||
            !in_grid.latlon_to_rowcol(positions.latitude[static_cast<std::size_t>(c)],
                                      positions.longitude[static_cast<std::size_t>(c)],
                                      ir,
                                      ic))
            continue;
        const double nr = round_even(ir), nc = round_even(ic);
        if (!(nr >= 0 && nr < in_height && nc >= 0 && nc < in_width)) continue;
        rows[c] = static_cast<int32_t>(nr);
        columns[c] = static_cast<int32_t>(nc);
    }
}

int64_t RowSources::memory_for(int width) {
    // Per column: four doubles of lattice points, four of a batch, three
    // of differences, four bytes of flags, two points of lists, a segment
    // each in two lists and the exact rule's positions.
    return int64_t{std::max(width, 1)} * (11 * 8 + 4 + 8 + 2 * int64_t{sizeof(Segment)} + 25);
}

RowSources::RowSources(const MapProjection &out_grid, const MapProjection &in_grid, int width, int in_height,
                       int in_width)
    : out_(out_grid),
      in_(in_grid),
      width_(width),
      in_height_(in_height),
      in_width_(in_width),
      usable_(out_grid.usable() && in_grid.usable()) {
    if (!usable_ || width <= 0) return;
    double breaks[kMaxBreaks];
    const int found = out_.column_breaks(width, breaks, kMaxBreaks);
    if (found > kMaxBreaks) {
        all_exact_ = true;
        return;
    }
    for (int c = 0; c < width - 1; c += kStep) ends_.push_back(c);
    ends_.push_back(width - 1);
    // The pixels on both sides of a break are lattice points, so that no
    // segment holds pixels of both sides; a pixel within a thousandth of a
    // column of it becomes a midpoint.
    for (int i = 0; i < found; ++i)
        for (double c : {std::floor(breaks[i] - 1e-3), std::ceil(breaks[i] + 1e-3)})
            if (c >= 0 && c <= width - 1) ends_.push_back(static_cast<int32_t>(c));
    std::sort(ends_.begin(), ends_.end());
    ends_.erase(std::unique(ends_.begin(), ends_.end()), ends_.end());
}

// The working memory, taken on the first row (by the thread that works on
// it), for rows of width_ pixels.
void RowSources::allocate() {
    const auto n = static_cast<std::size_t>(width_);
    for (auto *v : {&point_row_,
                    &point_column_,
                    &latitude_,
                    &longitude_,
                    &batch_columns_,
                    &batch_x_,
                    &batch_latitude_,
                    &batch_longitude_})
        v->resize(n);
    for (auto *v : {&difference_row_, &difference_column_, &difference_weight_}) v->reserve(n);
    placed_.resize(n);
    batch_ok_.resize(n);
    unsettled_.resize(n);
    todo_.reserve(n);
    points_.reserve(n);
    segments_.reserve(n);
    next_.reserve(n);
}

void RowSources::batch_to_latlon(int row, const int32_t *points, int count) {
    for (int i = 0; i < count; ++i) batch_columns_[static_cast<std::size_t>(i)] = points[i];
    out_.columns_to_latlon(row,
                           batch_columns_.data(),
                           count,
                           batch_x_.data(),
                           batch_latitude_.data(),
                           batch_longitude_.data(),
                           batch_ok_.data());
}

void RowSources::project_points(int row, const int32_t *points, int count) {
    batch_to_latlon(row, points, count);
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i), c = static_cast<std::size_t>(points[i]);
        double ir = 0, ic = 0;
        placed_[c] = batch_ok_[k] && in_.latlon_to_rowcol(batch_latitude_[k], batch_longitude_[k], ir, ic);
        point_row_[c] = ir;
        point_column_[c] = ic;
        latitude_[c] = batch_latitude_[k];
        longitude_[c] = batch_longitude_[k];
    }
    lattice_ += count;
}

void RowSources::project_exactly(int row, const int32_t *points, int count, int32_t *rows, int32_t *columns) {
    batch_to_latlon(row, points, count);
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int c = points[i];
        rows[c] = -1;
        double ir = 0, ic = 0;
        if (!batch_ok_[k] || !in_.latlon_to_rowcol(batch_latitude_[k], batch_longitude_[k], ir, ic)) continue;
        const double nr = round_even(ir), nc = round_even(ic);
        if (!(nr >= 0 && nr < in_height_ && nc >= 0 && nc < in_width_)) continue;
        rows[c] = static_cast<int32_t>(nr);
        columns[c] = static_cast<int32_t>(nc);
    }
    exact_ += count;
}

void RowSources::take_point(int c, int32_t *rows, int32_t *columns) const {
    const auto k = static_cast<std::size_t>(c);
    rows[c] = -1;
    if (!placed_[k]) return;
    const double nr = round_even(point_row_[k]), nc = round_even(point_column_[k]);
    if (!(nr >= 0 && nr < in_height_ && nc >= 0 && nc < in_width_)) return;
    rows[c] = static_cast<int32_t>(nr);
    columns[c] = static_cast<int32_t>(nc);
}

// The row's lattice points in order: each segment's end and midpoint, and
// the last segment's other end.
void RowSources::list_points() {
    points_.clear();
    for (Segment &s : segments_) {
        s.first = static_cast<int>(points_.size());
        points_.push_back(s.a);
        if (s.b - s.a >= 2) points_.push_back(s.mid());
    }
    points_.push_back(segments_.empty() ? ends_.front() : segments_.back().b);
}

// Whether the parabola may stand for the segment at all: its three points
// placed and within the row and column magnitudes that round, none beyond
// the polar latitude, neighbouring points close in latitude and longitude,
// and no break of the input's forward in the box of latitudes and
// longitudes the points span, widened by half of it either side (for what
// lies between them).
bool RowSources::is_regular(const Segment &s) const {
    const auto a = static_cast<std::size_t>(s.a), b = static_cast<std::size_t>(s.b),
               m = static_cast<std::size_t>(s.mid());
    for (std::size_t p : {a, m, b}) {
        if (!placed_[p]) return false;
        if (!(std::fabs(latitude_[p]) <= kPolar)) return false;
        if (!(std::fabs(point_row_[p]) <= kLargest && std::fabs(point_column_[p]) <= kLargest)) return false;
    }
    for (auto [p, q] : {std::pair{a, m}, std::pair{m, b}})
        if (!(std::fabs(latitude_[q] - latitude_[p]) <= kWideStep &&
              std::fabs(longitude_[q] - longitude_[p]) <= kWideStep))
            return false;
    const double lat_low = std::min({latitude_[a], latitude_[m], latitude_[b]});
    const double lat_high = std::max({latitude_[a], latitude_[m], latitude_[b]});
    const double lon_low = std::min({longitude_[a], longitude_[m], longitude_[b]});
    const double lon_high = std::max({longitude_[a], longitude_[m], longitude_[b]});
    const double lat_margin = (lat_high - lat_low) / 2 + 1e-9, lon_margin = (lon_high - lon_low) / 2 + 1e-9;
    return !in_.forward_breaks_within(
        lat_low - lat_margin, lat_high + lat_margin, lon_low - lon_margin, lon_high + lon_margin);
}

// What rounding may add to an input row and column in a segment: the
// rounding of the latitude and longitude (and the inverse's iteration
// error) carried through the forward's derivatives, twice, for they vary
// along the segment; the rounding of the row and column themselves and of
// the arithmetic; the forward's iteration error. False where a derivative
// cannot be taken.
bool RowSources::noise(const Segment &s, double &row_noise, double &column_noise) const {
    const auto k = static_cast<std::size_t>(s.mid());
    const double lat = latitude_[k], lon = longitude_[k];
    double r_lat = 0, c_lat = 0, r_lon = 0, c_lon = 0;
    if (!in_.latlon_to_rowcol(lat + kDifference, lon, r_lat, c_lat) ||
        !in_.latlon_to_rowcol(lat, lon + kDifference, r_lon, c_lon))
        return false;
    double most_lat = 0, most_lon = 0, most_row = 0, most_column = 0;
    for (int c : {s.a, s.mid(), s.b}) {
        const auto p = static_cast<std::size_t>(c);
        most_lat = std::max(most_lat, std::fabs(latitude_[p]));
        most_lon = std::max(most_lon, std::fabs(longitude_[p]));
        most_row = std::max(most_row, std::fabs(point_row_[p]));
        most_column = std::max(most_column, std::fabs(point_column_[p]));
    }
    double iteration = 0;
    for (int c : {s.a, s.mid(), s.b}) iteration = std::max(iteration, out_.inverse_error(row_, c));
    // The pixels between the points lie within a degree of their latitudes
    // (closer to a pole the longitude's steps would be too wide).
    const double cosine = std::cos(projection::rad(std::min(most_lat + 1, kPolar + 1)));
    const double d_lat = kAngleRelative * (most_lat + 360) + iteration;
    const double d_lon = kAngleRelative * (most_lon + 360) + iteration / cosine;
    const MapGrid &g = in_.grid();
    const double row_lat = std::fabs(r_lat - point_row_[k]) / kDifference;
    const double row_lon = std::fabs(r_lon - point_row_[k]) / kDifference;
    const double column_lat = std::fabs(c_lat - point_column_[k]) / kDifference;
    const double column_lon = std::fabs(c_lon - point_column_[k]) / kDifference;
    row_noise = 2 * (row_lat * d_lat + row_lon * d_lon) + kRelative * (most_row + std::fabs(g.y_center)) +
                in_.forward_error() / std::fabs(g.dy);
    column_noise = 2 * (column_lat * d_lat + column_lon * d_lon) + kRelative * (most_column + std::fabs(g.x_center)) +
                   in_.forward_error() / std::fabs(g.dx);
    return std::isfinite(row_noise) && std::isfinite(column_noise);
}

// A bound of |f'''| / 6 over segment i, f giving the values `values` at
// the lattice points: the largest third divided difference of four
// consecutive points about the segment (each is f''' / 6 somewhere among
// its points; where f''' varies evenly, those reaching either side of the
// segment bound it over the segment), each widened by what `noise` in its
// values can make of it. The row's first and last segments see one side
// only and are widened more. Infinite where a point is not placed.
double RowSources::cubic_term(std::size_t i, const std::vector<double> &differences, double noise) const {
    const Segment &s = segments_[i];
    const int first = s.first - 2, last = s.first + (s.b - s.a >= 2 ? 2 : 1) - 1;
    const int count = static_cast<int>(points_.size()) - 3;  // differences
    double most = 0;
    int seen = 0;
    for (int j = std::max(first, 0); j <= last && j < count; ++j) {
        const auto k = static_cast<std::size_t>(j);
        const double term = std::fabs(differences[k]) + difference_weight_[k] * noise;
        if (!std::isfinite(term)) return HUGE_VAL;
        most = std::max(most, term);
        ++seen;
    }
    if (seen == 0) return HUGE_VAL;
    return seen < last - first + 1 ? kOneSided * most : most;
}

// The third divided differences of the rows and columns of each four
// consecutive lattice points, and the sum of their weights' magnitudes
// (what a unit of noise in the values can make of a difference); NaN
// where a point is not placed.
void RowSources::third_differences() {
    const std::size_t count = points_.size() < 4 ? 0 : points_.size() - 3;
    difference_row_.resize(count);
    difference_column_.resize(count);
    difference_weight_.resize(count);
    for (std::size_t j = 0; j < count; ++j) {
        double row = 0, column = 0, weight = 0;
        bool placed = true;
        for (std::size_t k = 0; k < 4; ++k) {
            const auto c = static_cast<std::size_t>(points_[j + k]);
            placed = placed && placed_[c];
            double product = 1;
            for (std::size_t l = 0; l < 4; ++l)
                if (l != k) product *= points_[j + k] - points_[j + l];
            row += point_row_[c] / product;
            column += point_column_[c] / product;
            weight += 1 / std::fabs(product);
        }
        difference_row_[j] = placed ? row : std::numeric_limits<double>::quiet_NaN();
        difference_column_[j] = placed ? column : std::numeric_limits<double>::quiet_NaN();
        difference_weight_[j] = weight;
    }
}

// Halving pays where a segment's points are partly without a position (it
// narrows the pixels projected about the edge), where they lie far apart
// or across a break (it narrows the pixels projected about it), and where
// the pixels the bound would leave to the exact projection (about twice
// the bound per row and column) outnumber the two points a halving costs,
// its halves having an eighth of the error.
bool RowSources::wants_split(std::size_t i) const {
    const Segment &s = segments_[i];
    const int length = s.b - s.a;
    if (length < 4) return false;
    const auto a = static_cast<std::size_t>(s.a), b = static_cast<std::size_t>(s.b),
               m = static_cast<std::size_t>(s.mid());
    const int placed = placed_[a] + placed_[m] + placed_[b];
    if (placed == 0) return false;
    if (placed < 3) return true;
    for (std::size_t p : {a, m, b})
        if (!(std::fabs(latitude_[p]) <= kPolar) ||
            !(std::fabs(point_row_[p]) <= kLargest && std::fabs(point_column_[p]) <= kLargest))
            return false;
    if (!is_regular(s)) return true;
    const double spread = node_product(s.mid() - s.a, length);
    const double row_bound = kSafety * cubic_term(i, difference_row_, 0) * spread;
    const double column_bound = kSafety * cubic_term(i, difference_column_, 0) * spread;
    if (!std::isfinite(row_bound + column_bound)) return false;
    return (length - 1) * 2 * (row_bound + column_bound) * 7 / 8 > 2;
}

bool RowSources::interpolate(const Segment &s, double row_bound, double column_bound, int32_t *rows, int32_t *columns) {
    const int length = s.b - s.a, half = s.mid() - s.a;
    const auto a = static_cast<std::size_t>(s.a), b = static_cast<std::size_t>(s.b),
               m = static_cast<std::size_t>(s.mid());
    // The parabola in Newton's form: v(u) = v0 + u (d1 + (u - half) d2).
    const double r0 = point_row_[a], c0 = point_column_[a];
    const double r1 = (point_row_[m] - r0) / half, c1 = (point_column_[m] - c0) / half;
    const double r2 = ((point_row_[b] - point_row_[m]) / (length - half) - r1) / length;
    const double c2 = ((point_column_[b] - point_column_[m]) / (length - half) - c1) / length;
    const auto height = static_cast<uint32_t>(in_height_), width = static_cast<uint32_t>(in_width_);
    const double row_limit = 0.5 - row_bound, column_limit = 0.5 - column_bound;
    int32_t *out_rows = rows + s.a, *out_columns = columns + s.a;
    uint8_t *unsettled = unsettled_.data() + s.a;
    bool any = false;
    for (int i = 1; i < length; ++i) {
        const double u = i, w = i - half;
        const double r = r0 + u * (r1 + w * r2), c = c0 + u * (c1 + w * c2);
        // The rounded row and column, as doubles and as whole numbers
        // (the low bits of the shifted sums; below 2^31 in magnitude).
        const double tr = r + kShift, tc = c + kShift;
        const auto nr = static_cast<int32_t>(static_cast<uint32_t>(std::bit_cast<uint64_t>(tr)));
        const auto nc = static_cast<int32_t>(static_cast<uint32_t>(std::bit_cast<uint64_t>(tc)));
        const bool sure = (std::fabs(r - (tr - kShift)) < row_limit) & (std::fabs(c - (tc - kShift)) < column_limit);
        const bool inside = (static_cast<uint32_t>(nr) < height) & (static_cast<uint32_t>(nc) < width);
        out_rows[i] = inside ? nr : -1;
        out_columns[i] = nc;
        unsettled[i] = !sure;
        any |= !sure;
    }
    return any;
}

void RowSources::find(int row, int32_t *rows, int32_t *columns) {
    if (width_ <= 0) return;
    row_ = row;
    if (!usable_) {
        std::fill(rows, rows + width_, -1);
        return;
    }
    if (all_exact_) {
        exact_sources_of_row(out_, in_, row, width_, in_height_, in_width_, positions_, rows, columns);
        exact_ += width_;
        return;
    }
    if (placed_.empty()) allocate();
    // The starting lattice and the midpoints of its segments.
    segments_.clear();
    todo_.clear();
    for (std::size_t i = 0; i < ends_.size(); ++i) {
        todo_.push_back(ends_[i]);
        if (i + 1 == ends_.size()) break;
        Segment s;
        s.a = ends_[i];
        s.b = ends_[i + 1];
        if (s.b - s.a >= 2) todo_.push_back(s.mid());
        segments_.push_back(s);
    }
    project_points(row, todo_.data(), static_cast<int>(todo_.size()));
    // Halved where it pays, level by level, each level's new midpoints
    // projected in one batch.
    for (;;) {
        list_points();
        third_differences();
        next_.clear();
        todo_.clear();
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            const Segment &s = segments_[i];
            if (!wants_split(i)) {
                next_.push_back(s);
                continue;
            }
            Segment left, right;
            left.a = s.a;
            left.b = right.a = s.mid();
            right.b = s.b;
            for (const Segment &half : {left, right}) {
                if (half.b - half.a >= 2) todo_.push_back(half.mid());
                next_.push_back(half);
            }
        }
        if (todo_.empty()) break;
        project_points(row, todo_.data(), static_cast<int>(todo_.size()));
        std::swap(segments_, next_);
    }
    for (Segment &s : segments_) s.regular = is_regular(s) && (s.b - s.a < 2 || noise(s, s.row_noise, s.column_noise));

    // Each segment's bound, its pixels interpolated where it holds, the
    // others left to the exact projection.
    todo_.clear();
    const std::size_t count = segments_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Segment &s = segments_[i];
        const int length = s.b - s.a;
        take_point(s.a, rows, columns);
        if (length < 2) continue;
        bool settled = s.regular && length >= 3 && (i == 0 || segments_[i - 1].regular) &&
                       (i + 1 == count || segments_[i + 1].regular);
        const int mid = s.mid();
        if (settled) {
            double row_noise = s.row_noise, column_noise = s.column_noise;
            for (std::size_t j : {i - 1, i + 1})
                if (j < count) {
                    row_noise = std::max(row_noise, segments_[j].row_noise);
                    column_noise = std::max(column_noise, segments_[j].column_noise);
                }
            const double spread = node_product(s.mid() - s.a, length);
            const double row_bound =
                kSafety * cubic_term(i, difference_row_, row_noise) * spread + kNoiseCarried * s.row_noise + kFloor;
            const double column_bound = kSafety * cubic_term(i, difference_column_, column_noise) * spread +
                                        kNoiseCarried * s.column_noise + kFloor;
            settled = row_bound < 0.5 && column_bound < 0.5;
            if (settled && interpolate(s, row_bound, column_bound, rows, columns)) {
                for (int c = s.a + 1; c < s.b; ++c)
                    if (unsettled_[static_cast<std::size_t>(c)] && c != mid) todo_.push_back(c);
            }
        }
        if (!settled)
            for (int c = s.a + 1; c < s.b; ++c)
                if (c != mid) todo_.push_back(c);
        take_point(mid, rows, columns);
    }
    take_point(points_.back(), rows, columns);
    if (!todo_.empty()) project_exactly(row, todo_.data(), static_cast<int>(todo_.size()), rows, columns);
}

}  // namespace engine
