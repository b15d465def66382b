#include "workbook/cached_values.h"

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "workbook/read_budget.h"
#include "workbook/sheet_references.h"
#include "workbook/xml_part.h"

namespace engine {
namespace {

// A formula longer than a spreadsheet program writes (8192 characters) is
// read this far and counts as one that reads the table.
constexpr std::size_t kLongestFormula = 1u << 16;

// The stored values of a worksheet's formulas that could read the table's
// sheet: its own cells only (worksheet, sheetData, row, c, then f and v,
// of the workbook's namespace), as the first sheet is read.
class FormulaValues : public XmlHandler {
public:
    // `left`: how many more stored values may be dropped.
    FormulaValues(const SheetReferences &table, std::size_t &left, std::vector<PartEdit> &edits)
        : table_(table), left_(left), edits_(edits) {}

    void start(std::string_view name, const char **a) override {
        static constexpr std::string_view kPath[] = {"worksheet", "sheetData", "row", "c"};
        ++depth_;
        if (depth_ != own_ + 1 || !is_spreadsheet_namespace(event.space)) return;
        if (own_ < std::size(kPath) ? name != kPath[own_] : (name != "f" && name != "v")) return;
        ++own_;
        if (name == "c") {
            formula_ = false;
            text_.clear();
            shared_.reset();
            value_.reset();
        } else if (name == "f") {
            formula_ = in_formula_ = true;
            const char *t = attribute(a, "t");
            const char *si = attribute(a, "si");
            if (t && std::string_view(t) == "shared" && si) shared_ = si;
        } else if (name == "v") {
            value_ = ElementPlace{event.begin, 0};
        }
    }

    void end(std::string_view name) override {
        if (depth_-- != own_) return;
        --own_;
        if (name == "v" && value_) value_->end = event.end();
        if (name == "f") in_formula_ = false;
        if (name == "c" && formula_) finish_cell();
    }

    void text(std::string_view t) override {
        if (in_formula_ && text_.size() <= kLongestFormula) text_ += t;
    }

private:
    void finish_cell() {
        // A cell that shares the formula of another holds no text of its
        // own: it reads what the first cell of its formula reads.
        bool reads = true;
        if (!text_.empty() || !shared_) {
            reads = text_.size() > kLongestFormula || table_.read_by(text_);
            // Past the list bound, a shared formula's other cells count as
            // reading the table.
            if (shared_ && shared_reads_.size() < kMaxListEntries) shared_reads_[*shared_] = reads;
        } else if (const auto first = shared_reads_.find(*shared_); first != shared_reads_.end()) {
            reads = first->second;
        }
        if (!reads || !value_) return;
        if (left_ == 0) {
            refusal = "its sheets hold more than " + std::to_string(kWorkbookCellsRead) +
                      " formulas that read the table's sheet";
            return;
        }
        --left_;
        edits_.push_back({value_->begin, value_->end, ""});
    }

    const SheetReferences &table_;
    std::size_t &left_;
    std::vector<PartEdit> &edits_;
    std::size_t depth_ = 0, own_ = 0;  // elements open; of those, the worksheet's own from the root
    bool formula_ = false, in_formula_ = false;
    std::string text_;
    std::optional<std::string> shared_;         // the shared formula's number (si)
    std::optional<ElementPlace> value_;         // the cell's <v>
    std::map<std::string, bool> shared_reads_;  // whether each shared formula reads the table
};

}  // namespace

bool drop_cached_values(ZipArchive &zip, const WorkbookLayout &layout, const CellSet &written, PartEdits &edits,
                        std::string &error) {
    const SheetLayout &sheet = layout.sheet;
    std::vector<PartEdit> own;
    for (const CachedValue &v : sheet.cached_values)
        if (!written.contains({v.row, v.column})) own.push_back({v.place.begin, v.place.end, ""});
    if (!own.empty()) {
        if (!written_in_utf8(sheet.utf8, sheet.part, error)) return false;
        std::vector<PartEdit> &sheet_edits = edits[upper_ascii(sheet.part)];
        sheet_edits.insert(sheet_edits.end(), own.begin(), own.end());
    }
    const SheetReferences table(sheet.name, layout.sheets, layout.defined_names);
    std::size_t left = kWorkbookCellsRead;
    for (const SheetEntry &other : layout.sheets) {
        if (other.worksheet_part.empty() || upper_ascii(other.worksheet_part) == upper_ascii(sheet.part)) continue;
        std::vector<PartEdit> found;
        FormulaValues handler(table, left, found);
        if (parse_part(zip, other.worksheet_part, handler, error) != Parsed::kRead) return false;
        if (found.empty()) continue;
        if (!written_in_utf8(handler.utf8, other.worksheet_part, error)) return false;
        std::vector<PartEdit> &part_edits = edits[upper_ascii(other.worksheet_part)];
        part_edits.insert(part_edits.end(), found.begin(), found.end());
    }
    return true;
}

}  // namespace engine
