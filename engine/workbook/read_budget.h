// The bounds within which a workbook is read: a few kilobytes of zip
// archive can unpack to millions of cells, or to one text copied into
// every cell, so a reading keeps no more cells and text than its budget
// allows and lists of no more than kMaxListEntries entries.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "workbook/workbook.h"

namespace engine {

// The longest list a part of a workbook is read with: relationships,
// sheets, column ranges (a spreadsheet program makes at most 64000 cell
// formats), formulas over several cells.
constexpr std::size_t kMaxListEntries = 65536;

// What a reading may still keep: the cells of the first sheet and the
// bytes of every text (shared texts, cells' texts and formulas).
struct ReadBudget {
    std::size_t cells;
    std::size_t text_bytes;
    std::size_t max_cells;
    std::size_t max_text_bytes;

    explicit ReadBudget(std::size_t most_cells)
        : cells(most_cells),
          text_bytes(most_cells > std::numeric_limits<std::size_t>::max() / kWorkbookTextPerCell
                         ? std::numeric_limits<std::size_t>::max()
                         : most_cells * kWorkbookTextPerCell),
          max_cells(most_cells),
          max_text_bytes(text_bytes) {}

    std::string texts_passed() const { return "its texts take more than " + std::to_string(max_text_bytes) + " bytes"; }
    // Appends a piece of text read, within what texts may still take;
    // false when it would take more.
    bool append(std::string &to, std::string_view piece) const {
        if (to.size() + piece.size() > text_bytes) return false;
        to += piece;
        return true;
    }
    // Takes a text kept; false when texts may not take that much more.
    bool spend(std::size_t bytes) {
        if (bytes > text_bytes) return false;
        text_bytes -= bytes;
        return true;
    }
};

}  // namespace engine
