// Statistics of image series over the features of a map ("PROCESS STATS
// MAX" and its six siblings): for every feature and every image of a list,
// one statistic of the image's pixels under the feature's mask, collected
// in a statistics table with one value column per image.
//
// The first image of the list is the reference: the masks are made over
// its grid, its calibration turns classes into values for every image, and
// its DECIMALS (0 for COUNT) are the table's. Every image must have its
// grid. Each image is read once, row by row, counting the classes of the
// pixels of every feature's runs (a pixel shared by two runs counts twice);
// every statistic comes from those 256 class counters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "file_safety/output_file.h"
#include "image/image_list.h"
#include "image/orb_header.h"
#include "vector/feature_masks.h"

namespace engine {

// The classes counted as valid and the share of valid pixels a feature
// needs (a percentage; 0: one valid pixel suffices).
struct ValidClasses {
    int lower = 0;
    int upper = 255;  // below lower: no class is valid
    uint8_t share = 50;
};

// The valid classes of a command: the thresholds when either is not 0,
// else the header's LOWER to UPPER when either is not 0, else 0 to 255; a
// percent above 100 counts as 50.
ValidClasses stats_valid_classes(uint8_t threshold_lower, uint8_t threshold_upper, uint8_t threshold_percent,
                                 const OrbHeader &reference);

using ClassCounters = std::array<uint32_t, 256>;

// The statistic of the letter (X max, M min, A average, I median, D
// standard deviation, T range, N count) of one feature in one image from
// its class counters and its pixel total, as values of the reference's
// calibration: -9999 when the feature has no valid pixel or fewer than the
// share (COUNT is never missing).
double feature_statistic(char letter, const ClassCounters &counters, uint64_t total, const ValidClasses &valid,
                         const OrbHeader &reference);

// Where the table goes: a text table or the first sheet of a workbook.
// `existing` is the file an existing table is read from (it may not exist);
// `output` is the open output, a text output for a text table and a binary
// one for a workbook.
struct StatsTableFile {
    std::string existing;
    bool workbook = false;
    OutputFile *output = nullptr;
};

struct StatsRequest {
    char letter = 'A';
    uint8_t window_size = 1;
    uint8_t threshold_lower = 0;
    uint8_t threshold_upper = 0;
    uint8_t threshold_percent = 50;
};

// The worker: the masks of the map over the first image, the existing
// table read back, one column per image of the list filled, the whole
// table written into the output. Status texts: the masks' "Creating mask
// for ...", then "<image file> - <name1>" per image and feature. Failures
// set the pending error and write nothing; a stop request writes nothing
// either. Messages: "Image headers do not match" and "Unable to fill bins"
// (routine "stats.get_stats.image_loop"), those of the masks and of the
// table.
//
// Returns what the driver tells the host once the output is in place:
// where a new table went when a workbook's first worksheet, which it was
// written into, is not the one holding a table of the map's names (none
// when the command failed or was stopped before writing).
std::vector<std::string> get_stats(file_list &list, OpenMap &map, const StatsTableFile &table,
                                   const StatsRequest &request);

}  // namespace engine
