// The first worksheet's part read for an extension in place
// (workbook_reader.h), or another worksheet's where a table may stand
// (WorkbookExtension::sheet_with_names): the values and formulas of the
// cells of its rows read, where its rows, cells, data and dimension lie,
// its column styles and whether it is protected.
//
// Only the sheet's own cells are read: rows, cells, values, formulas and
// columns are taken inside <sheetData> and <cols> of the workbook's own
// namespace, each inside the element it belongs to. What else the sheet
// holds (drawings, form controls, embedded objects, extensions with their
// own rows, columns and formulas) is passed over and kept as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/read_budget.h"
#include "workbook/workbook_layout.h"
#include "workbook/xml_part.h"

namespace engine {

class SheetReader : public XmlHandler {
public:
    // Reads into the layout and the sheet's cells; `shared` are the
    // workbook's shared texts. Cells and texts count against the budget.
    SheetReader(SheetLayout &layout, Worksheet &sheet, const std::vector<std::string> &shared, ReadBudget &budget)
        : layout_(layout), sheet_(sheet), shared_(shared), budget_(budget) {}

    void start(std::string_view name, const char **a) override;
    void end(std::string_view name) override;
    void text(std::string_view t) override;

private:
    // The sheet's own elements, each inside the one before it on the path.
    enum class In { kWorksheet, kSheetData, kRow, kCell, kValue, kFormula, kInline, kRun, kText, kCols, kLeaf };

    // What the element `name` of the workbook's namespace is inside the
    // element the path stands in; false for none of the sheet's own.
    bool own_element(std::string_view name, In &in) const;
    void refuse(const std::string &why) { refusal = "in sheet \"" + layout_.name + "\" " + why; }
    void start_row(const char **a);
    void start_cell(const char **a);
    void start_formula(const char **a);
    void read_column(const char **a);
    void finish_cell();

    SheetLayout &layout_;
    Worksheet &sheet_;
    const std::vector<std::string> &shared_;
    ReadBudget &budget_;
    std::vector<In> path_;           // the sheet's own elements the parse stands in
    std::size_t foreign_depth_ = 0;  // elements open inside another element, not the sheet's own
    RowPlace *row_place_ = nullptr;
    std::size_t row_ = static_cast<std::size_t>(-1);
    std::size_t column_ = static_cast<std::size_t>(-1);
    uint64_t cell_begin_ = 0;
    std::string type_, style_, value_, inline_, formula_;
    bool has_reference_ = true;
    bool has_value_ = false, has_formula_ = false;
    bool spans_cells_ = false;  // the cell's formula added the last of layout_.formula_ranges
};

}  // namespace engine
