// The image step: the grid's ratios applied to the background pixel by
// pixel, written as an 8-bit ORB image on the background's grid (see
// interfaces/ucal32.h for the rules).
#pragma once

#include <cstdint>
#include <string>

#include "relation.h"

namespace ucal32 {

class TemporaryFolder;

struct ImageSettings {
    // A name the caller gives; within a run (`run` set), the name of the
    // run's own grid in its folder (temporary_folder.h).
    std::string grid_file;
    std::string output_image;
    std::string background;
    std::string relation;
    int32_t image_type = 200;
    std::string slope;
    std::string intercept;
    // The folder of the run's own files, for the steps of CalAll; null for
    // a step called alone.
    TemporaryFolder *run = nullptr;
};

// The settings that need no file, read; slope and intercept rounded as the
// image header stores them.
struct ImageOptions {
    Relation relation = Relation::P;
    double slope = 1;
    double intercept = 0;
};

// Checks and reads the settings that need no file: relation, image type,
// slope and intercept. 0 or the code of the first that fails.
int read_image_settings(const ImageSettings &settings, ImageOptions &options);

// Checks everything, then writes the image. 0 or a code; on failure
// nothing is written.
int run_image_step(const ImageSettings &settings);

}  // namespace ucal32
