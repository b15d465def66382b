/*
 * Reads, writes and checks the fixed 512-byte image header, and moves pixel rows between files and
 * two process-wide row buffers. A header passes from bytes through hdr_decode, then hdr_clamp and
 * hdr_type_defaults (together hdr_parse, which hdr_read uses). It goes back to bytes through
 * hdr_encode in hdr_write, and the two field tables keep encoding and decoding on the same
 * offsets. GetImageMemory must size the buffer of the header's depth before read_image_row or
 * write_image_row use it, and FreeImageMemory releases it; failures leave a pending error with a
 * routine label.
 */
#include "orb_header.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "common/heap.h"
#include "common/pending_error.h"
#include "common/real6.h"
#include "common/runaway.h"
#include "common/shown_name.h"
#include "common/system_reason.h"
#include "common/text.h"
#include "common/text_encoding.h"
#include "image/foreign_images.h"
#include "image/image_types.h"

namespace engine {
namespace {

// Cap on a 16-bit row's width in words, checked by GetImageMemory before it allocates.
constexpr int kMaxRowWords16 = 32000;
// Upper bound on the block that export_raw_data allocates and copies at a time.
constexpr std::size_t kRawCopyBlock = 65521;

// Function-local static, built on first call and shared by every caller; image_row8 hands out its
// data pointer, which a later resize can move.
std::vector<uint8_t> &row8() {
    static std::vector<uint8_t> buffer;
    return buffer;
}

// Exchanges the two bytes of a word; used only on big-endian hosts to turn the file's
// little-endian 16-bit pixels into native order and back.
uint16_t swap16(uint16_t w) { return static_cast<uint16_t>((w >> 8) | (w << 8)); }

std::vector<uint16_t> &row16() {
    static std::vector<uint16_t> buffer;
    return buffer;
}

// Stores a signed 16-bit value least significant byte first: -2 is 0xFFFE and gives bytes FE FF at
// at and at+1.
void put16(OrbHeaderBytes &b, std::size_t at, int16_t v) {
    auto u = static_cast<uint16_t>(v);
    b[at] = static_cast<uint8_t>(u & 0xFF);
    b[at + 1] = static_cast<uint8_t>(u >> 8);
}

// Inverse of put16: bytes FE FF give 0xFFFE, read back as -2.
int16_t get16(const OrbHeaderBytes &b, std::size_t at) {
    return static_cast<int16_t>(static_cast<uint16_t>(b[at] | (b[at + 1] << 8)));
}

void put_real(OrbHeaderBytes &b, std::size_t at, double v) {
    Real6 r = to_real6(v);
    std::memcpy(b.data() + at, r.data(), r.size());
}

double get_real(const OrbHeaderBytes &b, std::size_t at) {
    Real6 r;
    std::memcpy(r.data(), b.data() + at, r.size());
    return from_real6(r);
}

// Reals of a header, in one table, so that encoding and decoding agree.
struct RealField {
    std::size_t offset;
    // A pointer to member lets one loop in hdr_encode and one in hdr_decode serve every real
    // field.
    double OrbHeader::*member;
};
constexpr RealField kRealFields[] = {
    {orb_offset::LAT_CENTER, &OrbHeader::LAT_CENTER},
    {orb_offset::LONG_CENTER, &OrbHeader::LONG_CENTER},
    {orb_offset::X_CENTER, &OrbHeader::X_CENTER},
    {orb_offset::Y_CENTER, &OrbHeader::Y_CENTER},
    {orb_offset::DX, &OrbHeader::DX},
    {orb_offset::DY, &OrbHeader::DY},
    {orb_offset::PARALLEL1, &OrbHeader::PARALLEL1},
    {orb_offset::PARALLEL2, &OrbHeader::PARALLEL2},
    {orb_offset::M, &OrbHeader::M},
    {orb_offset::B, &OrbHeader::B},
};

struct ByteField {
    std::size_t offset;
    uint8_t OrbHeader::*member;
};
// Single-byte fields, copied unchanged in both directions.
constexpr ByteField kByteFields[] = {
    {orb_offset::IMAGE_TYPE, &OrbHeader::IMAGE_TYPE},
    {orb_offset::PROJECTION, &OrbHeader::PROJECTION},
    {orb_offset::BITS_PER_PIXEL, &OrbHeader::BITS_PER_PIXEL},
    {orb_offset::LOWER, &OrbHeader::LOWER},
    {orb_offset::UPPER, &OrbHeader::UPPER},
    {orb_offset::MISSING, &OrbHeader::MISSING},
    {orb_offset::DECIMALS, &OrbHeader::DECIMALS},
};

}  // namespace

// Assigning a fresh OrbHeader also zeroes raw, so reserved bytes of a header read earlier do not
// survive.
void hdr_init(OrbHeader &header) { header = OrbHeader(); }

// The bit depth always comes from the type; when the type keeps its calibration, the other fields
// stay as read.
void hdr_type_defaults(OrbHeader &header) {
    const ImageTypeDefaults &d = image_type_defaults(header.IMAGE_TYPE);
    header.BITS_PER_PIXEL = d.bits_per_pixel;
    if (d.keeps_calibration) return;
    header.LOWER = d.lower;
    header.UPPER = d.upper;
    header.MISSING = d.missing;
    // Rounding M to 6-byte precision here makes the value in memory the one that will be written
    // back.
    header.M = round_real6(d.m);
    // Type 114 computes B from the 6-byte real of M.
    header.B = d.b_from_m ? round_real6(header.M * d.b) : round_real6(d.b);
    header.DECIMALS = d.decimals;
}

// Only out-of-range values are replaced; fields within range are left untouched.
void hdr_clamp(OrbHeader &header) {
    if (header.WIDTH < 0) header.WIDTH = 0;
    if (header.HEIGHT < 0) header.HEIGHT = 0;
    if (header.LAT_CENTER < -90 || header.LAT_CENTER > 90) header.LAT_CENTER = 0;
    if (header.LONG_CENTER < -360 || header.LONG_CENTER > 360) header.LONG_CENTER = 0;
    if (header.DX < 0) header.DX = 0;
    if (header.DY < 0) header.DY = 0;
}

// Starts from raw so that reserved bytes read from a file are written back unchanged; the named
// fields then overwrite their slots.
OrbHeaderBytes hdr_encode(const OrbHeader &header) {
    OrbHeaderBytes b = header.raw;
    for (const ByteField &f : kByteFields) b[f.offset] = header.*f.member;
    put16(b, orb_offset::HEIGHT, header.HEIGHT);
    put16(b, orb_offset::WIDTH, header.WIDTH);
    std::memcpy(b.data() + orb_offset::TITLE, header.TITLE.data(), kOrbTitleLength);
    for (const RealField &f : kRealFields) put_real(b, f.offset, header.*f.member);
    return b;
}

// Filling raw first lets hdr_encode of the result reproduce the bytes that no field covers.
OrbHeader hdr_decode(const OrbHeaderBytes &bytes) {
    OrbHeader h;
    h.raw = bytes;
    for (const ByteField &f : kByteFields) h.*f.member = bytes[f.offset];
    h.HEIGHT = get16(bytes, orb_offset::HEIGHT);
    h.WIDTH = get16(bytes, orb_offset::WIDTH);
    std::memcpy(h.TITLE.data(), bytes.data() + orb_offset::TITLE, kOrbTitleLength);
    for (const RealField &f : kRealFields) h.*f.member = get_real(bytes, f.offset);
    return h;
}

// The type defaults run last and replace the bit depth and, for most types, the calibration fields
// decoded from the bytes.
OrbHeader hdr_parse(const OrbHeaderBytes &bytes) {
    OrbHeader h = hdr_decode(bytes);
    hdr_clamp(h);
    hdr_type_defaults(h);
    return h;
}

bool hdr_read(BinaryFile &file, OrbHeader &header) {
    static const char *kRoutine = "img_hdr.hdr_read";
    // Reset first, so a failed read leaves initial values rather than a mix of old and new.
    hdr_init(header);
    OrbHeaderBytes bytes{};
    std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file.handle());
    // The mark of another format is looked for in whatever was read, even a short read, so a short
    // foreign file is reported as that format rather than as truncated.
    if (const std::string_view format = foreign_raster_format(bytes.data(), n); !format.empty()) {
        set_dll_error(not_an_orb_image(file.name(), format), kRoutine);
        return false;
    }
    // A read shorter than 512 bytes is either a stream error (reported with errno, or EIO when
    // errno is 0) or the end of the file.
    if (n != bytes.size()) {
        if (std::ferror(file.handle()))
            set_io_error(kRoutine, errno ? errno : EIO, "read", file.name());
        else
            set_io_error(kRoutine, "Read beyond end of file", "read", file.name());
        return false;
    }
    header = hdr_parse(bytes);
    return true;
}

