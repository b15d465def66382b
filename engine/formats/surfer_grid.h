// Surfer 6 binary grids: the one reader and writer of the format.
//
// Layout (little-endian): the four characters "DSBB"; nx (columns) and ny
// (rows) as signed 16-bit numbers; xlo, xhi, ylo, yhi, zlo, zhi as doubles;
// then ny rows of nx 32-bit floats. The first row lies at ylo and the last
// at yhi; each row runs from xlo to xhi. Grid nodes are points: xlo is the
// first column's node, xhi the last's. A node without a value holds the
// blank, 1.70141e38.
//
// Every function reports a failure through the pending error (routine
// labels "surfer.<function>") and returns false. A file that does not start
// with "DSBB" (a Surfer 7 or text grid, or no grid at all) and a grid of
// fewer than 2 rows or columns are refused when read, and cannot be written.
//
// Streaming use (images of any height, row by row):
//     SurferGrid grid;                          // values left empty
//     if (!read_surfer_header(file, grid)) return;
//     std::vector<float> row(grid.nx);
//     for (int32_t r = 0; r < grid.ny; ++r) if (!read_surfer_row(file, row)) return;
// Whole-grid use: read_surfer_grid / write_surfer_grid with grid.values;
// a command writes its grid whole or not at all through an OutputFile:
//     OutputFile out;
//     if (!out.create(grid_name, {input_names...})) return;
//     if (write_surfer_grid(out.binary(), grid)) out.commit();
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/files.h"

namespace engine {

// Surfer's mark of a node without a value; readers take every value at or
// above it as blank.
constexpr float kSurferBlank = 1.70141e38f;
constexpr int kSurferHeaderSize = 56;
// A grid side must be 2 to 32767 (the header's 16-bit fields).
constexpr int32_t kSurferMinSide = 2;
constexpr int32_t kSurferMaxSide = 32767;

struct SurferGrid {
    int32_t nx = 0;  // columns
    int32_t ny = 0;  // rows
    double xlo = 0, xhi = 0;
    double ylo = 0, yhi = 0;
    double zlo = 0, zhi = 0;
    // ny rows of nx values, row 0 at ylo; empty when only the header is used.
    std::vector<float> values;

    float &at(int32_t row, int32_t column) { return values[index(row, column)]; }
    float at(int32_t row, int32_t column) const { return values[index(row, column)]; }

private:
    std::size_t index(int32_t row, int32_t column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(column);
    }
};

inline bool is_surfer_blank(float value) { return value >= kSurferBlank; }

// Reads the 56-byte header at the file's position into the grid's header
// fields (values untouched); the file is left at the first row. Refuses a
// file not starting with "DSBB" and sides below 2.
bool read_surfer_header(BinaryFile &file, SurferGrid &grid);

// Writes the header fields as 56 bytes at the file's position; refuses
// sides outside 2 to 32767.
bool write_surfer_header(BinaryFile &file, const SurferGrid &grid);

// One row of row.size() floats at the file's position (or several rows
// in turn, whose values follow each other in the file as in the span).
bool read_surfer_row(BinaryFile &file, std::span<float> row);
bool write_surfer_row(BinaryFile &file, std::span<const float> row);

// The header and all nx * ny values. The read refuses a file shorter than
// its header says (before allocating anything).
bool read_surfer_grid(BinaryFile &file, SurferGrid &grid);
// The write refuses values whose count is not nx * ny.
bool write_surfer_grid(BinaryFile &file, const SurferGrid &grid);

// Sets zlo and zhi to the smallest and the largest value that is not blank;
// a grid of blanks only gets 0 and 0.
void surfer_set_z_range(SurferGrid &grid);

}  // namespace engine
