// What the formulas of a workbook read, indexed for the search of the ones
// that read a change (formula_dependencies.h): rectangles of cells on one
// sheet or a range of sheets, each with the number of its reader. A cell
// or an area that changed hands out, once, the reader of every rectangle
// it falls in; a rectangle handed out is taken out, so that a search over
// many changes visits each rectangle once.
//
// The sheets are a segment tree: a rectangle over a range of sheets is kept
// at the few nodes that cover the range, and a sheet's query visits the
// nodes above its own. Within a node the rows are one too, over the row
// bounds of its rectangles; within a node of rows the columns are a list
// ordered by first column with the greatest last column of each part, so
// that a query walks only to the rectangles it takes.
//
//     AreaIndex index(2);
//     index.add(0, 0, {0, 2, 9, 2}, 7);        // C1:C10 of sheet 0, read by 7
//     index.build();
//     std::vector<uint32_t> found;
//     index.take(0, {4, 2, 4, 2}, found);      // C5: found {7}
//     index.take(0, {5, 2, 5, 2}, found);      // C6: nothing more
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "workbook/cell_reference.h"

namespace engine {

class AreaIndex {
public:
    explicit AreaIndex(std::size_t sheets);
    ~AreaIndex();
    AreaIndex(const AreaIndex &) = delete;
    AreaIndex &operator=(const AreaIndex &) = delete;

    // A rectangle read on the sheets first to last (of those the index
    // was made for: a range beyond them is cut to them). Before build().
    void add(std::size_t first_sheet, std::size_t last_sheet, const CellRange &cells, std::uint32_t reader);
    // Orders what was added; once, after the last add().
    void build();
    // Appends the readers of the rectangles not taken yet that overlap
    // `cells` on `sheet` to `found`, and takes those rectangles out (a
    // reader with several of them is handed out once for each). Gives the
    // work it took: the nodes it visited and the rectangles it took.
    std::size_t take(std::size_t sheet, const CellRange &cells, std::vector<std::uint32_t> &found);

private:
    class Rows;
    std::size_t leaves_ = 1;
    std::vector<Rows> nodes_;  // 2 * leaves_, node 1 the root
};

}  // namespace engine
