// The native ORB image: a 512-byte header (`OrbHeader`) followed by HEIGHT
// rows of WIDTH pixels, top row first, no padding. An 8-bit pixel is one
// byte (a class 0 to 255); a 16-bit pixel is an unsigned 16-bit number,
// least significant byte first. The pixel of row r, column c of an 8-bit
// image lies at byte 512 + r * WIDTH + c.
//
// This unit is the one reader and writer of that format: initialise, read
// (with its clamps and the image-type defaults), write, the physical value
// of a pixel, the shared row buffers and the raw copy of the pixel data.
// Routine labels of its errors are "img_hdr.<routine>".
//
// Header layout (offset, size, field; integers little-endian, reals Real6):
//    0  22  reserved            120 6 LAT_CENTER     168 1 LOWER
//   22   1  IMAGE_TYPE          126 6 LONG_CENTER    169 1 UPPER
//   23   1  PROJECTION          132 6 X_CENTER       170 1 MISSING
//   24   1  BITS_PER_PIXEL      138 6 Y_CENTER       171 6 M
//   25   5  reserved            144 6 DX             177 6 B
//   30   2  HEIGHT (int16)      150 6 DY             183 1 DECIMALS
//   32   2  WIDTH  (int16)      156 6 PARALLEL1      184 328 reserved
//   34   4  reserved            162 6 PARALLEL2
//   38  80  TITLE (blank padded, no terminator)   118 2 reserved
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/files.h"

namespace engine {

constexpr int kOrbHeaderSize = 512;
constexpr int kOrbTitleLength = 80;
// The most rows and columns an image holds (HEIGHT and WIDTH are 16-bit);
// it holds at least one of each.
constexpr int32_t kMaxImageSide = 32767;
// The value of a class outside LOWER..UPPER.
constexpr double kMissingValue = -9999.0;

// Field offsets within the 512 header bytes.
namespace orb_offset {
constexpr int IMAGE_TYPE = 22;
constexpr int PROJECTION = 23;
constexpr int BITS_PER_PIXEL = 24;
constexpr int HEIGHT = 30;
constexpr int WIDTH = 32;
constexpr int TITLE = 38;
constexpr int LAT_CENTER = 120;
constexpr int LONG_CENTER = 126;
constexpr int X_CENTER = 132;
constexpr int Y_CENTER = 138;
constexpr int DX = 144;
constexpr int DY = 150;
constexpr int PARALLEL1 = 156;
constexpr int PARALLEL2 = 162;
constexpr int LOWER = 168;
constexpr int UPPER = 169;
constexpr int MISSING = 170;
constexpr int M = 171;
constexpr int B = 177;
constexpr int DECIMALS = 183;
}  // namespace orb_offset

using OrbHeaderBytes = std::array<uint8_t, kOrbHeaderSize>;

// The header in memory. Reals hold values of 6-byte real precision once
// read; they are rounded to that precision when written. `raw` keeps the
// header's bytes as read (so reserved bytes survive a copy of the header);
// the named fields are laid over it when the header is encoded.
struct OrbHeader {
    uint8_t IMAGE_TYPE = 0;
    uint8_t PROJECTION = 0;
    uint8_t BITS_PER_PIXEL = 8;
    int16_t HEIGHT = 0;
    int16_t WIDTH = 0;
    std::array<char, kOrbTitleLength> TITLE{};
    double LAT_CENTER = 0;
    double LONG_CENTER = 0;
    double X_CENTER = 0;
    double Y_CENTER = 0;
    double DX = 0;
    double DY = 0;
    double PARALLEL1 = 0;
    double PARALLEL2 = 0;
    uint8_t LOWER = 0;
    uint8_t UPPER = 255;
    uint8_t MISSING = 0;
    double M = 1;
    double B = 0;
    uint8_t DECIMALS = 0;
    OrbHeaderBytes raw{};

