/*
 * Reads and writes cell references in the A1 style, a run of letters for the column followed by
 * decimal digits for the row, and ranges as two such references joined by a colon. Columns count
 * as bijective base 26, with A as 1 and Z as 26, converted to zero-based numbers only after
 * parsing.
 */
#include "workbook/cell_reference.h"

#include "workbook/workbook.h"

namespace engine {

namespace {

// The column letter's number (A or a 1, Z or z 26); 0 for no letter.
std::size_t column_letter(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<std::size_t>(c - 'A' + 1);
    if (c >= 'a' && c <= 'z') return static_cast<std::size_t>(c - 'a' + 1);
    return 0;
}

}  // namespace

bool parse_reference(std::string_view ref, std::size_t &row, std::size_t &column) {
    std::size_t i = 0, c = 0, r = 0;
    while (i < ref.size() && column_letter(ref[i]) != 0 && c <= kWorkbookColumns) c = c * 26 + column_letter(ref[i++]);
    const std::size_t letters = i;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= kWorkbookRows)
        r = r * 10 + static_cast<std::size_t>(ref[i++] - '0');
    // This rejects input with no letters, no digits, anything after the digits, or row 0 such as
    // "A0".
    if (letters == 0 || i == letters || i != ref.size() || c == 0 || r == 0) return false;
    row = r - 1;
    column = c - 1;
    return true;
}

std::string cell_reference(std::size_t row, std::size_t column) {
    std::string letters;
    // For column 27, `c` starts at 28: 27 % 26 gives 'B', then `c` becomes 1, which gives 'A', so
    // the result is "AB".
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

std::string CellRange::text() const {
    const std::string first = cell_reference(first_row, first_column);
    return first_row == last_row && first_column == last_column ? first
                                                                : first + ":" + cell_reference(last_row, last_column);
}

bool parse_range(std::string_view text, CellRange &range) {
    const std::size_t colon = text.find(':');
    // With no colon, substr(0, npos) is the whole text.
    if (!parse_reference(text.substr(0, colon), range.first_row, range.first_column)) return false;
    if (colon == std::string_view::npos) {
        range.last_row = range.first_row;
        range.last_column = range.first_column;
        return true;
    }
    return parse_reference(text.substr(colon + 1), range.last_row, range.last_column);
}

}  // namespace engine