bool hdr_write(BinaryFile &file, const OrbHeader &header) {
    // Checked before encoding, so a header with no pixels never reaches the file.
    if (header.WIDTH < 1 || header.HEIGHT < 1) {
        set_dll_error("Image " + shown_name(file.name()) + " would be " + std::to_string(header.WIDTH) +
                          " pixels wide and " + std::to_string(header.HEIGHT) +
                          " high: an image is at least 1 pixel wide and 1 high",
                      "img_hdr.hdr_write");
        return false;
    }
    OrbHeaderBytes bytes = hdr_encode(header);
    if (!write_stream(file.handle(), bytes.data(), bytes.size())) {
        set_dll_error(with_reason("Unable to write image header.", errno ? errno : EIO), "img_hdr.hdr_write");
        return false;
    }
    return true;
}

// Example: -5 for Height gives "Height -5 is below 1: give a height of 1 to 32767"; 0 and values
// above kMaxImageSide get their own wording.
bool check_image_side(int32_t value, ImageSide side, const char *routine) {
    if (value >= 1 && value <= kMaxImageSide) return true;
    const bool width = side == ImageSide::Width;
    const std::string parameter = std::string(width ? "Width " : "Height ") + std::to_string(value);
    const std::string remedy =
        std::string("give a ") + (width ? "width" : "height") + " of 1 to " + std::to_string(kMaxImageSide);
    if (value == 0)
        set_dll_error(parameter + ": the image would be 0 pixels " + (width ? "wide" : "high") + "; " + remedy,
                      routine);
    else if (value < 0)
        set_dll_error(parameter + " is below 1: " + remedy, routine);
    else
        set_dll_error(
            parameter + " is more than the " + std::to_string(kMaxImageSide) + " pixels an image holds: " + remedy,
            routine);
    return false;
}

