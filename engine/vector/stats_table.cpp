#include "vector/stats_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/text.h"
#include "common/text_encoding.h"
#include "image/orb_header.h"
#include "workbook/cell_reference.h"

namespace engine {
namespace {

constexpr const char *kTextRoutine = "stats.init_stats";
constexpr const char *kSheetRoutine = "stats.init_statsXLS";
constexpr std::size_t kFieldLength = 255;
// The largest magnitude a table value keeps (the engine's 6-byte reals).
constexpr double kLargestValue = 1e38;

// A value field: trimmed, then read as a decimal number; -9999 when it is
// not one.
double field_value(std::string field, bool trim_controls) {
    if (trim_controls) {
        const auto control = [](char c) { return static_cast<unsigned char>(c) <= 32; };
        std::size_t a = 0, b = field.size();
        while (a < b && control(field[a])) ++a;
        while (b > a && control(field[b - 1])) --b;
        field = field.substr(a, b - a);
    } else {
        trim_blanks(field, field.size());
    }
    double value = 0;
    if (field.empty() || !text_to_real(field, value) || std::fabs(value) >= kLargestValue) return kMissingValue;
    return value;
}

// Splits a UTF-8 line into fields at commas outside double quotes; the
// quotes are counted and dropped, and `first_quoted` tells whether the
// first field held any. A field keeps its first 255 characters. False when
// the line holds more than 256 fields.
bool split_fields(std::string_view line, std::vector<std::string> &fields, std::size_t &quotes, bool &first_quoted) {
    fields.assign(1, {});
    quotes = 0;
    first_quoted = false;
    bool quoted = false;
    std::size_t characters = 0;  // of the current field
    bool kept = true;            // the current character is kept
    for (char c : line) {
        if (is_utf8_continuation(c)) {  // the rest of a UTF-8 character
            if (kept) fields.back() += c;
        } else if (c == '"') {
            ++quotes;
            quoted = !quoted;
            if (fields.size() == 1) first_quoted = true;
        } else if (c == ',' && !quoted) {
            if (fields.size() == kMaxTableFields) return false;
            fields.emplace_back();
            characters = 0;
        } else {
            kept = characters < kFieldLength;
            if (kept) {
                fields.back() += c;
                ++characters;
            }
        }
    }
    return true;
}

// A label as the table keeps it: its first 20 characters.
std::string table_label(std::string_view label) {
    return std::string(utf8_prefix_characters(label, kStatsLabelLength));
}

// Matches data rows to the features and takes their values: the part
// shared by the text and the sheet readers.
class RowReader {
public:
    RowReader(StatsTable &table, const char *routine) : table_(table), routine_(routine) {}

    // The row's fields (the first is the feature's name1) for the next
    // feature, which the caller found left (next_feature()); `row` is the
    // number the messages give. False with the pending error.
    bool data(const std::vector<std::string> &fields, std::size_t columns, std::size_t row, bool trim_controls) {
        StatsRow &target = table_.rows[feature_];
        if (fields[0] != target.name1) {
            set_dll_error("Feature name [" + fields[0] + "] in stats file row " + std::to_string(row) +
                              " does not match feature name [" + target.name1 + "] in map file.",
                          routine_);
            return false;
        }
        target.values.assign(columns, kMissingValue);
        for (std::size_t j = 1; j <= columns && j + 1 < fields.size(); ++j)
            target.values[j - 1] = field_value(fields[j + 1], trim_controls);
        ++feature_;
        return true;
    }

    // The feature the next data row belongs to; null when none is left.
    const StatsRow *next_feature() const { return feature_ < table_.rows.size() ? &table_.rows[feature_] : nullptr; }

