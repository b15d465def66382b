// References to the cells of a sheet as a workbook writes them: "B12" for
// a cell, "C2:C9" for a range. A workbook's writer may spell the column in
// small letters ("c2:c13"), which a spreadsheet program reads as the same
// cells: they are read in any letter case, and written in capitals.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// "B12" (or "b12") as row 11, column 1 (zero-based); false when it is no
// reference.
bool parse_reference(std::string_view ref, std::size_t &row, std::size_t &column);
// Row 11, column 1 (zero-based) as "B12".
std::string cell_reference(std::size_t row, std::size_t column);

// A rectangle of cells, its corners included (zero-based).
struct CellRange {
    std::size_t first_row = 0, first_column = 0, last_row = 0, last_column = 0;
    bool holds(std::size_t row, std::size_t column) const {
        return row >= first_row && row <= last_row && column >= first_column && column <= last_column;
    }
    // "C2:C9"; a range of one cell "C2".
    std::string text() const;
};
// "C2:C9", or "C2" for one cell, as a range; false when it is none.
bool parse_range(std::string_view text, CellRange &range);

}  // namespace engine
