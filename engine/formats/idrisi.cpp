#include "formats/idrisi.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/engine_error.h"
#include "common/files.h"
#include "common/heap.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/shown_name.h"
#include "formats/idrisi_doc.h"
#include "image/orb_header.h"

namespace engine {
namespace {

// Bytes of the rows read and written at once.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;

}  // namespace

void idrisi_to_orb(BinaryFile &image, TextFile &doc, BinaryFile &native) {
    constexpr const char *kRoutine = "idrisi.idrisi_to_orb";
    IdrisiDoc record;
    if (!read_idrisi_doc(doc, record)) return;
    if (record.columns > 32767 || record.rows > 32767) {
        set_dll_error("IDRISI image " + shown_name(image.name()) + " has " + std::to_string(record.columns) +
                          " columns and " + std::to_string(record.rows) +
                          " rows; a native image holds 1 to 32767 of each",
                      kRoutine);
        return;
    }
    OrbHeader header;
    hdr_init(header);
    idrisi_doc_to_hdr(record, header);
    if (!hdr_write(native, header)) return;
    std::vector<uint8_t> row;
    if (!allocate_buffer(row, static_cast<std::size_t>(record.columns), "image row", kRoutine)) return;
    for (int32_t r = 0; r < record.rows; ++r) {
        if (!read_idrisi_row(image, record, r, row)) return;
        if (run_away_progress(r + 1, record.rows)) return;
        if (!file_write_exactly(native, row.data(), row.size())) return;
    }
}

void orb_to_idrisi(BinaryFile &native, BinaryFile &image, TextFile &doc) {
    constexpr const char *kRoutine = "idrisi.orb_to_idrisi";
    OrbHeader header;
    if (!hdr_read(native, header)) return;
    if (header.BITS_PER_PIXEL != 8) {
        set_dll_error("Only 8-bit images can be exported to IDRISI images", kRoutine);
        return;
    }
    // An IDRISI image has at least one column and one row (its reader
    // refuses documentation that says none).
    if (!check_image_has_pixels(header, native.name(), "an IDRISI image holds at least one of each", kRoutine)) return;
    // The rows pass in bands of about kBandBytes: one large read and one
    // large write per band instead of a system call every few kilobytes.
    // Progress is still reported row by row, and a short image fails at the
    // first row it lacks, after the rows before it were written.
    const auto width = static_cast<std::size_t>(header.WIDTH);
    const int32_t height = header.HEIGHT;
    const auto band_rows =
        static_cast<int32_t>(std::clamp<std::size_t>(kBandBytes / width, 1, static_cast<std::size_t>(height)));
    std::vector<uint8_t> band;
    if (!allocate_buffer(band, width * static_cast<std::size_t>(band_rows), "image row", kRoutine)) return;
    uint8_t min_byte = 255, max_byte = 0;
    for (int32_t first = 0; first < height; first += band_rows) {
        const int32_t rows = std::min(band_rows, height - first);
        const std::size_t wanted = width * static_cast<std::size_t>(rows);
        const std::size_t got = std::fread(band.data(), 1, wanted, native.handle());
        const auto whole = static_cast<int32_t>(got / width);
        for (int32_t r = 0; r < whole; ++r)
            if (run_away_progress(first + r + 1, header.HEIGHT)) return;
        const std::size_t bytes = width * static_cast<std::size_t>(whole);
        if (!file_write_exactly(image, band.data(), bytes)) return;
        // The smallest and the largest byte, in a loop the compiler turns
        // into vector operations.
        uint8_t lo = min_byte, hi = max_byte;
        for (std::size_t i = 0; i < bytes; ++i) {
            lo = std::min(lo, band[i]);
            hi = std::max(hi, band[i]);
        }
        min_byte = lo;
        max_byte = hi;
        if (whole < rows) {  // the row the image lacks fails as its own read would
            if (std::ferror(native.handle()))
                set_io_error("Common.file_read_exactly", errno, "read", native.name());
            else
                set_io_error("Common.file_read_exactly", "Read beyond end of file", "read", native.name());
            return;
        }
    }
    try {
        write_idrisi_doc(doc, hdr_to_idrisi_doc(header, max_byte, min_byte));
    } catch (const IoError &) {
        error_from_exception(kRoutine);
    }
}

}  // namespace engine
