/*
 * Decides whether a file is an image of this system by reading its header and comparing the size
 * it announces with the file's length; check_header_target applies this before a header is laid
 * over a file.
 */
#include "image/orb_image_check.h"

#include "common/pending_error.h"

namespace engine {

int64_t least_pixel_bytes(const OrbHeader &header) {
    if (const int64_t row = image_row_bytes(header); row > 0) return row * header.HEIGHT;
    // For depths without a row layout, 4 bits at 3 by 3 makes 36 bits, rounded up to 5 bytes.
    const int64_t bits = int64_t{header.WIDTH} * header.HEIGHT * header.BITS_PER_PIXEL;
    return (bits + 7) / 8;
}

bool read_image_header(BinaryFile &file, OrbHeader &header, std::string_view why, const char *routine) {
    file.seek(0);
    if (!hdr_read(file, header)) return false;
    if (!check_image_has_pixels(header, file.name(), why, routine)) return false;
    if (file.size() < kOrbHeaderSize + least_pixel_bytes(header)) {
        set_dll_error("Image " + file.name() + " holds fewer pixels than its header announces.", routine);
        return false;
    }
    return true;
}

bool check_header_target(BinaryFile &file, const char *routine) {
    if (file.size() == 0) return true;
    OrbHeader existing;
    if (!read_image_header(file, existing, kHeaderNeedsPixels, routine)) return false;
    // Returns the file to its start, which reading the header moved past.
    file.seek(0);
    return true;
}

}  // namespace engine
