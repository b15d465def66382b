#include "all_steps.h"

#include <filesystem>

#include "cal_text.h"
#include "file_safety/file_identity.h"
#include "grid_step.h"
#include "image_step.h"
#include "ratio_step.h"
#include "refused_output.h"
#include "temporary_folder.h"
#include "ucal32.h"

namespace ucal32 {
namespace {

// The run's folder was put out of its place by another user: the run
// stops, saying so. (Its files, reached through the folder's descriptor,
// are its own all the same.)
int moved_away(const TemporaryFolder &temp, int code) {
    set_refusal(temp.moved_away());
    return code;
}

}  // namespace

int run_all_steps(const AllSettings &s) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(s.data_file, error)) return UCAL32_NO_DATA_FILE;
    if (!std::filesystem::exists(s.background, error)) return UCAL32_NO_BACKGROUND;
    // The image step compares its output with its own inputs (the grid and
    // the background); the station file is an input of the whole run.
    if (engine::same_file(s.output_image, s.data_file)) return UCAL32_CANNOT_CREATE_IMAGE;
    // The intermediate files lie in a folder of the run's own, reached
    // through its descriptor and removed with them when the run ends.
    TemporaryFolder temp(s.temp_dir);
    if (!temp.made()) return UCAL32_CANNOT_CREATE_RATIO;
    const RatioSettings ratio{
        .data_file = s.data_file,
        .ratio_file = kRatioFileName,
        .background = s.background,
        .relation = s.relation,
        .pixels = s.pixels,
        .delimiter = s.delimiter,
        .missing = s.missing,
        .keep_missing = "N",
        .run = &temp,
    };
    const GridSettings grid{
        .ratio_file = kRatioFileName,
        .grid_file = kGridFileName,
        .background = s.background,
        .distance = s.distance,
        .radius = s.radius,
        .stations = s.stations,
        .missing = s.missing,
        .run = &temp,
    };
    const ImageSettings image{
        .grid_file = kGridFileName,
        .output_image = s.output_image,
        .background = s.background,
        .relation = s.relation,
        .image_type = s.image_type,
        .slope = s.slope,
        .intercept = s.intercept,
        .run = &temp,
    };
    // Settings of the later steps are refused before the first one writes.
    RatioOptions ratio_options;
    GridOptions grid_options;
    ImageOptions image_options;
    if (int code = read_ratio_settings(ratio, ratio_options)) return code;
    if (int code = read_grid_settings(grid, grid_options)) return code;
    if (int code = read_image_settings(image, image_options)) return code;
    if (int code = run_ratio_step(ratio)) return code;
    // A step reads only what the run wrote before it; a run whose folder
    // was moved away stops.
    if (!temp.still_ours()) return moved_away(temp, UCAL32_CANNOT_CREATE_GRID);
    if (int code = run_grid_step(grid)) return code;
    if (!temp.still_ours()) return moved_away(temp, UCAL32_CANNOT_CREATE_IMAGE);
    return run_image_step(image);
}

}  // namespace ucal32
