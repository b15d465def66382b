#include "workbook/formula_references.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"
#include "workbook/workbook.h"

namespace engine {
namespace {

// Functions whose result reaches cells that their arguments do not name.
constexpr std::string_view kUnfollowed[] = {"INDIRECT", "OFFSET"};
// Prefixes a workbook stores before the names of newer functions.
constexpr std::string_view kFunctionPrefixes[] = {"_XLFN.", "_XLWS."};

// A character of a word: a cell reference, a defined name, an unquoted
// sheet name, a function's name or a number.
bool word_character(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '.' || c == '\\' || c == '$' || c == '?' || u >= 0x80;
}

// A blank a formula may hold between its parts: a space, a tab, a line end.
bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::size_t word_end(std::string_view s, std::size_t at) {
    while (at < s.size() && word_character(s[at])) ++at;
    return at;
}

// One end of a reference: a cell (B2, $B$2), a column (C, $C) or a row
// (5, $5).
struct End {
    enum class Kind { kNone, kCell, kColumn, kRow };
    Kind kind = Kind::kNone;
    std::size_t row = 0, column = 0;
    bool row_fixed = false, column_fixed = false;
};

End reference_end(std::string_view w) {
    End e;
    std::size_t i = 0, letters = 0, digits = 0, column = 0, row = 0;
    const bool first_dollar = i < w.size() && w[i] == '$';
    if (first_dollar) ++i;
    while (i < w.size() && std::isalpha(static_cast<unsigned char>(w[i])) && column <= kWorkbookColumns) {
        column = column * 26 + static_cast<std::size_t>(std::toupper(static_cast<unsigned char>(w[i++])) - 'A' + 1);
        ++letters;
    }
    const bool second_dollar = letters > 0 && i < w.size() && w[i] == '$';
    if (second_dollar) ++i;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i])) && row <= kWorkbookRows) {
        row = row * 10 + static_cast<std::size_t>(w[i++] - '0');
        ++digits;
    }
    if (i != w.size() || column > kWorkbookColumns || row > kWorkbookRows) return e;
    if (letters > 0 && digits > 0 && row > 0) {
        e = {End::Kind::kCell, row - 1, column - 1, second_dollar, first_dollar};
    } else if (letters > 0 && digits == 0 && !second_dollar) {
        e = {End::Kind::kColumn, 0, column - 1, true, first_dollar};
    } else if (letters == 0 && digits > 0 && row > 0) {
        e = {End::Kind::kRow, row - 1, 0, first_dollar, true};
    }
    return e;
}

// The area between two ends of one kind, its corners in order.
ReferenceArea area_of(End a, End b, const std::string &first_sheet, const std::string &last_sheet) {
    if (a.kind == End::Kind::kColumn) {
        a.row = 0;
        b.row = kWorkbookRows - 1;
    } else if (a.kind == End::Kind::kRow) {
        a.column = 0;
        b.column = kWorkbookColumns - 1;
    }
    if (b.row < a.row) {
        std::swap(a.row, b.row);
        std::swap(a.row_fixed, b.row_fixed);
    }
    if (b.column < a.column) {
        std::swap(a.column, b.column);
        std::swap(a.column_fixed, b.column_fixed);
    }
    ReferenceArea area;
    area.first_sheet = first_sheet;
    area.last_sheet = last_sheet;
    area.cells = {a.row, a.column, b.row, b.column};
    area.first_row_fixed = a.row_fixed;
    area.first_column_fixed = a.column_fixed;
    area.last_row_fixed = b.row_fixed;
    area.last_column_fixed = b.column_fixed;
    return area;
}

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    FormulaReferences run() {
        while (at_ < s_.size()) {
            const char c = s_[at_];
            if (c == '"') {
                skip_text();
            } else if (c == '[') {
                // A reference to another workbook, or a table's columns.
                out_.unknown = true;
                ++at_;
            } else if (c == '#') {
                skip_error();
            } else if (c == '\'') {
                quoted_sheet();
            } else if (word_character(c)) {
                word();
            } else {
                // A range operator that joins no two cells of one kind.
                if (c == ':') out_.unknown = true;
                ++at_;
            }
        }
        return std::move(out_);
    }

