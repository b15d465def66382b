// References to the cells of a sheet as a workbook writes them ("B12").
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// "B12" as row 11, column 1 (zero-based); false when it is no reference.
bool parse_reference(std::string_view ref, std::size_t &row, std::size_t &column);

}  // namespace engine
