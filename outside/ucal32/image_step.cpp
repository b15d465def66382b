#include "image_step.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "background.h"
#include "common/pending_error.h"
#include "common/real6.h"
#include "common/runaway.h"
#include "common/thread_pool.h"
#include "file_safety/output_file.h"
#include "formats/surfer_grid.h"
#include "image/image_types.h"
#include "refused_output.h"
#include "temporary_folder.h"
#include "ucal32.h"

namespace ucal32 {
namespace {

// Calibrations the header's 6-byte reals can hold.
constexpr double kLargestCalibration = 1e37;
// How far (in node spacings) a pixel may lie outside the grid and still
// take the border nodes, and how close to a node line it lies on it: the
// rounding of the positions.
constexpr double kGridTolerance = 1e-6;

// A fraction between nodes, with rounding noise at either end removed.
double snapped(double f) {
    if (f < kGridTolerance) return 0;
    if (f > 1 - kGridTolerance) return 1;
    return f;
}
// Classes of the types that keep the calibration of their header.
constexpr uint8_t kKeptLower = 0, kKeptUpper = 254, kKeptMissing = 255;
constexpr int kMostDecimals = 6;

// A number the header can hold, rounded as the header stores it.
bool calibration_of(const std::string &text, double &value) {
    if (!parse_number(text, value) || !(std::fabs(value) < kLargestCalibration)) return false;
    value = engine::round_real6(value);
    return true;
}

bool is_output_type(int32_t type) {
    return type >= 0 && type <= 255 && engine::image_type_defaults(type).bits_per_pixel == 8;
}

// The fewest decimals (up to 6) that show slope and intercept whole.
uint8_t decimals_of(double slope, double intercept) {
    double scale = 1;
    for (int d = 0; d < kMostDecimals; ++d, scale *= 10) {
        double a = slope * scale, b = intercept * scale;
        if (std::fabs(a - std::nearbyint(a)) < 1e-6 && std::fabs(b - std::nearbyint(b)) < 1e-6)
            return static_cast<uint8_t>(d);
    }
    return kMostDecimals;
}

// The header of the output: the background's size and map, the type's
// class limits, the given calibration.
engine::OrbHeader output_header(const engine::OrbHeader &background, int32_t type, double slope, double intercept) {
    engine::OrbHeader h;
    engine::hdr_init(h);
    h.IMAGE_TYPE = static_cast<uint8_t>(type);
    engine::hdr_type_defaults(h);
    const engine::ImageTypeDefaults &defaults = engine::image_type_defaults(type);
    if (defaults.keeps_calibration) {
        h.LOWER = kKeptLower;
        h.UPPER = kKeptUpper;
        h.MISSING = kKeptMissing;
        h.DECIMALS = decimals_of(slope, intercept);
    }
    h.BITS_PER_PIXEL = 8;
    h.M = slope;
    h.B = intercept;
    h.PROJECTION = background.PROJECTION;
    h.HEIGHT = background.HEIGHT;
    h.WIDTH = background.WIDTH;
    h.LAT_CENTER = background.LAT_CENTER;
    h.LONG_CENTER = background.LONG_CENTER;
    h.X_CENTER = background.X_CENTER;
    h.Y_CENTER = background.Y_CENTER;
    h.DX = background.DX;
    h.DY = background.DY;
    h.PARALLEL1 = background.PARALLEL1;
    h.PARALLEL2 = background.PARALLEL2;
    engine::hdr_set_title(h, "Process TORVA Image");
    return h;
}

// The grid's ratio at a position, bilinear from the four nodes around it;
// false outside the grid or next to a blank node.
class GridRatio {
public:
    explicit GridRatio(const engine::SurferGrid &grid)
        : grid_(grid), dx_((grid.xhi - grid.xlo) / (grid.nx - 1)), dy_((grid.yhi - grid.ylo) / (grid.ny - 1)) {}

    bool usable() const { return std::isfinite(dx_) && std::isfinite(dy_) && dx_ > 0 && dy_ > 0; }

