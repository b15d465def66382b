/*
 * Reads, writes and interprets colour-table text files and uses them to fill and search the
 * in-memory class table. ParseColourField cuts one field off a line. SplitColourTableLine applies
 * it five times and keeps the trimmed rest as the legend. LoadColorTable reads the file through
 * ReadColourTableFile, skips lines that CountColourItems rejects, converts each field with the
 * local number helpers and rebuilds the table. DataColorSelect then maps values to colour numbers.
 * Writing goes through ColourTableBytes and an OutputFile, so a file is replaced only when commit
 * succeeds.
 */
#include "formats/colour_table.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "common/engine_error.h"
#include "common/files.h"
#include "common/pending_error.h"
#include "common/shown_name.h"
#include "common/text.h"
#include "common/text_encoding.h"
#include "file_safety/output_file.h"

namespace engine {
namespace {

// The four characters that CountColourItems treats as separators; the field cutter checks the same
// set separately.
bool is_separator(char c) { return c == '\t' || c == ' ' || c == ',' || c == '='; }

// Takes the pending error that a file routine of the engine left and hands
// it out as text, so that it never lingers as the engine's own error.
std::string take_pending_error() {
    std::string message = dll_error_message();
    clear_dll_error();
    return message;
}

// A From or To field as a single-precision number.
bool field_to_float(const std::string &field, float &value) {
    // Rejects text that does not convert, and numbers that convert as doubles but overflow a
    // float, such as "1e39".
    double d = 0;
    if (!text_to_real(field, d) || !std::isfinite(static_cast<float>(d))) return false;
    value = static_cast<float>(d);
    return true;
}

// A colour field as a byte: the number rounded, halves to even.
bool field_to_byte(const std::string &field, uint8_t &value) {
    double d = 0;
    if (!text_to_real(field, d)) return false;
    // In the default rounding mode "254.5" gives 254 and "255.5" gives 256, which the range test
    // rejects; NaN fails both comparisons and is rejected too.
    double r = std::nearbyint(d);
    if (!(r >= 0 && r <= 255)) return false;
    value = static_cast<uint8_t>(r);
    return true;
}

}  // namespace

std::string ParseColourField(std::string &rest) {
    std::size_t begin = rest.find_first_not_of(' ');
    std::size_t end = rest.find_last_not_of(' ');
    rest = begin == std::string::npos ? std::string() : rest.substr(begin, end - begin + 1);
    // Only TABs at the start are removed, after the blanks. For example, after "1,\t2" gives up
    // "1", the next call receives "\t2" and drops its TAB here.
    std::size_t tabs = rest.find_first_not_of('\t');
    rest.erase(0, tabs == std::string::npos ? rest.size() : tabs);
    std::size_t nul = rest.find('\0');
    if (nul != std::string::npos) rest.resize(nul);
    // Only the first occurrence of each separator is looked at; one standing
    // at the very first character does not count (",a,b" is one field).
    std::size_t cut = std::string::npos;
    for (char separator : {',', ' ', '\t', '='}) {
        std::size_t at = rest.find(separator);
        if (at != std::string::npos && at > 0 && at < cut) cut = at;
    }
    if (cut == std::string::npos) {
        std::string field = std::move(rest);
        rest.clear();
        return field;
    }
    std::string field = rest.substr(0, cut);
    // Only blanks after the separator are skipped. A TAB or a second comma stays at the front of
    // `rest` for the next call, which strips leading TABs but not commas.
    std::size_t next = rest.find_first_not_of(' ', cut + 1);
    rest = next == std::string::npos ? std::string() : rest.substr(next);
    return field;
}

int CountColourItems(std::string_view line) {
    if (line.empty()) return 0;
    // One item, and one more for every run of separators from the second
    // character on; a separator at the second character always opens a run.
    int items = 1;
    for (std::size_t i = 1; i < line.size(); ++i) {
        // For example, "1 2 3 4 5" counts 5 and "1,,2" counts 2. In " a" the blank at index 0 is
        // not counted.
        if (is_separator(line[i]) && (i == 1 || !is_separator(line[i - 1]))) ++items;
    }
    return items;
}

ColourTableLine SplitColourTableLine(std::string_view line) {
    ColourTableLine result;
    std::string rest(line);
    // The five calls consume the fields in order. Once `rest` is empty, later calls return empty
    // fields, so a short line leaves its last fields blank.
    for (auto &field : result.fields) field = ParseColourField(rest);
    std::size_t begin = rest.find_first_not_of(' ');
    std::size_t end = rest.find_last_not_of(' ');
    result.legend = begin == std::string::npos ? std::string() : rest.substr(begin, end - begin + 1);
    return result;
}

bool ReadColourTableFile(const std::string &path, ColourTableText &text, std::string &error) {
    // Both outputs are reset before any exit, so a failure never leaves data from an earlier call.
    text = {};
    error.clear();
    TextFile file;
    if (!OpenText(file, path, kRead)) {
        error = take_pending_error();
        return false;
    }
    try {
        std::string line;
        // A file with no line at all fails; an empty first line still counts as the header.
        if (!file.read_line(line)) {
            error = "Input past end of file " + shown_name(path);
            CloseText(file);
            return false;
        }
        text.header = text_to_utf8(line);
        while (file.read_line(line)) {
            // Empty lines are dropped here, so `lines` holds only non-empty lines, in file order.
            if (!line.empty()) text.lines.push_back(text_to_utf8(line));
        }
    } catch (const EngineError &e) {
        // Engine errors thrown while reading are turned into one-line text, and the file is closed
        // on this path as well.
        error = one_line(e.what());
        CloseText(file);
        return false;
    }
    CloseText(file);
    return true;
}

std::string ColourTableBytes(const std::array<std::string, 6> &header, const std::vector<ColourTableRow> &rows) {
    auto line_of = [](const std::array<std::string, 6> &texts) {
        std::string line = texts[0];
        // Each of the six texts is followed by a TAB except the last. The header gives
        // "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n".
        for (std::size_t i = 1; i < texts.size(); ++i) line += '\t' + texts[i];
        return line + "\r\n";
    };
    std::string bytes = line_of(header);
    for (const auto &row : rows) bytes += line_of(row);
    return bytes;
}

bool WriteColourTableFile(const std::string &path, const std::array<std::string, 6> &header,
                          const std::vector<ColourTableRow> &rows, std::string &error) {
    error.clear();
    OutputFile file;
    if (!file.create_text(path)) {
        error = take_pending_error();
        return false;
    }
    try {
        // Nothing is committed before the whole text has been written, so an exception here leaves
        // the target untouched.
        file.text().write(ColourTableBytes(header, rows));
    } catch (const EngineError &e) {
        error = one_line(e.what());
        return false;  // the old file stays as it was
    }
    // The new content becomes the file only at commit, and a failed commit also leaves the old
    // file in place.
    if (!file.commit()) {
        error = take_pending_error();
        return false;
    }
    return true;
}

ColorTableLoad LoadColorTable(ClassTable &table, const std::string &path) {
    ColorTableLoad result;
    if (path.empty()) return result;
    std::error_code ec;
    // A missing path or a directory gives loaded false with no error.
    if (!std::filesystem::is_regular_file(path, ec)) return result;

    ColourTableText text;
    std::string error;
    if (!ReadColourTableFile(path, text, error)) {
        result.error = error;
        return result;
    }
    // Entries are cleared only after the file has been read successfully, so a read failure leaves
    // the table intact.
    table.entries.clear();
    int line_number = 1;
    for (const auto &line : text.lines) {
        ++line_number;
        if (CountColourItems(line) < 5) continue;
        ColourTableLine parts = SplitColourTableLine(line);
        ColorTableEntry entry;
        for (std::size_t k = 0; k < 2; ++k) {
            float &bound = k == 0 ? entry.From : entry.To;
            if (!field_to_float(parts.fields[k], bound)) {
                result.error = "Invalid number \"" + shown_name(parts.fields[k]) + "\" in line " +
                               std::to_string(line_number) + " of " + shown_name(path);
                return result;
            }
        }
        uint8_t *colours[3] = {&entry.Red, &entry.Green, &entry.Blue};
        for (std::size_t k = 0; k < 3; ++k) {
            if (!field_to_byte(parts.fields[2 + k], *colours[k])) {
                result.error = "Invalid colour component \"" + shown_name(parts.fields[2 + k]) + "\" in line " +
                               std::to_string(line_number) + " of " + shown_name(path) +
                               " (a whole number 0 to 255 is expected)";
                return result;
            }
        }
        entry.Legend = std::move(parts.legend);
        // Caps the entries at INT16_MAX so that the int16_t cast below cannot overflow. Reaching
        // the 32768th class is an error.
        if (table.entries.size() >= static_cast<std::size_t>(INT16_MAX)) {
            result.error = "Too many classes in " + shown_name(path);
            return result;
        }
        table.entries.push_back(std::move(entry));
    }
    // NrOfCategories is updated only when at least one class was read.
    if (table.entries.empty()) return result;
    table.NrOfCategories = static_cast<int16_t>(table.entries.size());
    result.loaded = true;
    return result;
}

void ColorTableClear(ClassTable &table) {
    // An empty table or a one-entry table is left as it is.
    if (table.entries.size() > 1) table.entries.resize(1);
}

// For example, Red 255, Green 128 and Blue 0 give 255 + 32768 = 33023.
int32_t ColourNumber(const ColorTableEntry &entry) { return entry.Red + 256 * entry.Green + 65536 * entry.Blue; }

int32_t DataColorSelect(const ClassTable &table, float value, std::string *error) {
    const auto &e = table.entries;
    // A negative class count counts as zero classes.
    const std::size_t classes = table.NrOfCategories > 0 ? static_cast<std::size_t>(table.NrOfCategories) : 0;
    const std::size_t n = std::min(classes, e.size());
    if (e.empty()) {
        if (error) *error = "The class table is empty";
        return 0;
    }
    // The sentinel takes the last entry, not class n, so it also reaches a closing entry beyond
    // the class count.
    if (value == -9999.0f) return ColourNumber(e.back());
    // This test comes before the n == 0 check, so values at or below the first From still get
    // class 1 when the count is zero.
    if (value <= e[0].From) return ColourNumber(e[0]);
    if (n == 0) {
        if (error) *error = "The class table has no classes";
        return 0;
    }
    if (value >= e[n - 1].To) return ColourNumber(e[n - 1]);
    // Classes are tried in order, so on a shared bound the earlier class wins. With [0,10] and
    // [20,30], 15 gives -1, 35 gives class 2 and -5 gives class 1.
    for (std::size_t i = 0; i < n; ++i) {
        if (e[i].From <= value && value <= e[i].To) return ColourNumber(e[i]);
    }
    return -1;
}

}  // namespace engine