    OrbHeader() { TITLE.fill(' '); }
};

// Sets every field to its initial value: zeros, BITS_PER_PIXEL 8, UPPER
// 255, M 1, a title of 80 blanks, reserved bytes 0.
void hdr_init(OrbHeader &header);

// Applies the defaults of the header's IMAGE_TYPE (BITS_PER_PIXEL, LOWER,
// UPPER, MISSING, M, B, DECIMALS; types 200 to 216 keep all but the bit
// depth). Called by hdr_read, not when a header is built in memory.
void hdr_type_defaults(OrbHeader &header);

// The read corrections: negative WIDTH or HEIGHT become 0, LAT_CENTER
// outside -90..90 and LONG_CENTER outside -360..360 become 0, negative DX
// and DY become 0 (the bounds themselves are kept).
void hdr_clamp(OrbHeader &header);

// Encodes / decodes the 512 bytes as they stand, without corrections.
// Encoding rounds the reals to 6-byte reals; a magnitude of 2^127 or more
// raises RangeError ("Floating point overflow").
OrbHeaderBytes hdr_encode(const OrbHeader &header);
OrbHeader hdr_decode(const OrbHeaderBytes &bytes);

// Decodes header bytes as hdr_read does: decode, clamps, type defaults.
OrbHeader hdr_parse(const OrbHeaderBytes &bytes);

// Reads 512 bytes at the file's position and applies the clamps and the
// type defaults. False on a short file or a read failure, with the pending
// error under "img_hdr.hdr_read" (the header is then not to be used); false
// too for a file that begins with the mark of another raster format (a
// TIFF, say: foreign_images.h), which says what the file is.
bool hdr_read(BinaryFile &file, OrbHeader &header);

// Writes the 512 bytes at the file's position. False with "Unable to write
// image header" and the system's reason from "img_hdr.hdr_write" when the
// write fails. A header of no column or no row is refused before anything
// is written (an image without pixels is never put over a file): the
// pending error names the file and its size ("Image a.img would be 0 pixels
// wide and 30 high: an image is at least 1 pixel wide and 1 high").
bool hdr_write(BinaryFile &file, const OrbHeader &header);

// The side of an image that a parameter gives.
enum class ImageSide { Width, Height };

// A width or height of 1 to 32767 pixels, what an image holds. Another
// value is refused before anything is created, with the pending error under
// `routine` naming the parameter and what to give instead ("Width 0: the
// image would be 0 pixels wide; give a width of 1 to 32767").
bool check_image_side(int32_t value, ImageSide side, const char *routine);

// True when the image named `name` has at least one column and one row.
// Otherwise false with the pending error under `routine`: "Image a.img has 0
// columns and 30 rows; " and `why` (what needs a pixel: "an ERDAS image
// holds at least one of each").
bool check_image_has_pixels(const OrbHeader &header, const std::string &name, std::string_view why,
                            const char *routine);

// The title: all 80 bytes, and setting it (blank-padded, cut to 80 bytes;
// a UTF-8 title is cut without splitting a character).
std::string hdr_title(const OrbHeader &header);
void hdr_set_title(OrbHeader &header, std::string_view title);
// The range error of a text that is to become a title but is longer than
// its 80 bytes, saying what is counted: "Range check error: a title holds
// at most 80 bytes of UTF-8 ...; this one takes 82 bytes for its 41
// characters". `what` names the text ("a title", "a formula, the output's
// title,").
std::string title_too_long(std::string_view what, std::string_view title);

// Bytes of one pixel row: WIDTH for 8 bits, 2 * WIDTH for 16 bits, 0 for
// other depths (the engine has no row layout for 1, 2 and 4 bits).
int64_t image_row_bytes(const OrbHeader &header);
// HEIGHT rows of image_row_bytes.
int64_t image_data_bytes(const OrbHeader &header);

// Physical value of a class: M * C + B (extended precision, rounded to a
// 6-byte real) when LOWER <= C <= UPPER, else -9999. With `difference`, the
// value of `first` minus the value of `second` (a missing side counts as
// -9999), rounded again.
double pixel_value(uint16_t first, uint16_t second, bool difference, const OrbHeader &header);

// The engine's row buffers, one per bit depth, shared by every command
// (one image is processed through them at a time).
//
// GetImageMemory sizes the buffer of the header's bit depth to one row:
// false without an error when memory is short or the depth is not 8 or 16;
// a 16-bit WIDTH above 32000 is refused with "Image too big to display"
// from "img_hdr.GetImageMemory".
bool GetImageMemory(const OrbHeader &header);
void FreeImageMemory(const OrbHeader &header);
uint8_t *image_row8();    // WIDTH bytes after GetImageMemory (8 bits)
uint16_t *image_row16();  // WIDTH words after GetImageMemory (16 bits)

// One row at the file's position into / from the buffer of the header's
// depth, through the checked exact read and write (their pending error).
// False for other depths, a buffer too small, or a failed transfer.
bool read_image_row(BinaryFile &file, const OrbHeader &header);
bool write_image_row(BinaryFile &file, const OrbHeader &header);

// Positions the file at byte 512 + row * width + column; failure is the
// result only (no pending error).
bool seek_pixel(BinaryFile &file, int64_t width, int64_t row, int64_t column);

// Copies every byte from the source's position to its end into the target,
// in blocks of at most 65521 bytes, reporting progress. A stop request ends
// the copy without an error; a failed read, allocation or write sets the
// pending error. True when everything was copied.
bool export_raw_data(BinaryFile &source, BinaryFile &target);

}  // namespace engine
