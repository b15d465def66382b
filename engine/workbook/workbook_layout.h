// What reading a workbook for an extension in place keeps (workbook_reader.cpp)
// and writing it again uses (workbook_extension.cpp): the parts the table
// touches and where, byte for byte, the elements it may change lie in them.
// Offsets count the unpacked bytes of their part from its start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workbook/cell_reference.h"
#include "workbook/workbook.h"
#include "workbook/xml_part.h"
#include "workbook/zip_archive.h"

namespace engine {

// A <c> element of the first sheet.
struct CellPlace {
    ElementPlace place;
    std::string style;  // its s attribute as written; "" without
    bool has_reference = true;
    bool formula = false;
};

// A <row> element of the first sheet among the rows read.
struct RowPlace {
    ElementPlace place;
    std::string tag;                         // its start tag as written
    uint64_t content_end = 0;                // where its end tag begins (for <row/>, its end)
    std::string style;                       // the style of its cells, when it formats them
    std::map<std::size_t, CellPlace> cells;  // by column
};

// A column range <col min max style>: the style of the cells of columns
// min - 1 to max - 1 (zero-based).
struct ColumnStyle {
    std::size_t first = 0, last = 0;
    std::string style;
};

// A formula over several cells: shared (its cells hold the first's
// formula, shifted), an array or a data table (their cells hold one
// result, which a spreadsheet program changes only whole).
struct FormulaRange {
    enum class Kind { kShared, kArray, kDataTable };
    CellRange cells;
    Kind kind = Kind::kShared;
    std::string text;  // the formula as stored
};

struct SheetLayout {
    std::string part, name;
    std::string prefix;                    // of the main namespace's elements ("x:" or "")
    std::size_t rows_read = 0;             // rows [0, rows_read) are recorded
    std::map<std::size_t, RowPlace> rows;  // the <row> elements among those
    // The first <row> element after them, where rows added at their end go
    // when there is one.
    std::optional<ElementPlace> next_row;
    std::optional<ElementPlace> sheet_data;  // its start tag
    std::string sheet_data_tag;
    uint64_t sheet_data_end = 0;            // where </sheetData> begins (for <sheetData/>, its end)
    std::optional<ElementPlace> dimension;  // the <dimension> element
    std::string dimension_tag;
    std::vector<ColumnStyle> columns;
    // Formulas over several cells that start among the rows read.
    std::vector<FormulaRange> formula_ranges;
    bool protected_cells = false;  // the sheet is protected: its locked cells may not change
    bool utf8 = true;
};

// A sheet of the workbook's list: its name, its part when it is a
// worksheet ("" for a chart sheet or a dialog sheet), and whether it is
// hidden (or very hidden).
struct SheetEntry {
    std::string name, worksheet_part;
    bool hidden = false;
};

// A defined name of the workbook part: its name, what it stands for
// ("Data!$A$2:$A$3"), and the sheet whose scope it belongs to (its place in
// the workbook's list of sheets; none for the workbook's own names).
struct DefinedName {
    std::string name, text;
    std::optional<std::size_t> sheet = std::nullopt;
};

struct WorkbookLayout {
    std::string path;  // the workbook's file, as the caller named it
    std::unique_ptr<ZipArchive> zip;
    std::vector<SheetEntry> sheets;          // in the workbook's order
    std::vector<DefinedName> defined_names;  // in the workbook part's order
    std::string workbook_part, workbook_rels, styles_part, calc_chain_part;
    std::optional<ElementPlace> calc_chain_relationship;  // in workbook_rels
    std::string workbook_prefix;
    std::optional<ElementPlace> calc_properties;  // <calcPr> of the workbook part
    std::string calc_properties_tag;
    uint64_t calc_properties_at = 0;  // where a new <calcPr> goes
    bool workbook_utf8 = true;
    SheetLayout sheet;
    Worksheet cells, original;
    std::vector<std::string> shared_strings;  // the workbook's shared texts
};

}  // namespace engine
