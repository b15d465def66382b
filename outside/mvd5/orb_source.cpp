/*
 * Opens engine image files and reads their rows as per-pixel classes for the display exports.
 * open_orb has to succeed before read_classes: it opens the file, reads the header, and refuses
 * any pixel depth for which the engine gives no row size. read_classes seeks past the fixed-size
 * header to one row and decodes 8-bit or 16-bit little-endian pixels. difference_class merges a
 * pair of classes into one value centred on 128. take_engine_error turns the engine's pending
 * error into a message that names the file.
 */
#include "orb_source.h"

#include "common/engine_error.h"
#include "common/pending_error.h"

namespace mvd5 {

std::string take_engine_error(const std::string &name) {
    // The message is read and then cleared, so a later failure does not pick up this stale text.
    std::string message = engine::dll_error_message();
    engine::clear_dll_error();
    if (message.empty()) message = "Unable to read the image";
    // Messages of the file routines name the file already.
    return message.find(name) == std::string::npos ? name + ": " + message : message;
}

namespace {

// Image types 10 to 14 and 110 to 114 take the early 255 result in difference_class.
bool flagged_type(uint8_t type) { return (type >= 10 && type <= 14) || (type >= 110 && type <= 114); }

}  // namespace

std::size_t image_columns(const engine::OrbHeader &header) {
    return header.WIDTH > 0 ? static_cast<std::size_t>(header.WIDTH) : 0;
}

bool open_orb(OrbImage &image, const std::string &name, std::string &error) {
    if (!engine::OpenFile(image.file, name, engine::kRead) || !engine::hdr_read(image.file, image.header)) {
        error = take_engine_error(name);
        // The file is closed on each failure path, so a failed open leaves nothing open.
        engine::CloseFile(image.file);
        return false;
    }
    // A zero row size with a positive width means an unsupported bits-per-pixel value, not an
    // empty image.
    if (engine::image_row_bytes(image.header) == 0 && image.header.WIDTH > 0) {
        error = name + ": images of " + std::to_string(image.header.BITS_PER_PIXEL) + " bits per pixel cannot be drawn";
        engine::CloseFile(image.file);
        return false;
    }
    return true;
}

bool read_classes(OrbImage &image, int row, std::vector<uint16_t> &classes, std::string &error) {
    const auto &h = image.header;
    int64_t row_bytes = engine::image_row_bytes(h);
    const std::size_t width = image_columns(h);
    classes.assign(width, kNoClass);
    // A row outside 0..HEIGHT-1 counts as success and leaves every entry at kNoClass.
    if (row < 0 || row >= h.HEIGHT || width == 0) return true;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(row_bytes));
    try {
        // Row offset example: 8-bit pixels, width 100, row 3 gives kOrbHeaderSize + 300.
        image.file.seek(engine::kOrbHeaderSize + row * row_bytes);
    } catch (const engine::EngineError &e) {
        error = image.file.name() + ": " + e.what();
        return false;
    }
    if (!engine::file_read_exactly(image.file, bytes.data(), bytes.size())) {
        error = take_engine_error(image.file.name());
        return false;
    }
    if (h.BITS_PER_PIXEL == 16) {
        for (std::size_t c = 0; c < width; ++c) {
            // Little-endian pixels: bytes 0x2C then 0x01 give 300, which is above 255 and so
            // becomes kNoClass.
            uint16_t v = static_cast<uint16_t>(bytes[2 * c] | (bytes[2 * c + 1] << 8));
            classes[c] = v > 255 ? kNoClass : v;
        }
    } else {
        for (std::size_t c = 0; c < width; ++c) classes[c] = bytes[c];
    }
    return true;
}

uint16_t difference_class(uint16_t a, uint16_t b, const engine::OrbHeader &first) {
    if (flagged_type(first.IMAGE_TYPE) && (a == 255 || b == 255)) return 255;
    auto valid = [&](uint16_t c) { return c >= first.LOWER && c <= first.UPPER; };
    if (!valid(a) || !valid(b)) return first.MISSING;
    // The operands are promoted to int, so the result always lies in 0..255. For example, 200 and
    // 100 give 178, equal classes give 128, and 0 and 255 give 0.
    return static_cast<uint16_t>((a - b + 256) / 2);
}

bool no_name(const std::string &name) { return name.find_first_not_of(' ') == std::string::npos; }

}  // namespace mvd5
