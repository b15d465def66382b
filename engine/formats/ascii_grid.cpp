/*
 * Converts between native images and ASCII grid text, reporting every failure through the pending
 * error under the routine name of its direction. The export reads and checks the header, reserves
 * row memory, then turns each row it reads into one line of right-aligned values, freeing that
 * memory on both the normal and the IoError path. The import writes a header from the command's
 * size, then, for 8 bits only, reads values token by token into one row buffer and writes each
 * finished row.
 */
#include "formats/ascii_grid.h"

#include <charconv>
#include <new>
#include <string>
#include <vector>

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/value_reader.h"
#include "image/orb_header.h"

namespace engine {
namespace {

constexpr const char *kImportRoutine = "ascii.ascii_to_orb";
constexpr const char *kExportRoutine = "ascii.orb_to_ascii";

// Appends the value right-aligned in `width` characters and one blank.
void append_value(std::string &line, unsigned value, int width) {
    // Eight characters hold any value passed here (at most 5 digits for 16 bits), so to_chars
    // cannot run out of room; 42 at width 3 appends " 42 ".
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const int length = static_cast<int>(result.ptr - digits);
    if (length < width) line.append(static_cast<std::size_t>(width - length), ' ');
    line.append(digits, result.ptr);
    line.push_back(' ');
}

// from_chars takes no '+', so one is skipped first; the whole token must be used and a digit must
// follow the sign: "+7" gives 7, "+" and "12a" fail.
bool to_int(const std::string &token, long &value) {
    const char *first = token.data();
    if (*first == '+') ++first;
    const auto result = std::from_chars(first, token.data() + token.size(), value);
    return result.ec == std::errc() && result.ptr == token.data() + token.size() &&
           first != token.data() + token.size();
}

}  // namespace

void orb_to_ascii(BinaryFile &image, TextFile &text) {
    OrbHeader header;
    if (!hdr_read(image, header)) return;
    if (header.BITS_PER_PIXEL != 8 && header.BITS_PER_PIXEL != 16) {
        set_dll_error("Only 8- and 16-bit images can be exported to ASCII grids", kExportRoutine);
        return;
    }
    if (!check_image_has_pixels(header, image.name(), "an ASCII grid holds at least one of each", kExportRoutine))
        return;
    // Comparing the count keeps a reason that GetImageMemory set itself from being overwritten by
    // the generic one.
    const uint64_t failures = dll_failure_count();
    if (!GetImageMemory(header)) {
        if (dll_failure_count() == failures) set_dll_error("Not enough memory for one image row.", kExportRoutine);
        return;
    }
    const int width = header.WIDTH;
    std::string line;
    try {
        for (int r = 1; r <= header.HEIGHT; ++r) {
            // A stop ends the rows without an error, and the memory is still freed below.
            if (run_away_progress(r, header.HEIGHT)) break;
            if (!read_image_row(image, header)) break;
            line.clear();
            if (header.BITS_PER_PIXEL == 8) {
                const uint8_t *row = image_row8();
                for (int c = 0; c < width; ++c) append_value(line, row[c], 3);
            } else {
                const uint16_t *row = image_row16();
                for (int c = 0; c < width; ++c) append_value(line, row[c], 5);
            }
            text.write_line(line);
        }
    } catch (const IoError &) {
        // Freed before the error is set, so an IoError still releases the rows' memory.
        FreeImageMemory(header);
        error_from_exception(kExportRoutine);
        return;
    }
    FreeImageMemory(header);
}

void import_ascii(TextFile &text, BinaryFile &image, int32_t columns, int32_t rows, int bits_per_pixel) {
    OrbHeader header;
    hdr_init(header);
    header.WIDTH = static_cast<int16_t>(columns);
    header.HEIGHT = static_cast<int16_t>(rows);
    header.BITS_PER_PIXEL = static_cast<uint8_t>(bits_per_pixel);
    hdr_set_title(header, "Process Import Ascii");
    if (!hdr_write(image, header)) return;
    // At any other depth only the header is written and no text is read.
    if (bits_per_pixel != 8) return;
    std::vector<uint8_t> row;
    try {
        row.resize(static_cast<std::size_t>(columns));
    } catch (const std::bad_alloc &) {
        set_dll_error("Not enough memory for one image row.", kImportRoutine);
        return;
    }
    ValueReader reader(text);
    std::string token;
    try {
        for (int r = 1; r <= rows; ++r) {
            if (run_away_progress(r, rows)) return;
            if (reader.at_end()) {
                set_dll_error("Unexpected end-of-file in ascii file", kImportRoutine);
                return;
            }
            for (int c = 0; c < columns; ++c) {
                if (!reader.next(token)) {
                    set_dll_error("Unexpected end-of-file in ascii file", kImportRoutine);
                    return;
                }
                long value = 0;
                // A token the reader cut short for its length is refused even when the digits it
                // kept would convert.
                if (reader.too_long() || !to_int(token, value)) {
                    set_dll_error("Invalid numeric format: " + token, kImportRoutine);
                    return;
                }
                if (value < 0 || value > 255) {
                    set_dll_error("Value " + token + " is outside the classes 0 to 255", kImportRoutine);
                    return;
                }
                row[static_cast<std::size_t>(c)] = static_cast<uint8_t>(value);
            }
            // Whatever follows a row's last value on its line is dropped, so extra columns never
            // shift the next row.
            reader.skip_line();
            if (!file_write_exactly(image, row.data(), row.size())) return;
        }
    } catch (const IoError &) {
        error_from_exception(kImportRoutine);
    }
}

}  // namespace engine
