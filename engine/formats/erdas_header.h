// ERDAS 7.4 images and their records: the one reader of LAN images (bands
// interleaved by row), GIS images (one thematic band), trailer files
// (colours and pixel counts of the classes) and statistics files (mean and
// standard deviation per band), and the writer of the image header. The
// engine's conversions and the display engine's "Erdas" windows use it.
//
// Two header layouts start with "HEAD74" (integers and reals little-endian):
//  - the published 128-byte one, which write_erdas_header writes: int16
//    pack type at 6 and bands at 8; int32 columns, rows, x start and
//    y start at 16, 20, 24, 28; int16 map type at 88, classes at 90, area
//    unit at 106; floats pixel area, map x, map y, cell width and cell
//    height at 108 to 124; pixels from byte 128. Map x and y are the
//    centre of the upper-left pixel.
//  - an older 144-byte one: int32 pack type at 8, bands at 12, columns at
//    24, rows at 28, x and y start at 32 and 36, map type at 96, classes at
//    100, area unit at 120; floats pixel area, upper-left x and y, cell
//    width and height at 124 to 140; pixels from byte 144. Its x and y are
//    the outer corner of the upper-left pixel.
// The reader takes the published layout when its columns field (bytes 16
// to 19, unused in the older layout) is not 0.
//
// Pixels: pack type 0 is one byte per pixel, 1 two pixels per byte (the
// first in the high half), 2 (16 bits) is not read. A band row holds
// columns bytes at 8 bits and (columns + 1) / 2 at 4 bits. A LAN image
// holds for each row one band row per band, in band order; a GIS image
// (a name with ".GIS" in it, in any case) one band row per row.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "common/files.h"
#include "image/orb_header.h"

namespace engine {

enum class ErdasLayout { Published128, Older144 };

constexpr int kErdasPublishedHeaderSize = 128;
constexpr int kErdasOlderHeaderSize = 144;
constexpr int kErdasTrailerSize = 2048;
constexpr int kErdasStatisticsSize = 1152;

struct ErdasHeader {
    ErdasLayout layout = ErdasLayout::Published128;
    int32_t pack_type = 0;  // 0: 8 bits, 1: 4 bits, 2: 16 bits
    int32_t bands = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t x_start = 0;
    int32_t y_start = 0;
    int32_t map_type = 0;
    int32_t classes = 0;
    int32_t area_unit = 0;
    float pixel_area = 0;
    // The outer corner (left and top edge) of the upper-left pixel and the
    // pixel size, in map units with y growing upwards, whatever the layout.
    double left = 0;
    double top = 0;
    double cell_width = 0;
    double cell_height = 0;
    // A GIS image: one band row per row whatever `bands` says.
    bool gis = false;
};

// Reads the header at the start of the file; gis is set from the file's
// name. A short file gives the pending error "Error reading in ERDAS
// header", a wrong magic "READ_ERDAS_HDR: Apparently not an ERDAS 7.4
// image" (routine "erd_hdr.READ_ERDAS_HDR").
bool read_erdas_header(BinaryFile &file, ErdasHeader &header);

// Writes the header in the published 128-byte layout at the file's start;
// the fields it does not hold are 0.
bool write_erdas_header(BinaryFile &file, const ErdasHeader &header);

// Byte where the pixels start (128 or 144).
int64_t erdas_data_offset(const ErdasHeader &header);
// Bytes of one band row (0 for a pack type that has no row reader).
int64_t erdas_band_row_bytes(const ErdasHeader &header);
// Band rows stored per image row: 1 for a GIS image, else the band count.
int64_t erdas_stored_bands(const ErdasHeader &header);
// Bytes of pixel data the header promises.
int64_t erdas_data_bytes(const ErdasHeader &header);

// Reads band `band` (1-based) of image row `row` (0 = top) and unpacks it
// into pixels[0 .. columns - 1]. The pack type must be 0 or 1, row and band
// within the header's and pixels at least columns long. A failed read sets
// the pending error "Error reading ERDAS lan image" under `routine`.
bool read_erdas_band_row(BinaryFile &file, const ErdasHeader &header, int32_t row, int32_t band,
                         std::span<uint8_t> pixels, const char *routine = "erd_hdr.read_erdas_band_row");

// Unpacks a band row as stored into one pixel per byte.
void erdas_unpack_row(const uint8_t *stored, int32_t pack_type, int32_t columns, uint8_t *pixels);

// Native header of the image (projection 3, pixel centres as the ERDAS
// header gives them, the title "ERDAS IMAGE"), built on `header` as
// hdr_init leaves it. Sides must be 1 to 32767 (checked by the caller).
void erdas_hdr_to_orb(const ErdasHeader &erdas, OrbHeader &header);
// ERDAS header of a one-band 8-bit LAN image of the native image: its size
// and, from the image's outer edges, its corner and pixel size (an image
// that has no geographic position gets 0 for them).
ErdasHeader orb_to_erdas_hdr(const OrbHeader &header);

// Trailer: colours and pixel counts of the 256 classes.
struct ErdasTrailer {
    std::array<uint8_t, 256> red{};
    std::array<uint8_t, 256> green{};
    std::array<uint8_t, 256> blue{};
    std::array<float, 256> counts{};
};
// Reads the 2048-byte record at the start of the file. Errors
// "READ_ERDAS_TRL: Error reading in ERDAS trailer file" and
// "READ_ERDAS_TRL: Apparently not an ERDAS 7.4 trailer".
bool read_erdas_trailer(BinaryFile &file, ErdasTrailer &trailer);

// Statistics of one band.
struct ErdasBandStatistics {
    float mean = 0;
    float deviation = 0;
};
// Reads the next 1152-byte record. Errors "READ_ERDAS_STA: Error reading
// in ERDAS stats file" and "READ_ERDAS_STA: Apparently not an ERDAS 7.4
// stats file".
bool read_erdas_statistics(BinaryFile &file, ErdasBandStatistics &statistics);

// Class range of one colour of the three-band colour cube.
struct ErdasColourRange {
    int32_t lower = 0;
    int32_t upper = 255;
};

// The ranges of the red, green and blue bands (band numbers 1-based): 0 to
// 255, or from the statistics file beside the image (its name with the last
// three characters replaced by "STA", looked up exactly, then in any case)
// mean - 2 deviations to mean + 2 deviations, rounded halves to even and
// cut to 0 and 255. A band whose record does not read gets the error
// "Error while reading in stats from <file> for band <b>" and keeps 0 to
// 255; the others are still read. A range that a byte cannot hold (lower
// above 255 or upper below 0) is an error and the result false.
bool erdas_colour_ranges(const std::string &image_name, const ErdasHeader &header, const std::array<int32_t, 3> &bands,
                         std::array<ErdasColourRange, 3> &ranges);

// Level 0 to 5 of a value in its range: 0 at or below lower, 5 above upper,
// else round((v - lower) * 5 / (upper - lower)), halves to even.
uint8_t erdas_cube_level(int32_t value, const ErdasColourRange &range);
// Colour-cube class L(red) + 6 L(green) + 36 L(blue), 0 to 215.
uint8_t erdas_cube_class(uint8_t red, uint8_t green, uint8_t blue, const std::array<ErdasColourRange, 3> &ranges);

}  // namespace engine
