#include "formats/idrisi.h"

#include <algorithm>
#include <vector>

#include "common/engine_error.h"
#include "common/heap.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "formats/idrisi_doc.h"
#include "image/orb_header.h"

namespace engine {
void idrisi_to_orb(BinaryFile &image, TextFile &doc, BinaryFile &native) {
    constexpr const char *kRoutine = "idrisi.idrisi_to_orb";
    IdrisiDoc record;
    if (!read_idrisi_doc(doc, record)) return;
    if (record.columns > 32767 || record.rows > 32767) {
        set_dll_error("IDRISI image " + image.name() + " has " + std::to_string(record.columns) + " columns and " +
                          std::to_string(record.rows) + " rows; a native image holds 1 to 32767 of each",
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
    std::vector<uint8_t> row;
    if (!allocate_buffer(row, static_cast<std::size_t>(header.WIDTH), "image row", kRoutine)) return;
    uint8_t min_byte = 255, max_byte = 0;
    for (int32_t r = 0; r < header.HEIGHT; ++r) {
        if (!file_read_exactly(native, row.data(), row.size())) return;
        if (run_away_progress(r + 1, header.HEIGHT)) return;
        if (!file_write_exactly(image, row.data(), row.size())) return;
        if (row.empty()) continue;
        const auto [lo, hi] = std::minmax_element(row.begin(), row.end());
        min_byte = std::min(min_byte, *lo);
        max_byte = std::max(max_byte, *hi);
    }
    try {
        write_idrisi_doc(doc, hdr_to_idrisi_doc(header, max_byte, min_byte));
    } catch (const IoError &) {
        error_from_exception(kRoutine);
    }
}

}  // namespace engine