bool check_image_has_pixels(const OrbHeader &header, const std::string &name, std::string_view why,
                            const char *routine) {
    if (header.WIDTH >= 1 && header.HEIGHT >= 1) return true;
    set_dll_error("Image " + shown_name(name) + " has " + std::to_string(header.WIDTH) + " columns and " +
                      std::to_string(header.HEIGHT) + " rows; " + std::string(why),
                  routine);
    return false;
}

// Returns the blank padding too; trailing blanks are not stripped.
std::string hdr_title(const OrbHeader &header) { return std::string(header.TITLE.data(), kOrbTitleLength); }

void hdr_set_title(OrbHeader &header, std::string_view title) {
    // Blank-filling first leaves a shorter title padded with blanks, since only its own bytes are
    // copied over.
    header.TITLE.fill(' ');
    // A UTF-8 title is cut without splitting a character.
    title = utf8_prefix_bytes(title, static_cast<std::size_t>(kOrbTitleLength));
    std::memcpy(header.TITLE.data(), title.data(), title.size());
}

// The lead byte of a multi-byte UTF-8 character does not have the top bits 10, so it is counted;
// its continuation bytes (10xxxxxx) are not. A two-byte character therefore adds one character and
// two bytes.
std::string title_too_long(std::string_view what, std::string_view title) {
    // A character is a byte that does not continue one before it.
    const auto characters = std::count_if(
        title.begin(), title.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    return "Range check error: " + std::string(what) + " holds at most " + std::to_string(kOrbTitleLength) +
           " bytes of UTF-8, in which a character outside ASCII (\"\xC3\xA9\") takes 2 to 4; this one takes " +
           std::to_string(title.size()) + " bytes for its " + std::to_string(characters) + " characters";
}

// Computed in 64 bits: a 16-bit WIDTH of 1000 gives 2000 bytes.
int64_t image_row_bytes(const OrbHeader &header) {
    if (header.BITS_PER_PIXEL == 8) return header.WIDTH;
    if (header.BITS_PER_PIXEL == 16) return int64_t{2} * header.WIDTH;
    return 0;
}

int64_t image_data_bytes(const OrbHeader &header) { return image_row_bytes(header) * header.HEIGHT; }

// Example with M 0.5, B -10, LOWER 0, UPPER 255: class 40 gives 10, and class 300 is above UPPER
// and gives -9999. As a difference, 40 and 20 give 10 - 0 = 10.
double pixel_value(uint16_t first, uint16_t second, bool difference, const OrbHeader &header) {
    auto value = [&header](uint16_t c) -> long double {
        // UPPER is at most 255, so every class above 255 is missing.
        if (c > header.UPPER || c < header.LOWER) return kMissingValue;
        return static_cast<long double>(header.M) * c + static_cast<long double>(header.B);
    };
    if (!difference) return round_real6(static_cast<double>(value(first)));
    // Each side is rounded to a 6-byte real before subtracting, and the difference is rounded
    // again.
    long double a = round_real6(static_cast<double>(value(first)));
    long double b = round_real6(static_cast<double>(value(second)));
    return round_real6(static_cast<double>(a - b));
}

// A negative WIDTH is treated as 0. A failed allocation, whether foreseen by can_allocate or
// thrown as bad_alloc, returns false without a pending error.
bool GetImageMemory(const OrbHeader &header) {
    int64_t width = header.WIDTH < 0 ? 0 : header.WIDTH;
    try {
        if (header.BITS_PER_PIXEL == 8) {
            if (!can_allocate(width)) return false;
            row8().assign(static_cast<std::size_t>(width), 0);
            return true;
        }
        if (header.BITS_PER_PIXEL == 16) {
            // Tested before the memory check, so an over-wide 16-bit row is refused with an error
            // even when memory would suffice.
            if (width > kMaxRowWords16) {
                set_dll_error("Image too big to display", "img_hdr.GetImageMemory");
                return false;
            }
            if (!can_allocate(2 * width)) return false;
            row16().assign(static_cast<std::size_t>(width), 0);
            return true;
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return false;
}

void FreeImageMemory(const OrbHeader &header) {
    // Swapping with an empty vector releases the capacity, which clear would keep.
    if (header.BITS_PER_PIXEL == 8) std::vector<uint8_t>().swap(row8());
    if (header.BITS_PER_PIXEL == 16) std::vector<uint16_t>().swap(row16());
}

uint8_t *image_row8() { return row8().data(); }
uint16_t *image_row16() { return row16().data(); }

bool read_image_row(BinaryFile &file, const OrbHeader &header) {
    std::size_t width = header.WIDTH < 0 ? 0 : static_cast<std::size_t>(header.WIDTH);
    if (header.BITS_PER_PIXEL == 8) {
        // Refuses when the buffer is smaller than the row, for example when GetImageMemory ran for
        // a narrower header or not at all.
        if (row8().size() < width) return false;
        return file_read_exactly(file, row8().data(), width);
    }
    if (header.BITS_PER_PIXEL == 16) {
        if (row16().size() < width) return false;
        if (!file_read_exactly(file, row16().data(), 2 * width)) return false;
        // The file holds 16-bit pixels least significant byte first, so little-endian hosts use
        // them as read.
        if constexpr (std::endian::native == std::endian::big)
            for (std::size_t i = 0; i < width; ++i) row16()[i] = swap16(row16()[i]);
        return true;
    }
    return false;
}

bool write_image_row(BinaryFile &file, const OrbHeader &header) {
    std::size_t width = header.WIDTH < 0 ? 0 : static_cast<std::size_t>(header.WIDTH);
    if (header.BITS_PER_PIXEL == 8) {
        if (row8().size() < width) return false;
        return file_write_exactly(file, row8().data(), width);
    }
    if (header.BITS_PER_PIXEL == 16) {
        if (row16().size() < width) return false;
        // On big-endian hosts a swapped copy is written, so the shared buffer stays in native
        // order for the caller.
        if constexpr (std::endian::native == std::endian::big) {
            std::vector<uint16_t> le(row16().data(), row16().data() + width);
            for (auto &w : le) w = swap16(w);
            return file_write_exactly(file, le.data(), 2 * width);
        }
        return file_write_exactly(file, row16().data(), 2 * width);
    }
    return false;
}

bool seek_pixel(BinaryFile &file, int64_t width, int64_t row, int64_t column) {
    // Counts one byte per column: width 100, row 2, column 5 gives byte 512 + 205 = 717.
    return ::fseeko(file.handle(), kOrbHeaderSize + row * width + column, SEEK_SET) == 0;
}

bool export_raw_data(BinaryFile &source, BinaryFile &target) {
    // Copies from the source's current position, so the caller must place it first.
    int64_t remaining = source.size() - source.position();
    // Nothing left to copy counts as success, with no allocation and no progress report.
    if (remaining <= 0) return true;
    std::size_t chunk = free_heap_size();
    if (chunk == 0) {
        set_dll_error("not enough memory to copy the image data", "img_hdr.export_raw_data");
        return false;
    }
    // The block is the least of the free heap, kRawCopyBlock and what remains: with 1000 bytes
    // left, the block is 1000 bytes.
    chunk = std::min<std::size_t>({chunk, kRawCopyBlock, static_cast<std::size_t>(remaining)});
    std::vector<uint8_t> block;
    try {
        block.resize(chunk);
    } catch (const std::bad_alloc &) {
        set_dll_error("not enough memory to copy the image data", "img_hdr.export_raw_data");
        return false;
    }
    // Progress counts in units that fit 32 bits however large the image.
    int shift = 0;
    while ((remaining >> shift) > INT32_MAX) ++shift;
    int64_t copied = 0;
    while (copied < remaining) {
        int64_t n = file_read(source, block.data(), chunk);
        // A negative count is a failed read and ends the copy.
        if (n < 0) return false;
        if (n == 0) break;
        if (!file_write_exactly(target, block.data(), static_cast<std::size_t>(n))) return false;
        copied += n;
        // A true result from run_away_progress ends the copy with false and no error of its own.
        if (run_away_progress(static_cast<int32_t>(copied >> shift), static_cast<int32_t>(remaining >> shift)))
            return false;
        // A block shorter than asked means the source is at its end, so no further read is tried.
        if (static_cast<std::size_t>(n) < chunk) break;
    }
    // Fewer bytes than measured at the start means the source ended early.
    if (copied == remaining) return true;
    // The file ended early (it shrank while being copied).
    set_dll_error("Unable to read from input file", "img_hdr.export_raw_data");
    return false;
}

}  // namespace engine
