// The grid step: the stations' ratios spread over a Surfer 6 binary grid
// that covers the background (see interfaces/ucal32.h for the rules).
#pragma once

#include <cstdint>
#include <string>

#include "background.h"
#include "formats/surfer_grid.h"

namespace ucal32 {

class TemporaryFolder;

struct GridSettings {
    // Names the caller gives; within a run (`run` set), the names of the
    // run's own files in its folder (temporary_folder.h).
    std::string ratio_file;
    std::string grid_file;
    std::string background;
    std::string distance;  // km between grid lines
    std::string radius;    // km around a node
    int32_t stations = 0;  // nearest stations per node; 0 or less: all
    std::string missing;
    // The folder of the run's own files, for the steps of CalAll; null for
    // a step called alone.
    TemporaryFolder *run = nullptr;
};

// The distance and the radius (km) of the settings.
struct GridOptions {
    double distance = 0;
    double radius = 0;
};

// Checks and reads the settings that need no file. 0 or the code of the
// first that fails.
int read_grid_settings(const GridSettings &settings, GridOptions &options);

// The header of the grid over the extent with nodes `distance` km apart.
// 0, or UCAL32_GRID_TOO_LARGE for more than 16000 nodes across or down.
int grid_layout(const Extent &extent, double distance_km, engine::SurferGrid &grid);

// Checks everything, then writes the grid. 0 or a code; on failure
// nothing is written.
int run_grid_step(const GridSettings &settings);

}  // namespace ucal32
