// "PROCESS REPROJECT": resamples a native image into the grid of a
// reference image by nearest neighbour through the two images' projections.
#pragma once

#include <cstdint>

#include "common/files.h"

namespace engine {

// Memory the reprojection may hold for rows of the input (bytes).
constexpr int64_t kReprojectRowBudget = int64_t{512} << 20;

// How the reprojection found its pixels' sources: of `pixels` output
// pixels, `lattice` were projected exactly as points of the lattice the
// others are interpolated from, `exact` projected exactly where the
// interpolation could not settle them.
struct ReprojectTally {
    int64_t pixels = 0;
    int64_t lattice = 0;
    int64_t exact = 0;
};

// Writes to `output` (open, at its start) the reference's grid (projection,
// size, centre, pixel size, parallels) filled with the input's pixels: each
// output pixel takes the input pixel nearest to its geographic position
// (row and column rounded halves to even), or the input's MISSING where
// that position is outside the input or has none. The output header is the
// reference's with the title "Process Reproject" and the input's image
// type, bit depth, LOWER, UPPER, MISSING, M, B and DECIMALS. Input rows are
// read as whole rows and kept in memory (at most `row_budget` bytes of
// them); the output is written row by row after its header, with progress
// per output row; a stop request ends the work without an error. Failures
// set the pending error. Each pixel's input pixel is found as
// reproject_sources.h says; `tally`, when given, receives how.
void pix_project(BinaryFile &input, BinaryFile &reference, BinaryFile &output, int64_t row_budget = kReprojectRowBudget,
                 ReprojectTally *tally = nullptr);

}  // namespace engine
