#include "all_steps.h"

#include <filesystem>

#include "cal_text.h"
#include "common/shown_name.h"
#include "file_safety/file_identity.h"
#include "grid_step.h"
#include "image_step.h"
#include "ratio_step.h"
#include "refused_output.h"
#include "temporary_folder.h"
#include "ucal32.h"

namespace ucal32 {
namespace {

// The run's folder was put out of its place by another user: the files in
// the folder now found there are not the run's.
int moved_away(const TemporaryFolder &temp, int code) {
    set_refusal("the folder of the temporary files " + engine::shown_name(temp.path()) +
                " was moved away, and another stands in its place");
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
    // The intermediate files lie in a folder of the run's own, removed with
    // them when the run ends.
    TemporaryFolder temp(s.temp_dir);
    if (!temp.made()) return UCAL32_CANNOT_CREATE_RATIO;
    const std::string ratio_file = temp.file(kRatioFileName);
    const std::string grid_file = temp.file(kGridFileName);
    const RatioSettings ratio{
        .data_file = s.data_file,
        .ratio_file = ratio_file,
        .background = s.background,
        .relation = s.relation,
        .pixels = s.pixels,
        .delimiter = s.delimiter,
        .missing = s.missing,
        .keep_missing = "N",
    };
    const GridSettings grid{
        .ratio_file = ratio_file,
        .grid_file = grid_file,
        .background = s.background,
        .distance = s.distance,
        .radius = s.radius,
        .stations = s.stations,
        .missing = s.missing,
    };
    const ImageSettings image{
        .grid_file = grid_file,
        .output_image = s.output_image,
        .background = s.background,
        .relation = s.relation,
        .image_type = s.image_type,
        .slope = s.slope,
        .intercept = s.intercept,
    };
    // Settings of the later steps are refused before the first one writes.
    RatioOptions ratio_options;
    GridOptions grid_options;
    ImageOptions image_options;
    if (int code = read_ratio_settings(ratio, ratio_options)) return code;
    if (int code = read_grid_settings(grid, grid_options)) return code;
    if (int code = read_image_settings(image, image_options)) return code;
    if (int code = run_ratio_step(ratio)) return code;
    // A step reads only what the run wrote before it.
    if (!temp.still_ours()) return moved_away(temp, UCAL32_CANNOT_CREATE_GRID);
    if (int code = run_grid_step(grid)) return code;
    if (!temp.still_ours()) return moved_away(temp, UCAL32_CANNOT_CREATE_IMAGE);
    return run_image_step(image);
}

}  // namespace ucal32