    bool at(double lon, double lat, double &ratio) const {
        double gx = (lon - grid_.xlo) / dx_, gy = (lat - grid_.ylo) / dy_;
        if (!(gx >= -kGridTolerance && gx <= grid_.nx - 1 + kGridTolerance)) return false;
        if (!(gy >= -kGridTolerance && gy <= grid_.ny - 1 + kGridTolerance)) return false;
        int32_t i = std::clamp(static_cast<int32_t>(std::floor(gx)), 0, grid_.nx - 2);
        int32_t j = std::clamp(static_cast<int32_t>(std::floor(gy)), 0, grid_.ny - 2);
        double t = snapped(gx - i), u = snapped(gy - j);
        // A node counts only where its weight is not 0.
        const float n00 = grid_.at(j, i), n01 = grid_.at(j, i + 1);
        const float n10 = grid_.at(j + 1, i), n11 = grid_.at(j + 1, i + 1);
        if ((t < 1 && u < 1 && engine::is_surfer_blank(n00)) || (t > 0 && u < 1 && engine::is_surfer_blank(n01)) ||
            (t < 1 && u > 0 && engine::is_surfer_blank(n10)) || (t > 0 && u > 0 && engine::is_surfer_blank(n11)))
            return false;
        // In two stages, so that equal nodes give their value exactly.
        auto lerp = [](double a, double b, double f) { return f == 0 ? a : f == 1 ? b : a + f * (b - a); };
        ratio = lerp(lerp(n00, n01, t), lerp(n10, n11, t), u);
        return true;
    }

private:
    const engine::SurferGrid &grid_;
    double dx_, dy_;
};

}  // namespace

int read_image_settings(const ImageSettings &s, ImageOptions &o) {
    if (!relation_of(s.relation.c_str(), o.relation)) return UCAL32_BAD_RELATION;
    if (!is_output_type(s.image_type)) return UCAL32_BAD_IMAGE_TYPE;
    if (!calibration_of(s.slope, o.slope) || o.slope == 0) return UCAL32_BAD_SLOPE;
    if (!calibration_of(s.intercept, o.intercept)) return UCAL32_BAD_INTERCEPT;
    return 0;
}

int run_image_step(const ImageSettings &s) {
    // The run's own grid is read through its folder's descriptor, and only
    // as the grid step wrote it.
    engine::BinaryFile grid_file;
    std::error_code error;
    if (s.run ? !s.run->open(grid_file, s.grid_file) : !std::filesystem::is_regular_file(s.grid_file, error))
        return UCAL32_NO_GRID_FILE;
    Background background;
    int code = background.open(s.background);
    if (code == UCAL32_NO_BACKGROUND) return code;
    ImageOptions options;
    if (int settings = read_image_settings(s, options)) return settings;
    if (code) return code;
    const Relation relation = options.relation;
    const double slope = options.slope, intercept = options.intercept;

    engine::SurferGrid grid;
    if (!s.run && !engine::OpenFile(grid_file, s.grid_file, engine::kRead)) {
        engine::clear_dll_error();
        return UCAL32_NO_GRID_FILE;
    }
    if (!engine::read_surfer_grid(grid_file, grid)) {
        engine::clear_dll_error();
        return UCAL32_BAD_GRID;
    }
    GridRatio ratios(grid);
    if (!ratios.usable()) return UCAL32_BAD_GRID;

    engine::OrbHeader header = output_header(background.header(), s.image_type, slope, intercept);
    // The run's grid is compared with the output as the file open here (the
    // system's name of the open file), its name in the run's folder telling
    // nothing: an output name that leads into the run's folder is refused.
    const std::string grid_input =
        s.run ? "/proc/self/fd/" + std::to_string(::fileno(grid_file.handle())) : s.grid_file;
    engine::OutputFile out;
    const bool made = out.create(s.output_image, {grid_input, s.background});
    engine::AdoptFile(grid_file, nullptr, {});
    if (!made) return refused_output_code(UCAL32_CANNOT_CREATE_IMAGE);
    if (!engine::hdr_write(out.binary(), header)) return refused_output_code(UCAL32_CANNOT_CREATE_IMAGE);
    // The rows are computed on the thread pool, one row a block, each slot
    // with its own buffers; the calling thread reports the progress of each
    // row and writes it in row order, so the image is the same on any
    // number of threads. A failed read of a row is raised when its turn
    // comes, after its progress, as a read on the calling thread would be.
    const engine::MapProjection &projection = background.projection();
    const int slots = engine::block_slots();
    const auto width = static_cast<std::size_t>(background.width());
    struct Slot {
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> classes;
        std::vector<uint8_t> row;
        std::exception_ptr error;
    };
    std::vector<Slot> slot_data(static_cast<std::size_t>(slots));
    for (Slot &slot : slot_data) slot.row.resize(width);
    const engine::BlockWork work = [&](int64_t block, int slot) {
        Slot &here = slot_data[static_cast<std::size_t>(slot)];
        const int r = static_cast<int>(block);
        try {
            background.read_row(r, here.bytes, here.classes);
        } catch (...) {
            here.error = std::current_exception();
            return;
        }
        for (std::size_t c = 0; c < width; ++c) {
            double v = 0, lat = 0, lon = 0, ratio = 0;
            uint8_t &out_class = here.row[c];
            out_class = header.MISSING;
            if (!background.value_of(here.classes[c], v)) continue;
            if (!projection.rowcol_to_latlon(r, static_cast<int>(c), lat, lon) || !ratios.at(lon, lat, ratio)) continue;
            if (relation == Relation::N && v == 0) continue;
            double value = relation == Relation::P ? ratio * v : ratio / v;
            double q = std::nearbyint((value - intercept) / slope);  // halves to even
            if (std::isnan(q)) continue;
            out_class = static_cast<uint8_t>(std::clamp(q, double(header.LOWER), double(header.UPPER)));
        }
    };
    bool aborted = false, failed = false;
    const engine::BlockFinish finish = [&](int64_t block, int slot) {
        if (engine::run_away_progress(static_cast<int32_t>(block), background.height())) {
            aborted = true;
            return false;
        }
        Slot &here = slot_data[static_cast<std::size_t>(slot)];
        if (here.error) std::rethrow_exception(std::exchange(here.error, nullptr));
        if (!engine::file_write_exactly(out.binary(), here.row.data(), here.row.size())) {
            failed = true;
            return false;
        }
        return true;
    };
    engine::run_blocks(background.height(), slots, work, finish);
    if (aborted) return UCAL32_ABORTED;
    // A write that fails (a full disk) says which file, and the system's
    // reason.
    if (failed) return refused_output_code(UCAL32_CANNOT_CREATE_IMAGE);
    engine::run_away_progress(background.height(), background.height());
    if (engine::run_away_requested()) return UCAL32_ABORTED;
    if (!out.commit()) return refused_output_code(UCAL32_CANNOT_CREATE_IMAGE);
    return 0;
}

}  // namespace ucal32
