#include "workbook/cell_reference.h"

#include "workbook/workbook.h"

namespace engine {

bool parse_reference(std::string_view ref, std::size_t &row, std::size_t &column) {
    std::size_t i = 0, c = 0, r = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && c <= kWorkbookColumns)
        c = c * 26 + static_cast<std::size_t>(ref[i++] - 'A' + 1);
    const std::size_t letters = i;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= kWorkbookRows)
        r = r * 10 + static_cast<std::size_t>(ref[i++] - '0');
    if (letters == 0 || i == letters || i != ref.size() || c == 0 || r == 0) return false;
    row = r - 1;
    column = c - 1;
    return true;
}

}  // namespace engine