private:
    void skip_text() {
        for (++at_; at_ < s_.size(); ++at_) {
            if (s_[at_] != '"') continue;
            if (at_ + 1 < s_.size() && s_[at_ + 1] == '"') {
                ++at_;
                continue;
            }
            ++at_;
            return;
        }
    }

    // An error value (#REF!, #DIV/0!, #N/A, #NAME?): it reads nothing.
    void skip_error() {
        ++at_;
        while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_' ||
                                   s_[at_] == '/' || s_[at_] == '!' || s_[at_] == '?'))
            ++at_;
    }

    // 'My data'!C2, 'First:Last'!C2, '[1]Data'!C2.
    void quoted_sheet() {
        std::string name;
        for (++at_; at_ < s_.size(); ++at_) {
            if (s_[at_] == '\'') {
                if (at_ + 1 < s_.size() && s_[at_ + 1] == '\'') {
                    name += '\'';
                    ++at_;
                    continue;
                }
                break;
            }
            name += s_[at_];
        }
        if (at_ >= s_.size()) {
            out_.unknown = true;  // no name to be told
            return;
        }
        ++at_;
        if (at_ >= s_.size() || s_[at_] != '!') return;
        ++at_;
        if (name.starts_with('[')) {
            out_.unknown = true;
            at_ = word_end(s_, at_);  // a cell of another workbook
            return;
        }
        const std::size_t colon = name.find(':');
        if (colon == std::string::npos)
            qualified(name, name);
        else
            qualified(name.substr(0, colon), name.substr(colon + 1));
    }

    void word() {
        const std::size_t end = word_end(s_, at_);
        const std::string_view w = s_.substr(at_, end - at_);
        // A function's name, before its "(" or blanks and then "(" (as a
        // spreadsheet program reads "SUM (A1)").
        std::size_t after = end;
        while (after < s_.size() && is_blank(s_[after])) ++after;
        if (after < s_.size() && s_[after] == '(') {
            std::string name = upper_ascii(w);
            bool prefixed = false;
            for (const std::string_view prefix : kFunctionPrefixes)
                if (name.starts_with(prefix)) name.erase(0, prefix.size()), prefixed = true;
            const bool unfollowed =
                std::find(std::begin(kUnfollowed), std::end(kUnfollowed), name) != std::end(kUnfollowed);
            if (unfollowed) out_.unknown = true;
            // Were the blanks an intersection with what the parentheses
            // hold, it would read no cell they do not; but a defined name
            // may move its cells (OFFSET) by what it reads, so the word is
            // kept as a name it may be.
            if (!unfollowed && after != end && !prefixed && !std::isdigit(static_cast<unsigned char>(w.front())))
                out_.names.push_back({"", "", std::string(w)});
            at_ = after;
            return;
        }
        if (end < s_.size() && s_[end] == '!') {
            at_ = end + 1;
            qualified(std::string(w), std::string(w));
            return;
        }
        if (end < s_.size() && s_[end] == ':') {
            // First:Last!C2, a range of sheets.
            const std::size_t last_end = word_end(s_, end + 1);
            if (last_end > end + 1 && last_end < s_.size() && s_[last_end] == '!') {
                const std::string first(w), last(s_.substr(end + 1, last_end - end - 1));
                at_ = last_end + 1;
                qualified(first, last);
                return;
            }
        }
        reference("", "");
    }

    // What follows a sheet's name and its "!".
    void qualified(const std::string &first, const std::string &last) {
        if (at_ < s_.size() && s_[at_] == '#') {
            skip_error();  // Data!#REF!
            return;
        }
        if (at_ >= s_.size() || !word_character(s_[at_])) {
            out_.unknown = true;
            return;
        }
        reference(first, last);
    }

    // A cell, a range, whole columns or rows, a defined name, or a
    // constant, at the current place.
    void reference(const std::string &first, const std::string &last) {
        const std::size_t end = word_end(s_, at_);
        const std::string_view w = s_.substr(at_, end - at_);
        const End a = reference_end(w);
        at_ = end;
        if (end < s_.size() && s_[end] == ':' && a.kind != End::Kind::kNone) {
            const std::size_t second_end = word_end(s_, end + 1);
            const std::string_view second = s_.substr(end + 1, second_end - end - 1);
            const End b = reference_end(second);
            if (b.kind == a.kind) {
                out_.areas.push_back(area_of(a, b, first, last));
                at_ = second_end;
                cell_like_name(a, w, first, last);
                cell_like_name(b, second, first, last);
            }
            return;  // else the colon is read as an operator
        }
        if (a.kind == End::Kind::kCell) {
            out_.areas.push_back(area_of(a, a, first, last));
            cell_like_name(a, w, first, last);
            return;
        }
        if (w.empty() || std::isdigit(static_cast<unsigned char>(w.front())) || w.front() == '$' || w.front() == '.')
            return;  // a number
        const std::string upper = upper_ascii(w);
        if (upper != "TRUE" && upper != "FALSE") out_.names.push_back({first, last, std::string(w)});
    }

    // A cell written without "$" (tot2, XFD1) may also be a defined name
    // of that spelling: a workbook's writer may give a name the form of a
    // cell, and a spreadsheet program keeps it.
    void cell_like_name(const End &e, std::string_view w, const std::string &first, const std::string &last) {
        if (e.kind == End::Kind::kCell && w.find('$') == std::string_view::npos)
            out_.cell_like_names.push_back({first, last, std::string(w)});
    }

    std::string_view s_;
    std::size_t at_ = 0;
    FormulaReferences out_;
};

std::size_t moved(std::size_t at, long by, std::size_t size) {
    const long to = static_cast<long>(at) + by;
    return static_cast<std::size_t>(std::clamp<long>(to, 0, static_cast<long>(size) - 1));
}

}  // namespace

ReferenceArea ReferenceArea::shifted(long rows, long columns) const {
    ReferenceArea area = *this;
    CellRange &c = area.cells;
    if (!first_row_fixed) c.first_row = moved(c.first_row, rows, kWorkbookRows);
    if (!last_row_fixed) c.last_row = moved(c.last_row, rows, kWorkbookRows);
    if (!first_column_fixed) c.first_column = moved(c.first_column, columns, kWorkbookColumns);
    if (!last_column_fixed) c.last_column = moved(c.last_column, columns, kWorkbookColumns);
    if (c.last_row < c.first_row) std::swap(c.first_row, c.last_row);
    if (c.last_column < c.first_column) std::swap(c.first_column, c.last_column);
    return area;
}

FormulaReferences formula_references(std::string_view formula) { return Parser(formula).run(); }

}  // namespace engine