    // The number of value columns of a table of `fields` columns.
    void set_columns(std::size_t fields) {
        table_.columns_read = fields >= 2 ? fields - 2 : 0;
        for (StatsRow &r : table_.rows) r.values.assign(table_.columns_read, kMissingValue);
    }

private:
    StatsTable &table_;
    const char *routine_;
    std::size_t feature_ = 0;
};

void reset_labels(StatsTable &table) {
    table.labels.assign({"stats", "code"});
    table.columns_read = 0;
    for (StatsRow &r : table.rows) r.values.clear();
}

// Sets label entry i (from 0), growing the labels as far as needed.
void set_label(StatsTable &table, std::size_t i, std::string label) {
    if (table.labels.size() <= i) table.labels.resize(i + 1);
    table.labels[i] = std::move(label);
}

// Refuses the line or row (`where`, "Line 7 of t.txt") that holds more
// fields than a table has columns; `cell` names the first field too many
// where it is a cell.
bool too_many_fields(const std::string &where, const char *routine, const std::string &cell = {}) {
    set_dll_error(where + " holds more than " + std::to_string(kMaxTableFields) + " fields" +
                      (cell.empty() ? "" : " (" + cell + " is field " + std::to_string(kMaxTableFields + 1) + ")") +
                      ": a statistics table holds at most " + std::to_string(kMaxValueColumns) +
                      " value columns besides its two name columns",
                  routine);
    return false;
}

// Refuses a data row that comes after the rows of all the map's features:
// `where` names it ("line 6 holds \"Total\"", "row 6 holds A6 =
// \"Total\""), `rows_taken` where the features' rows are, and `remedy`
// what the user can do.
bool no_feature_left(const StatsTable &table, const std::string &name, const std::string &where,
                     const std::string &rows_taken, const std::string &remedy, const char *routine) {
    const bool of_the_map =
        std::any_of(table.rows.begin(), table.rows.end(), [&](const StatsRow &r) { return r.name1 == name; });
    const std::size_t n = table.rows.size();
    const std::string features = n == 0   ? "the map has no feature"
                                 : n == 1 ? "the map's one feature takes " + rows_taken
                                          : "the map's " + std::to_string(n) + " features take " + rows_taken;
    set_dll_error("Error reading in existing stats file: " + where +
                      (of_the_map ? ", a feature whose row lies above it" : ", which is no feature of the map") + " (" +
                      features + "); " + remedy,
                  routine);
    return false;
}

// True when row r of the sheet holds a value in one of the table's first
// k columns.
bool holds_table_cells(const Worksheet &sheet, std::size_t r, std::size_t k) {
    const auto row = sheet.rows.find(r);
    if (row == sheet.rows.end()) return false;
    for (const auto &[column, cell] : row->second) {
        if (column >= k) break;
        if (!cell.as_text().empty()) return true;
    }
    return false;
}

// A cell of the sheet as a message names it: C4 = SUM(C2:C3), C4 = 39,
// C4 = "note".
std::string cell_named(std::size_t r, std::size_t c, const WorkbookCell &cell) {
    const std::string reference = cell_reference(r, c);
    if (cell.formula)
        return cell.formula_text.empty() ? reference + ", a formula," : reference + " = " + cell.formula_text;
    return reference + " = " + (cell.kind == WorkbookCell::Kind::Text ? "\"" + cell.text + "\"" : cell.as_text());
}

// The text of a cell the table reads; false, with the pending error, for a
// formula whose value the workbook does not store: the table cannot tell
// what it holds.
bool read_cell(const Worksheet &sheet, std::size_t r, std::size_t c, std::string &text) {
    const WorkbookCell &cell = sheet.cell(r, c);
    if (cell.uncalculated()) {
        const std::string formula = cell.formula_text.empty() ? "a formula" : "the formula " + cell.formula_text;
        set_dll_error("Cell " + cell_reference(r, c) + " of sheet \"" + sheet.name + "\" holds " + formula +
                          " without its value; open the workbook in a spreadsheet program and save it, so that the "
                          "value is stored",
                      kSheetRoutine);
        return false;
    }
    text = cell.as_text();
    return true;
}

bool read_text_table(TextFile &file, StatsTable &table) {
    RowReader reader(table, kTextRoutine);
    std::string line;
    std::vector<std::string> fields;
    std::size_t row = 0, columns = 0;
    // A line is read whole, up to a text's longest line (256 fields of 255
    // characters and their separators fit).
    while (file.read_line(line)) {
        line = line.substr(0, line.find('\r'));  // a line ends at a carriage return
        // Names and labels in any encoding become UTF-8, each line decided on
        // its own (text_encoding.h), so that they match the map's names; the
        // byte-order mark that an editor put before the first line is none
        // of its first label.
        line = text_to_utf8(without_byte_order_mark(line, file.line_number()));
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;  // blank lines are passed over
        std::size_t quotes = 0;
        bool first_quoted = false;
        if (!split_fields(std::string_view(line).substr(start), fields, quotes, first_quoted))
            return too_many_fields("Line " + std::to_string(file.line_number()) + " of " + file.name(), kTextRoutine);
        // A row without a first field is skipped; "" is a feature's empty
        // name, as the table writes it.
        if (fields[0].empty() && !first_quoted) {
            ++row;
            continue;
        }
        if (row == 0) {
            const bool header = quotes > 2;
            reset_labels(table);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (header) {
                    // Trimmed before it is cut: the blank after the comma
                    // that a written table puts before every label but the
                    // first is not one of its 20 characters.
                    std::string label = fields[i];
                    trim_blanks(label, label.size());
                    label = table_label(label);
                    set_label(table, i, label);
                } else {
                    set_label(table, i, i == 0 ? "stats" : std::to_string(i));
                }
            }
            columns = fields.size() >= 2 ? fields.size() - 2 : 0;
            reader.set_columns(fields.size());
            if (header) {
                ++row;
                continue;
            }
        }
        // A text table keeps no line of its own: it is written anew whole.
        if (!reader.next_feature())
            return no_feature_left(table,
                                   fields[0],
                                   "line " + std::to_string(file.line_number()) + " holds \"" + fields[0] + "\"",
                                   "the data lines above it",
                                   "remove the line, which the table would not keep, or use the map the table "
                                   "was made with",
                                   kTextRoutine);
        if (!reader.data(fields, columns, row + 1, false)) return false;
        ++row;
    }
    return true;
}

}  // namespace

