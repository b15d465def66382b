/*
 * Reads and writes the ERDAS 7.4 header, trailer and statistics records, and gives the geometry
 * that locates band rows in the image data. The header comes in two layouts, chosen from the bytes
 * read, and LayoutOffsets maps each field to its place in either. Rows are stored interleaved by
 * band: each image row holds every stored band in turn, packed 8 or 4 bits per pixel. The
 * remaining helpers translate between ERDAS and native headers and derive colour-cube classes from
 * a companion statistics file.
 */
#include "formats/erdas_header.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/byte_order.h"
#include "common/companion.h"
#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/text.h"
#include "image/projections.h"

namespace engine {
namespace {

constexpr char kHeaderMagic[] = "HEAD74";
constexpr char kTrailerMagic[] = "TRAIL74";
constexpr const char *kHeaderRoutine = "erd_hdr.READ_ERDAS_HDR";

// Only the magic's characters are compared, without its terminating NUL.
bool has_magic(const uint8_t *bytes, const char *magic) { return std::memcmp(bytes, magic, std::strlen(magic)) == 0; }

// Offsets of the fields in the two layouts.
struct LayoutOffsets {
    // When true, the short fields are four bytes wide; otherwise they are two.
    bool wide_integers;  // int32 fields (older layout) or int16 where int16 is published
    int pack_type, bands, columns, rows, x_start, y_start, map_type, classes, area_unit;
    int pixel_area, map_x, map_y, cell_width, cell_height;
};

// Field byte offsets in declaration order, from pack_type to cell_height, for the published
// layout.
constexpr LayoutOffsets kPublished{false, 6, 8, 16, 20, 24, 28, 88, 90, 106, 108, 112, 116, 120, 124};
// The same fields in the older layout, which uses wider integers and therefore later offsets.
constexpr LayoutOffsets kOlder{true, 8, 12, 24, 28, 32, 36, 96, 100, 120, 124, 128, 132, 136, 140};

int32_t load_short_field(const uint8_t *bytes, int offset, bool wide) {
    return wide ? load_i32le(bytes + offset) : load_i16le(bytes + offset);
}

// Rounds to the nearest integer, halves to the even neighbour.
double round_even(double value) { return std::nearbyint(value); }

}  // namespace

bool read_erdas_header(BinaryFile &file, ErdasHeader &header) {
    std::array<uint8_t, kErdasOlderHeaderSize> bytes{};
    int64_t got = 0;
    try {
        file.seek(0);
        // Reads up to the longer, older header size; a shorter file can still pass as the
        // published layout.
        got = file_read(file, bytes.data(), bytes.size());
    } catch (const IoError &) {
        got = -1;
    }
    if (got < kErdasPublishedHeaderSize) {
        set_dll_error("Error reading in ERDAS header", kHeaderRoutine);
        return false;
    }
    if (!has_magic(bytes.data(), kHeaderMagic)) {
        set_dll_error("READ_ERDAS_HDR: Apparently not an ERDAS 7.4 image", kHeaderRoutine);
        return false;
    }
    ErdasHeader read;
    // Bytes 16 to 19 hold the column count in the published layout. A zero there is taken to mean
    // the older layout.
    read.layout = load_i32le(&bytes[16]) != 0 ? ErdasLayout::Published128 : ErdasLayout::Older144;
    if (read.layout == ErdasLayout::Older144 && got < kErdasOlderHeaderSize) {
        set_dll_error("Error reading in ERDAS header", kHeaderRoutine);
        return false;
    }
    const LayoutOffsets &at = read.layout == ErdasLayout::Published128 ? kPublished : kOlder;
    const uint8_t *b = bytes.data();
    read.pack_type = load_short_field(b, at.pack_type, at.wide_integers);
    read.bands = load_short_field(b, at.bands, at.wide_integers);
    read.columns = load_i32le(b + at.columns);
    read.rows = load_i32le(b + at.rows);
    read.x_start = load_i32le(b + at.x_start);
    read.y_start = load_i32le(b + at.y_start);
    read.map_type = load_short_field(b, at.map_type, at.wide_integers);
    read.classes = load_short_field(b, at.classes, at.wide_integers);
    read.area_unit = load_short_field(b, at.area_unit, at.wide_integers);
    read.pixel_area = load_f32le(b + at.pixel_area);
    read.cell_width = load_f32le(b + at.cell_width);
    read.cell_height = load_f32le(b + at.cell_height);
    const double map_x = load_f32le(b + at.map_x);
    const double map_y = load_f32le(b + at.map_y);
    if (read.layout == ErdasLayout::Published128) {
        // The published map position is the centre of the upper-left pixel.
        read.left = map_x - read.cell_width / 2;
        read.top = map_y + read.cell_height / 2;
    } else {
        read.left = map_x;
        read.top = map_y;
    }
    // GIS is decided by the file name only: ".GIS" anywhere in it, in any case.
    read.gis = upper_ascii(file.name()).find(".GIS") != std::string::npos;
    // `header` is assigned only after every check has passed, so a failed read leaves it
    // unchanged.
    header = read;
    return true;
}

bool write_erdas_header(BinaryFile &file, const ErdasHeader &header) {
    std::array<uint8_t, kErdasPublishedHeaderSize> bytes{};
    // Only the six magic characters are copied; the remaining unset bytes stay zero.
    std::memcpy(bytes.data(), kHeaderMagic, 6);
    const LayoutOffsets &at = kPublished;
    uint8_t *b = bytes.data();
    // The header is always written in the published layout, with the short fields narrowed to
    // int16.
    store_i16le(b + at.pack_type, static_cast<int16_t>(header.pack_type));
    store_i16le(b + at.bands, static_cast<int16_t>(header.bands));
    store_i32le(b + at.columns, header.columns);
    store_i32le(b + at.rows, header.rows);
    store_i32le(b + at.x_start, header.x_start);
    store_i32le(b + at.y_start, header.y_start);
    store_i16le(b + at.map_type, static_cast<int16_t>(header.map_type));
    store_i16le(b + at.classes, static_cast<int16_t>(header.classes));
    store_i16le(b + at.area_unit, static_cast<int16_t>(header.area_unit));
    store_f32le(b + at.pixel_area, header.pixel_area);
    // Inverse of the read: the stored position is the centre of the upper-left pixel, half a cell
    // inside the outer edges.
    store_f32le(b + at.map_x, static_cast<float>(header.left + header.cell_width / 2));
    store_f32le(b + at.map_y, static_cast<float>(header.top - header.cell_height / 2));
    store_f32le(b + at.cell_width, static_cast<float>(header.cell_width));
    store_f32le(b + at.cell_height, static_cast<float>(header.cell_height));
    try {
        file.seek(0);
    } catch (const IoError &) {
        error_from_exception("erd_hdr.WRITE_ERDAS_HDR");
        return false;
    }
    return file_write_exactly(file, bytes.data(), bytes.size());
}

int64_t erdas_data_offset(const ErdasHeader &header) {
    return header.layout == ErdasLayout::Published128 ? kErdasPublishedHeaderSize : kErdasOlderHeaderSize;
}

int64_t erdas_band_row_bytes(const ErdasHeader &header) {
    const int64_t columns = header.columns < 0 ? 0 : header.columns;
    if (header.pack_type == 0) return columns;
    // Two pixels share a byte, so 5 columns take 3 bytes. Any other pack type gives 0, which
    // read_erdas_band_row refuses.
    if (header.pack_type == 1) return (columns + 1) / 2;
    return 0;
}

int64_t erdas_stored_bands(const ErdasHeader &header) {
    if (header.gis) return 1;
    return header.bands < 0 ? 0 : header.bands;
}

int64_t erdas_data_bytes(const ErdasHeader &header) {
    const int64_t rows = header.rows < 0 ? 0 : header.rows;
    // Negative counts count as zero, so a damaged header gives a size of 0 instead of a negative
    // one.
    return rows * erdas_stored_bands(header) * erdas_band_row_bytes(header);
}

void erdas_unpack_row(const uint8_t *stored, int32_t pack_type, int32_t columns, uint8_t *pixels) {
    if (pack_type == 0) {
        std::memcpy(pixels, stored, static_cast<std::size_t>(columns));
        return;
    }
    for (int32_t j = 0; j < columns; ++j) {
        const uint8_t byte = stored[j / 2];
        // The high nibble comes first. A byte 0x3A gives pixels 3 and 10, and with an odd column
        // count the last low nibble is unused.
        pixels[j] = (j % 2 == 0) ? static_cast<uint8_t>(byte >> 4) : static_cast<uint8_t>(byte & 0x0F);
    }
}

bool read_erdas_band_row(BinaryFile &file, const ErdasHeader &header, int32_t row, int32_t band,
                         std::span<uint8_t> pixels, const char *routine) {
    const int64_t row_bytes = erdas_band_row_bytes(header);
    const int64_t stored_bands = erdas_stored_bands(header);
    if (row_bytes == 0 || row < 0 || row >= header.rows || band < 1 || band > stored_bands ||
        pixels.size() < static_cast<std::size_t>(header.columns)) {
        set_dll_error("No band " + std::to_string(band) + " in row " + std::to_string(row) + " of " + file.name(),
                      routine);
        return false;
    }
    // For example, with 3 bands and 3-byte rows, row 2 of band 3 starts (2·3 + 2)·3 = 24 bytes
    // after the header.
    const int64_t offset = erdas_data_offset(header) + (row * stored_bands + (band - 1)) * row_bytes;
    std::vector<uint8_t> stored(static_cast<std::size_t>(row_bytes));
    try {
        // The seek is skipped when the file is already in place, as happens in a plain band-1 scan
        // of a one-band image.
        if (file.position() != offset) file.seek(offset);
    } catch (const IoError &) {
        set_dll_error("Error reading ERDAS lan image", routine);
        return false;
    }
    if (!file_read_upto(file, stored.data(), stored.size())) {
        set_dll_error("Error reading ERDAS lan image", routine);
        return false;
    }
    erdas_unpack_row(stored.data(), header.pack_type, header.columns, pixels.data());
    return true;
}

void erdas_hdr_to_orb(const ErdasHeader &erdas, OrbHeader &header) {
    header.IMAGE_TYPE = 0;
    header.PROJECTION = 3;
    header.HEIGHT = static_cast<int16_t>(erdas.rows);
    header.WIDTH = static_cast<int16_t>(erdas.columns);
    // The native centre lies halfway across the image. For example, top 500, 101 rows and cell
    // height 2 give a latitude centre of 400.
    header.LAT_CENTER = erdas.top - (erdas.rows - 1) * erdas.cell_height / 2;
    header.LONG_CENTER = (erdas.columns - 1) * erdas.cell_width / 2 + erdas.left;
    // For 101 columns this gives 49.5, half a pixel before the middle pixel index of 50.
    header.X_CENTER = (erdas.columns - 1) / 2.0 - 0.5;
    header.Y_CENTER = (erdas.rows - 1) / 2.0 - 0.5;
    header.DX = erdas.cell_width;
    header.DY = erdas.cell_height;
    hdr_set_title(header, "ERDAS IMAGE");
}

ErdasHeader orb_to_erdas_hdr(const OrbHeader &header) {
    ErdasHeader erdas;
    erdas.pack_type = 0;
    erdas.bands = 1;
    erdas.columns = header.WIDTH;
    erdas.rows = header.HEIGHT;
    // Only these fields and the geometry below are set; the rest keep ErdasHeader's defaults.
    erdas.map_type = 99;
    // The outer corners; a grid without geographic positions leaves them 0.
    const MapProjection projection(map_grid(header));
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    // Pixel indices at -0.5 and at size - 0.5 are the outer edges of the first and last pixels,
    // not their centres.
    projection.rowcol_to_latlon(-0.5, -0.5, lat1, lon1);
    projection.rowcol_to_latlon(header.HEIGHT - 0.5, header.WIDTH - 0.5, lat2, lon2);
    erdas.left = lon1;
    erdas.top = lat1;
    // Cell sizes are the edge span divided by the pixel count; a side of zero leaves that cell
    // size at its default.
    if (header.WIDTH > 0) erdas.cell_width = (lon2 - lon1) / header.WIDTH;
    if (header.HEIGHT > 0) erdas.cell_height = (lat1 - lat2) / header.HEIGHT;
    return erdas;
}

bool read_erdas_trailer(BinaryFile &file, ErdasTrailer &trailer) {
    constexpr const char *kRoutine = "erd_hdr.READ_ERDAS_TRL";
    std::vector<uint8_t> bytes(kErdasTrailerSize);
    // The record is read from the current position, not from the start of the file.
    if (!file_read_upto(file, bytes.data(), bytes.size())) {
        set_dll_error("READ_ERDAS_TRL: Error reading in ERDAS trailer file", kRoutine);
        return false;
    }
    if (!has_magic(bytes.data(), kTrailerMagic)) {
        set_dll_error("READ_ERDAS_TRL: Apparently not an ERDAS 7.4 trailer", kRoutine);
        return false;
    }
    for (std::size_t c = 0; c < 256; ++c) {
        // Each colour table holds 256 bytes, green first, then red, then blue; the pixel counts
        // follow as 256 little-endian floats from byte 1024.
        trailer.green[c] = bytes[128 + c];
        trailer.red[c] = bytes[384 + c];
        trailer.blue[c] = bytes[640 + c];
        trailer.counts[c] = load_f32le(&bytes[1024 + 4 * c]);
    }
    return true;
}

bool read_erdas_statistics(BinaryFile &file, ErdasBandStatistics &statistics) {
    constexpr const char *kRoutine = "erd_hdr.READ_ERDAS_STA";
    std::vector<uint8_t> bytes(kErdasStatisticsSize);
    if (!file_read_upto(file, bytes.data(), bytes.size())) {
        set_dll_error("READ_ERDAS_STA: Error reading in ERDAS stats file", kRoutine);
        return false;
    }
    // Statistics records start with the same magic as the trailer.
    if (!has_magic(bytes.data(), kTrailerMagic)) {
        set_dll_error("READ_ERDAS_STA: Apparently not an ERDAS 7.4 stats file", kRoutine);
        return false;
    }
    // Each call reads the next record from the current position, so successive calls return bands
    // 1, 2 and so on.
    statistics.mean = load_f32le(&bytes[12]);
    statistics.deviation = load_f32le(&bytes[24]);
    return true;
}

bool erdas_colour_ranges(const std::string &image_name, const ErdasHeader &header, const std::array<int32_t, 3> &bands,
                         std::array<ErdasColourRange, 3> &ranges) {
    constexpr const char *kRoutine = "erdas.lan_to_orb.SetErdasColorRanges";
    ranges.fill(ErdasColourRange{});
    const std::string found = find_companion(replace_last_characters(image_name, 3, "STA"));
    std::error_code ec;
    // Without a companion statistics file, the default ranges are kept and this is not an error.
    if (!std::filesystem::exists(found, ec)) return true;
    BinaryFile file;
    if (!OpenFile(file, found, kRead)) return false;
    // One record per band: a header that announces more bands than the
    // file holds records is read up to the first missing record, not tried
    // band by band up to its count.
    const int64_t records = file.size() / static_cast<int64_t>(kErdasStatisticsSize);
    // For example, with 2 records and 4 bands in the header, bands 1 to 3 are tried; the third
    // read fails and sets the error.
    const int64_t last_band = std::min<int64_t>(header.bands, records + 1);
    bool ok = true;
    for (int32_t b = 1; b <= last_band; ++b) {
        ErdasBandStatistics statistics;
        if (!read_erdas_statistics(file, statistics)) {
            set_dll_error("Error while reading in stats from " + found + " for band " + std::to_string(b), kRoutine);
            ok = false;
            // A failed band leaves its colours at the default range, and the loop goes on to the
            // next band.
            continue;
        }
        // The range is the mean plus or minus two deviations: mean 100 and deviation 20 give 60 to
        // 140.
        const double upper = round_even(statistics.mean + 2.0 * statistics.deviation);
        const double lower = round_even(statistics.mean - 2.0 * statistics.deviation);
        for (std::size_t colour = 0; colour < 3; ++colour) {
            // A band chosen for several colours fills each of them.
            if (bands[colour] != b) continue;
            // Only a range lying wholly outside 0 to 255, or a NaN bound, is refused; a range that
            // overlaps it is clamped below.
            if (!(upper >= 0) || !(lower <= 255)) {
                set_dll_error("The statistics in " + found + " give band " + std::to_string(b) +
                                  " a class range that a byte cannot hold",
                              kRoutine);
                ok = false;
                continue;
            }
            ranges[colour].upper = upper > 255 ? 255 : static_cast<int32_t>(upper);
            ranges[colour].lower = lower < 0 ? 0 : static_cast<int32_t>(lower);
        }
    }
    CloseFile(file);
    return ok;
}

uint8_t erdas_cube_level(int32_t value, const ErdasColourRange &range) {
    if (value <= range.lower) return 0;
    // With upper equal to lower, every value falls into one of the two branches above, so the
    // division below never sees zero.
    if (value > range.upper) return 5;
    // For example, with 60 to 140 a value of 100 gives 40·5/80 = 2.5, which rounds to 2.
    const double level = round_even(static_cast<double>(value - range.lower) * 5.0 / (range.upper - range.lower));
    return static_cast<uint8_t>(level);
}

uint8_t erdas_cube_class(uint8_t red, uint8_t green, uint8_t blue, const std::array<ErdasColourRange, 3> &ranges) {
    // The levels combine as r + 6g + 36b, so levels 2, 3 and 1 give class 56, and the highest
    // class is 215.
    return static_cast<uint8_t>(erdas_cube_level(red, ranges[0]) + 6 * erdas_cube_level(green, ranges[1]) +
                                36 * erdas_cube_level(blue, ranges[2]));
}

}  // namespace engine
