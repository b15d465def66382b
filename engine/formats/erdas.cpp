/*
 * Converts ERDAS 7.4 images to and from native images and writes an ERDAS trailer's colours as
 * colour-table text. erdas_to_orb reads and checks the ERDAS header, chooses one conversion and
 * writes the native header before any pixel row. The chosen worker then reads band rows through
 * erdas_header, writes them out row by row and checks for a stop request after each row. Every
 * failure leaves a pending error and ends the worker at once, with no cleanup of the output.
 */
#include "formats/erdas.h"

#include <array>
#include <vector>

#include "common/engine_error.h"
#include "common/heap.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/shown_name.h"
#include "common/text.h"
#include "formats/erdas_header.h"
#include "image/orb_header.h"

namespace engine {
namespace {

constexpr const char *kImportRoutine = "erdas.erdas_to_orb";
constexpr const char *kExportRoutine = "erdas.orb_to_erdas";

bool check_band(int32_t band, const ErdasHeader &header, const std::string &name) {
    // Band numbers are 1-based; a count of zero or less accepts no band at all.
    if (band >= 1 && band <= header.bands) return true;
    set_dll_error(
        "Band " + std::to_string(band) + " is not among the bands 1 to " + std::to_string(header.bands) + " of " + name,
        kImportRoutine);
    return false;
}

// Rows of one band: a GIS image's classes or one band of a LAN image.
void band_to_orb(BinaryFile &input, BinaryFile &output, const ErdasHeader &header, int32_t band, const char *routine) {
    std::vector<uint8_t> row;
    // Each row holds one byte per pixel, already unpacked from 4-bit storage by
    // read_erdas_band_row.
    if (!allocate_buffer(row, static_cast<std::size_t>(header.columns), "image row", routine)) return;
    for (int32_t r = 0; r < header.rows; ++r) {
        if (!read_erdas_band_row(input, header, r, band, row, routine)) return;
        // A stop request ends the loop after the row has been read but before it is written.
        if (run_away_progress(r + 1, header.rows)) return;
        if (!file_write_exactly(output, row.data(), row.size())) return;
    }
}

// Rows of colour-cube classes of three bands of a LAN image.
void lan_to_orb(BinaryFile &input, BinaryFile &output, const std::string &input_name, const ErdasHeader &header,
                const std::array<int32_t, 3> &bands) {
    constexpr const char *kRoutine = "erdas.lan_to_orb";
    std::array<ErdasColourRange, 3> ranges;
    // A failure here stops the import before any pixel row is written, with the pending error left
    // by erdas_colour_ranges.
    if (!erdas_colour_ranges(input_name, header, bands, ranges)) return;
    const auto columns = static_cast<std::size_t>(header.columns);
    std::array<std::vector<uint8_t>, 3> band_rows;
    std::vector<uint8_t> row;
    for (auto &band_row : band_rows)
        if (!allocate_buffer(band_row, columns, "image row", kRoutine)) return;
    if (!allocate_buffer(row, columns, "image row", kRoutine)) return;
    for (int32_t r = 0; r < header.rows; ++r) {
        for (std::size_t colour = 0; colour < 3; ++colour)
            if (!read_erdas_band_row(input, header, r, bands[colour], band_rows[colour], kRoutine)) return;
        for (std::size_t j = 0; j < columns; ++j)
            row[j] = erdas_cube_class(band_rows[0][j], band_rows[1][j], band_rows[2][j], ranges);
        if (run_away_progress(r + 1, header.rows)) return;
        if (!file_write_exactly(output, row.data(), row.size())) return;
    }
}

}  // namespace

void erdas_to_orb(BinaryFile &input, BinaryFile &output, const std::string &input_name, int32_t red, int32_t green,
                  int32_t blue) {
    ErdasHeader erdas;
    if (!read_erdas_header(input, erdas)) return;
    // Pack type 0 is 8 bits per pixel and 1 is 4 bits; erdas_band_row_bytes has no row size for
    // any other value.
    if (erdas.pack_type != 0 && erdas.pack_type != 1) {
        set_dll_error("Only 4- and 8-bit ERDAS 7.4 LAN and GIS images supported", kImportRoutine);
        return;
    }
    // Both sides must fit the native header's int16 width and height, which erdas_hdr_to_orb
    // stores by narrowing.
    if (erdas.columns < 1 || erdas.columns > 32767 || erdas.rows < 1 || erdas.rows > 32767) {
        set_dll_error("ERDAS image " + shown_name(input_name) + " has " + std::to_string(erdas.columns) +
                          " columns and " + std::to_string(erdas.rows) +
                          " rows; a native image holds 1 to 32767 of each",
                      kImportRoutine);
        return;
    }
    if (!erdas.gis && erdas.bands < 1) {
        set_dll_error("ERDAS image " + shown_name(input_name) + " has no bands", kImportRoutine);
        return;
    }
    // Which conversion: GIS classes, one band, or the colour cube.
    int32_t one_band = 0;
    // GIS images are read as one stored band, so their band count and the requested bands are
    // ignored.
    if (erdas.gis || erdas.bands == 1) {
        one_band = 1;
    } else if (red == green && green == blue) {
        if (!check_band(red, erdas, input_name)) return;
        one_band = red;
    } else {
        // Every band of the cube must exist; the first one out of range sets the error.
        for (int32_t band : {red, green, blue})
            if (!check_band(band, erdas, input_name)) return;
    }

    OrbHeader header;
    hdr_init(header);
    erdas_hdr_to_orb(erdas, header);
    hdr_set_title(header, "Process Import Erdas");
    // The native header comes first, and the pixel rows follow it directly in the output.
    if (!hdr_write(output, header)) return;

    if (erdas.gis)
        band_to_orb(input, output, erdas, 1, "erdas.gis_to_orb");
    else if (one_band != 0)
        band_to_orb(input, output, erdas, one_band, "erdas.OneBandLanToOrb");
    else
        lan_to_orb(input, output, input_name, erdas, {red, green, blue});
}

void orb_to_erdas(BinaryFile &input, BinaryFile &output) {
    OrbHeader header;
    if (!hdr_read(input, header)) return;
    // Only 8-bit input is accepted, since each row is copied byte for byte into an 8-bit LAN band.
    if (header.BITS_PER_PIXEL != 8) {
        set_dll_error("Only 8-bit images can be exported to ERDAS 7.4 LAN images", kExportRoutine);
        return;
    }
    // An ERDAS image has at least one row and one column: an image whose
    // header says none has nothing to export that the import would take.
    if (!check_image_has_pixels(header, input.name(), "an ERDAS image holds at least one of each", kExportRoutine))
        return;
    if (!write_erdas_header(output, orb_to_erdas_hdr(header))) return;
    std::vector<uint8_t> row;
    if (!allocate_buffer(row, static_cast<std::size_t>(header.WIDTH), "image row", kExportRoutine)) return;
    for (int32_t r = 0; r < header.HEIGHT; ++r) {
        // Native rows are read one after another from the position left by hdr_read and written
        // unchanged after the ERDAS header.
        if (!file_read_exactly(input, row.data(), row.size())) return;
        if (run_away_progress(r + 1, header.HEIGHT)) return;
        if (!file_write_exactly(output, row.data(), row.size())) return;
    }
}

void trailer_to_colors(BinaryFile &trailer, TextFile &table) {
    ErdasTrailer record;
    // The trailer is read from the file's current position.
    if (!read_erdas_trailer(trailer, record)) return;
    try {
        table.write_line("FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND");
        for (std::size_t c = 0; c < 256; ++c) {
            // Classes with no pixels get no line, so the table may have gaps in its class numbers.
            if (record.counts[c] == 0) continue;
            // The class number serves as both From and To, so each class line covers exactly one
            // value.
            const std::string cls = int_to_text(static_cast<int>(c), 3, false);
            table.write_line(cls + "\t" + cls + "\t" + int_to_text(record.red[c], 3, false) + "\t" +
                             int_to_text(record.green[c], 3, false) + "\t" + int_to_text(record.blue[c], 3, false) +
                             "\t(" + real_to_text(3, 0, false, record.counts[c]) + ")");
        }
    } catch (const IoError &) {
        // Only IoError is caught here; it is turned into the pending error under this routine
        // name.
        error_from_exception("erdas.trailer_to_colors");
    }
}

}  // namespace engine
