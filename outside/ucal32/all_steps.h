// The three steps in one run through the temporary directory (CalAll).
#pragma once

#include <cstdint>
#include <string>

namespace ucal32 {

struct AllSettings {
    std::string temp_dir;
    std::string data_file;
    std::string background;
    std::string relation;
    int32_t pixels = 1;
    std::string delimiter;
    std::string missing;
    std::string distance;
    std::string radius;
    int32_t stations = 0;
    std::string output_image;
    int32_t image_type = 200;
    std::string slope;
    std::string intercept;
};

// Names of the intermediate files in the run's folder (temporary_folder.h)
// inside the temporary directory.
constexpr const char *kRatioFileName = "torva_ratio.dat";
constexpr const char *kGridFileName = "torva_grid.grd";

// Checks every setting of the three steps, then runs them with
// keep-missing "N", their intermediate files in a folder of the run's own
// inside the temporary directory, removed when the run ends. 0 or the code
// of the first failure; a folder that cannot be made is code 3
// (UCAL32_CANNOT_CREATE_RATIO), the refusal's words told (refused_output.h).
int run_all_steps(const AllSettings &settings);

}  // namespace ucal32