double StatsTable::value(std::size_t row, std::size_t column) const {
    const std::vector<double> &values = rows[row].values;
    return column >= 1 && column <= values.size() ? values[column - 1] : kMissingValue;
}

void StatsTable::set_value(std::size_t row, std::size_t column, double value) {
    std::vector<double> &values = rows[row].values;
    if (values.size() < column) values.resize(column, kMissingValue);
    values[column - 1] = value;
}

std::size_t StatsTable::add_column(const std::string &label, const char *routine) {
    if (value_columns() >= kMaxValueColumns) {
        set_dll_error("A statistics table holds at most " + std::to_string(kMaxValueColumns) +
                          " value columns: the table and the list would need more",
                      routine);
        return 0;
    }
    labels.push_back(table_label(label));
    return value_columns();
}

StatsTable new_stats_table(const std::vector<std::pair<std::string, std::string>> &names) {
    StatsTable table;
    table.rows.reserve(names.size());
    for (const auto &[name1, name2] : names) table.rows.push_back({name1, name2, {}});
    return table;
}

bool init_stats(TextFile &file, StatsTable &table) {
    reset_labels(table);
    try {
        return read_text_table(file, table);
    } catch (const LineTooLong &e) {
        set_dll_error(e.what(), kTextRoutine);  // it names the file and the line
        return false;
    } catch (const IoError &e) {
        set_io_error(kTextRoutine, e.what(), "read", file.name());
        return false;
    } catch (const EngineError &e) {
        set_dll_error(e.what(), kTextRoutine);
        return false;
    }
}

bool init_statsXLS(const Worksheet &sheet, StatsTable &table) {
    reset_labels(table);
    table.sheet_rows = 0;
    std::vector<std::string> fields(1);
    std::size_t k = 0;
    for (;; ++k) {
        std::string label;
        if (!read_cell(sheet, 0, k, label)) return false;
        if (label.empty()) break;
        if (k == kMaxTableFields)
            return too_many_fields(
                "Row 1 of sheet \"" + sheet.name + "\"", kSheetRoutine, cell_named(0, k, sheet.cell(0, k)));
        fields.resize(k + 1);
        fields[k] = std::move(label);
    }
    if (k == 0) return true;  // no table yet
    for (std::size_t i = 0; i < k; ++i) set_label(table, i, table_label(fields[i]));
    table.sheet_rows = 1;
    RowReader reader(table, kSheetRoutine);
    reader.set_columns(k);
    const std::size_t columns = table.columns_read;
    for (std::size_t r = 1;; ++r) {
        // The data rows end at the first row whose first cell is empty,
        // but for the row of a feature without a first name, for which the
        // table writes no cell there: its row holds its second name and
        // values in the table's columns.
        if (!read_cell(sheet, r, 0, fields[0])) return false;
        if (fields[0].empty()) {
            const StatsRow *next = reader.next_feature();
            if (!next || !next->name1.empty() || !holds_table_cells(sheet, r, k)) break;
            std::string second;
            if (!read_cell(sheet, r, 1, second)) return false;
            if (second != next->name2) break;
        }
        // A row of the analyst's right under the table (a label, a total)
        // is refused before its cells are read: they are not the table's.
        if (!reader.next_feature())
            return no_feature_left(table,
                                   fields[0],
                                   "row " + std::to_string(r + 1) + " holds " + cell_named(r, 0, sheet.cell(r, 0)),
                                   r == 2 ? "row 2" : "rows 2 to " + std::to_string(r),
                                   "move it down, leaving a row empty under the table, or use the map the table was "
                                   "made with",
                                   kSheetRoutine);
        // An empty cell but the first is a missing value.
        for (std::size_t c = 1; c < k; ++c) {
            if (!read_cell(sheet, r, c, fields[c])) return false;
            if (fields[c].empty()) fields[c] = "-9999";
        }
        if (!reader.data(fields, columns, r + 1, true)) return false;
        table.sheet_rows = r + 1;
    }
    return true;
}

