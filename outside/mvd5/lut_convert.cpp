/*
 * Turns a look-up table file, optionally resolved through a palette file, into an engine
 * colour-table file. Each file is read into 256 optional rows keyed by a line's first number. A
 * look-up line gives a palette index when there is a palette and red, green and blue when there is
 * not. Runs of consecutive classes with equal colours are merged into From-To rows, which are
 * written under the engine's standard header.
 */
#include "lut_convert.h"

#include <array>
#include <optional>
#include <vector>

#include "common/files.h"
#include "common/pending_error.h"
#include "common/text.h"
#include "formats/colour_table.h"
#include "orb_source.h"

namespace mvd5 {
namespace {

using Rgb = std::array<uint8_t, 3>;
// The numbers of a table's line after its key.
using TableRow = std::vector<uint8_t>;
using Table = std::array<std::optional<TableRow>, 256>;

// The whole numbers of a line separated by blanks, TABs or commas; false
// when an item is no whole number in 0..255.
bool line_numbers(const std::string &line, std::vector<uint8_t> &numbers) {
    numbers.clear();
    std::string item;
    // Empty items are skipped, so repeated separators are harmless: "3,, 200\t7" gives 3, 200 and
    // 7, while "256" or "x" fails.
    auto flush = [&]() {
        if (item.empty()) return true;
        int32_t v = 0;
        const bool ok = engine::text_to_int32(item, v) && v >= 0 && v <= 255;
        if (ok) numbers.push_back(static_cast<uint8_t>(v));
        item.clear();
        return ok;
    };
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!flush()) return false;
        } else {
            item += c;
        }
    }
    // The last item has no separator after it and is flushed here.
    return flush();
}

// Reads the numbered lines of a file: each with `width` whole numbers
// 0..255, the first one the key. Every key gets its numbers.
bool read_table(const std::string &path, std::size_t width, Table &rows, std::string &error) {
    engine::TextFile file;
    if (!engine::OpenText(file, path, engine::kRead)) {
        // The engine's pending error is copied, then cleared so it is not left for a later call.
        error = engine::dll_error_message();
        engine::clear_dll_error();
        return false;
    }
    std::string line;
    int number = 0;
    std::vector<uint8_t> values;
    bool ok = true;
    try {
        while (ok && file.read_line(line)) {
            // Every line is counted, blank and comment lines too, so the reported number matches
            // the file.
            ++number;
            std::size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] == '#') continue;
            // The width includes the key: with width 4, the line "5 255 0 0" gives class 5 the row
            // 255, 0, 0.
            if (!line_numbers(line, values) || values.size() != width) {
                error = "Line " + std::to_string(number) + " of " + path + " does not hold " + std::to_string(width) +
                        " whole numbers from 0 to 255";
                ok = false;
                break;
            }
            // A repeated key replaces the earlier row.
            rows[values[0]] = TableRow(values.begin() + 1, values.end());
        }
    } catch (const std::exception &e) {
        error = e.what();
        ok = false;
    }
    engine::CloseText(file);
    return ok;
}

}  // namespace

bool convert_lut(const std::string &lut_file, const std::string &palette_file, const std::string &colour_table,
                 std::string &error) {
    bool with_palette = !no_name(palette_file);
    Table lut, palette;
    // Look-up lines hold the key and a palette index (2 numbers) with a palette, and the key and
    // red, green, blue (4) without one.
    if (!read_table(lut_file, with_palette ? 2 : 4, lut, error)) return false;
    if (with_palette && !read_table(palette_file, 4, palette, error)) return false;

    std::array<std::optional<Rgb>, 256> colour;
    for (std::size_t c = 0; c < 256; ++c) {
        // Classes without a look-up line get no colour and no row.
        if (!lut[c]) continue;
        if (!with_palette) {
            colour[c] = Rgb{(*lut[c])[0], (*lut[c])[1], (*lut[c])[2]};
        } else {
            const uint8_t index = (*lut[c])[0];
            // Every index the look-up table uses must be in the palette, or nothing is written.
            if (!palette[index]) {
                error = "Palette " + palette_file + " has no colour " + std::to_string(index) + " (class " +
                        std::to_string(c) + ")";
                return false;
            }
            colour[c] = Rgb{(*palette[index])[0], (*palette[index])[1], (*palette[index])[2]};
        }
    }

    std::vector<engine::ColourTableRow> rows;
    for (std::size_t c = 0; c < 256;) {
        if (!colour[c]) {
            ++c;
            continue;
        }
        std::size_t last = c;
        while (last + 1 < 256 && colour[last + 1] == colour[c]) ++last;
        const Rgb &rgb = *colour[c];
        rows.push_back({std::to_string(c),
                        std::to_string(last),
                        std::to_string(rgb[0]),
                        std::to_string(rgb[1]),
                        std::to_string(rgb[2]),
                        ""});
        c = last + 1;
    }
    // A file with no keyed lines is refused rather than written empty.
    if (rows.empty()) {
        error = lut_file + " holds no classes";
        return false;
    }
    std::array<std::string, 6> header;
    for (std::size_t i = 0; i < header.size(); ++i) header[i] = engine::kEngineColourHeader[i];
    return engine::WriteColourTableFile(colour_table, header, rows, error);
}

}  // namespace mvd5
