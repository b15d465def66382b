#include "workbook/sheet_references.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"

namespace engine {
namespace {

// Passes over the defined names that find the names standing for the
// sheet's cells through other names; a chain longer than that counts
// every name as one.
constexpr int kNamePasses = 32;

// A character of a name (a sheet's, unquoted, or a defined name's).
bool name_character(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '.' || c == '\\' || u >= 0x80;
}

}  // namespace

SheetReferences::SheetReferences(const std::string &sheet, const std::vector<SheetEntry> &sheets,
                                 const std::vector<std::pair<std::string, std::string>> &defined_names)
    : sheet_(upper_ascii(sheet)) {
    for (const SheetEntry &s : sheets) order_.push_back(upper_ascii(s.name));
    std::vector<bool> found(defined_names.size(), false);
    for (int pass = 0;; ++pass) {
        bool grew = false;
        for (std::size_t i = 0; i < defined_names.size(); ++i) {
            if (found[i] || !(pass == kNamePasses || read_by(defined_names[i].second))) continue;
            found[i] = true;
            grew = true;
            names_.insert(upper_ascii(defined_names[i].first));
        }
        if (!grew || pass == kNamePasses) break;
    }
}

bool SheetReferences::read_by(std::string_view formula) const {
    if (names_sheet(formula)) return true;
    if (names_.empty()) return false;
    for (std::size_t at = 0; at < formula.size();) {
        if (!name_character(formula[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < formula.size() && name_character(formula[end])) ++end;
        if (names_.contains(upper_ascii(formula.substr(at, end - at)))) return true;
        at = end;
    }
    return false;
}

bool SheetReferences::names_sheet(std::string_view formula) const {
    const std::string upper = upper_ascii(formula);
    if (upper.find("INDIRECT(") != std::string::npos) return true;
    for (std::size_t bang = formula.find('!'); bang != std::string_view::npos; bang = formula.find('!', bang + 1)) {
        std::string named;
        if (bang > 0 && formula[bang - 1] == '\'') {
            // 'My data'!C2: the name between quotes, a quote in it doubled.
            std::size_t open = bang - 1;
            bool closed = false;
            while (open > 0) {
                --open;
                if (formula[open] != '\'') continue;
                if (open > 0 && formula[open - 1] == '\'') {
                    --open;
                    continue;
                }
                closed = true;
                break;
            }
            if (!closed) return true;  // no name to be told: it may be the sheet's
            for (std::size_t i = open + 1; i + 1 < bang; ++i) {
                named += formula[i];
                if (formula[i] == '\'') ++i;
            }
        } else {
            std::size_t begin = bang;
            while (begin > 0 && (name_character(formula[begin - 1]) || formula[begin - 1] == ':' ||
                                 formula[begin - 1] == '[' || formula[begin - 1] == ']'))
                --begin;
            named = formula.substr(begin, bang - begin);
        }
        // [1]Data!C2 names a sheet of another workbook.
        if (named.starts_with('[')) continue;
        if (is_sheet(upper_ascii(named))) return true;
    }
    return false;
}

bool SheetReferences::is_sheet(std::string_view named) const {
    const std::size_t colon = named.find(':');
    if (colon == std::string_view::npos) return named == sheet_;
    // First:Last spans the sheets between the two in the workbook's order.
    const auto position = [&](std::string_view name) { return std::find(order_.begin(), order_.end(), name); };
    const auto first = position(named.substr(0, colon)), last = position(named.substr(colon + 1));
    const auto sheet = position(sheet_);
    if (first == order_.end() || last == order_.end() || sheet == order_.end()) return true;
    return sheet >= std::min(first, last) && sheet <= std::max(first, last);
}

}  // namespace engine
