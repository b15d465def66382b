// The ratio step: station values against the background's values, written
// as a ratio file (see interfaces/ucal32.h for the file and the rules).
#pragma once

#include <cstdint>
#include <string>

#include "relation.h"

namespace ucal32 {

class TemporaryFolder;

struct RatioSettings {
    std::string data_file;
    // A name the caller gives; within a run (`run` set), the name of the
    // run's own file in its folder (temporary_folder.h).
    std::string ratio_file;
    std::string background;
    std::string relation;
    int32_t pixels = 1;
    std::string delimiter;
    std::string missing;
    std::string keep_missing;
    // The folder of the run's own files, for the steps of CalAll; null for
    // a step called alone.
    TemporaryFolder *run = nullptr;
};

// The settings that need no file, read: relation, delimiter and
// keep-missing (pixels are only checked).
struct RatioOptions {
    Relation relation = Relation::P;
    char delimiter = ',';
    bool keep_missing = false;
};

// Checks and reads the settings that need no file. 0 or the code of the
// first that fails.
int read_ratio_settings(const RatioSettings &settings, RatioOptions &options);

// Checks everything, then writes the ratio file. 0 or a code; on failure
// nothing is written.
int run_ratio_step(const RatioSettings &settings);

}  // namespace ucal32