bool check_sheet_room(const Worksheet &sheet, const StatsTable &table, std::size_t columns) {
    const std::size_t rows = table.rows.size() + 1;
    for (auto row = sheet.rows.lower_bound(table.sheet_rows); row != sheet.rows.end() && row->first < rows; ++row) {
        for (const auto &[c, cell] : row->second) {
            if (c >= columns) break;
            if (!cell.formula && cell.as_text().empty()) continue;
            const std::string where =
                "row " + std::to_string(row->first + 1) + " holds " + cell_named(row->first, c, cell);
            set_dll_error(table.sheet_rows == 0
                              ? where + " where the table goes; move it away to make room for the table"
                              : where + " under the table; move it down to let the table grow",
                          kSheetRoutine);
            return false;
        }
    }
    return true;
}

std::string stats_value_text(double value, int decimals) {
    if (value == kMissingValue) return "-9999";
    return real_to_text(decimals <= 2 ? 5 : 10, decimals, false, value);
}

void save_stats(TextFile &file, const StatsTable &table, int decimals) {
    std::string header;
    for (std::size_t i = 0; i < table.labels.size(); ++i) header += (i ? ", \"" : "\"") + table.labels[i] + "\"";
    file.write_line(header);
    const std::size_t columns = table.value_columns();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        std::string line = "\"" + table.rows[r].name1 + "\", \"" + table.rows[r].name2 + "\", ";
        for (std::size_t j = 1; j <= columns; ++j)
            line += (j > 1 ? ", " : "") + stats_value_text(table.value(r, j), decimals);
        file.write_line(line);
    }
}

namespace {

// Whether a name column of the sheet keeps its names that read as numbers
// as numbers: a new table does, as a spreadsheet program stores a name
// given as a text; a table read does unless one of its names in the
// column that reads as a number is kept as a text.
bool names_as_numbers(const Worksheet &sheet, const StatsTable &table, std::size_t column) {
    for (std::size_t r = 1; r < table.sheet_rows; ++r) {
        const WorkbookCell &cell = sheet.cell(r, column);
        double number = 0;
        if (cell.kind == WorkbookCell::Kind::Text && shows_number(cell.text, number)) return false;
    }
    return true;
}

}  // namespace

void save_statsXLS(Worksheet &sheet, const StatsTable &table, int decimals) {
    // A cell the table writes over keeps the number format it has, as a
    // spreadsheet keeps it when a value is typed in; a cell without one
    // shows the table's decimals.
    const auto put = [&sheet](std::size_t r, std::size_t c, WorkbookCell cell) {
        if (const int own = sheet.cell(r, c).decimals; own >= 0) cell.decimals = own;
        sheet.set(r, c, std::move(cell));
    };
    const bool numbers[] = {names_as_numbers(sheet, table, 0), names_as_numbers(sheet, table, 1)};
    const auto name = [&numbers](std::size_t column, const std::string &text) {
        double number = 0;
        return numbers[column] && shows_number(text, number) ? WorkbookCell::of_number(number)
                                                             : WorkbookCell::of_text(text);
    };
    for (std::size_t i = 0; i < table.labels.size(); ++i) put(0, i, WorkbookCell::of_text(table.labels[i]));
    const std::size_t columns = table.value_columns();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        put(r + 1, 0, name(0, table.rows[r].name1));
        put(r + 1, 1, name(1, table.rows[r].name2));
        for (std::size_t j = 1; j <= columns; ++j) {
            const double v = table.value(r, j);
            // The number the text layout shows.
            double shown = kMissingValue;
            const bool missing = v == kMissingValue || !text_to_real(stats_value_text(v, decimals), shown);
            put(r + 1,
                j + 1,
                missing ? WorkbookCell::of_number(kMissingValue, 0) : WorkbookCell::of_number(shown, decimals));
        }
    }
}

std::size_t stats_workbook_cells(std::size_t features) {
    constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
    if (features >= (kMost - kCellsBesideTable) / kMaxTableFields) return kMost;
    return (features + 1) * kMaxTableFields + kCellsBesideTable;
}

}  // namespace engine
