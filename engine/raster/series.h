// Series statistics over native 8-bit images named in a list file, and the
// difference of two images. Both write a new image of the first image's
// size: its header first, then the output chunk by chunk.
//
// The images are opened once and read together in one pass, in chunks
// whose total memory stays within a fixed budget (never more than the
// memory available), whatever the size of the images. Progress is reported
// after every chunk; a stop request ends the work without an error.
// An image that is not 8-bit is refused ("Image <name> is not an 8-bit
// image.") before anything is written. Failures set the pending error
// (routines "pix_proc.<routine>").
#pragma once

#include <cstdint>
#include <string_view>

#include "common/files.h"
#include "image/image_list.h"
#include "image/orb_header.h"

namespace engine {

// Total bytes of the chunk buffers of one command (inputs and output).
constexpr int64_t kSeriesChunkBudget = int64_t{64} << 20;

// Changes the budget of the following commands (a host with little memory,
// or a test that wants many chunks); 0 restores kSeriesChunkBudget.
void set_series_chunk_budget(int64_t bytes);

// The valid range, missing class and flag rule of a series or difference,
// taken from the thresholds and the first image's header.
struct SeriesRules {
    int valid_lower;
    int valid_upper;
    uint8_t missing_class;
    bool flag_types;
};

// The valid range is the thresholds when they are not both 0 and upper >
// lower; else the header's LOWER to UPPER when they are not both 0 and
// LOWER < UPPER; else 0 to 255. The missing class is the header's MISSING;
// flag_types holds for the types 10 to 14 and 110 to 114.
SeriesRules series_rules(const OrbHeader &first, uint8_t lower_threshold, uint8_t upper_threshold);

// Runs the statistic `selector` (one of X M A I R S C V L W H Z) over the
// images of the list (read from a list file) into `output` (open, empty). The title is laid over the blank title of the
// output header; `factor` is the factor of S and L and the deviation of Z.
void process_images(file_list &list, BinaryFile &output, char selector, uint8_t lower_threshold,
                    uint8_t upper_threshold, std::string_view title, double factor);

// Writes first minus second into `output` (three open files).
void process_differences(BinaryFile &first, BinaryFile &second, BinaryFile &output, uint8_t lower_threshold,
                         uint8_t upper_threshold);

// The chunk length for `image_count` inputs and one output within the
// budget and the memory available; at most 1 MiB and at most `pixels`.
int64_t series_chunk_length(int image_count, int64_t pixels);

}  // namespace engine
