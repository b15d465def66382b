/*
 * Reads and writes Surfer 6 binary grids as little-endian bytes: a 56-byte header, then rows of
 * 32-bit floats. The header functions check the sides through check_sides and decode or encode
 * fixed offsets. The row functions change one span of floats through a temporary byte buffer, so a
 * caller can stream a band of rows per call. The whole-grid read checks the file's remaining
 * length before it allocates and then reads row by row. The whole-grid write checks the value
 * count before anything is written. surfer_set_z_range derives zlo and zhi from the values alone.
 */
#include "formats/surfer_grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "common/byte_order.h"
#include "common/engine_error.h"
#include "common/heap.h"
#include "common/pending_error.h"
#include "common/shown_name.h"

namespace engine {
namespace {

// Compared with memcmp and copied as exactly four bytes, so the array needs no terminating
// character.
constexpr char kIdentifier[4] = {'D', 'S', 'B', 'B'};
constexpr std::size_t kValueBytes = 4;

bool side_ok(int32_t side) { return side >= kSurferMinSide && side <= kSurferMaxSide; }

// Either side outside 2 to 32767 sets the pending error naming both counts; for example nx 1 and
// ny 40 gives "... has 1 columns and 40 rows".
bool check_sides(const SurferGrid &grid, const std::string &name, const char *routine) {
    if (side_ok(grid.nx) && side_ok(grid.ny)) return true;
    set_dll_error("Surfer grid " + shown_name(name) + " has " + std::to_string(grid.nx) + " columns and " +
                      std::to_string(grid.ny) + " rows; 2 to 32767 of each are needed.",
                  routine);
    return false;
}

// Decodes count floats from one buffer of count * 4 bytes, so several rows cost one read. On a
// failed allocation or a short read it returns false before any value of row is set.
bool read_values(BinaryFile &file, float *row, std::size_t count, const char *routine) {
    std::vector<uint8_t> bytes;
    if (!allocate_buffer(bytes, count * kValueBytes, "grid row", routine)) return false;
    if (!file_read_exactly(file, bytes.data(), bytes.size())) return false;
    for (std::size_t i = 0; i < count; ++i) row[i] = load_f32le(&bytes[i * kValueBytes]);
    return true;
}

// Every value is encoded first and then written in one call, so a failed allocation writes
// nothing.
bool write_values(BinaryFile &file, const float *row, std::size_t count, const char *routine) {
    std::vector<uint8_t> bytes;
    if (!allocate_buffer(bytes, count * kValueBytes, "grid row", routine)) return false;
    for (std::size_t i = 0; i < count; ++i) store_f32le(&bytes[i * kValueBytes], row[i]);
    return file_write_exactly(file, bytes.data(), bytes.size());
}

}  // namespace

bool read_surfer_header(BinaryFile &file, SurferGrid &grid) {
    constexpr const char *kRoutine = "surfer.read_surfer_header";
    std::array<uint8_t, kSurferHeaderSize> bytes{};
    // A negative count is taken as a failure that the file layer has already reported.
    const int64_t got = file_read(file, bytes.data(), bytes.size());
    if (got < 0) return false;
    // The identifier is checked before the length, so an empty file or one of 1 to 3 bytes gets
    // the "not a Surfer 6 binary grid" message rather than "ends inside its header".
    if (got < 4 || std::memcmp(bytes.data(), kIdentifier, 4) != 0) {
        set_dll_error(file.name() + " is not a Surfer 6 binary grid: it does not start with \"DSBB\".", kRoutine);
        return false;
    }
    if (got < kSurferHeaderSize) {
        set_dll_error("Surfer grid " + shown_name(file.name()) + " ends inside its header.", kRoutine);
        return false;
    }
    // The header is decoded into a separate grid and moved into the caller's grid only after
    // check_sides passes, so a refused header leaves grid as it was. The values vector is carried
    // across unchanged.
    SurferGrid read;
    // The offsets are the identifier at 0, nx at 4, ny at 6, then six doubles of 8 bytes at 8 to
    // 48: 8 + 6 * 8 = 56 bytes.
    read.nx = load_i16le(&bytes[4]);
    read.ny = load_i16le(&bytes[6]);
    read.xlo = load_f64le(&bytes[8]);
    read.xhi = load_f64le(&bytes[16]);
    read.ylo = load_f64le(&bytes[24]);
    read.yhi = load_f64le(&bytes[32]);
    read.zlo = load_f64le(&bytes[40]);
    read.zhi = load_f64le(&bytes[48]);
    if (!check_sides(read, file.name(), kRoutine)) return false;
    read.values = std::move(grid.values);
    grid = std::move(read);
    return true;
}

bool write_surfer_header(BinaryFile &file, const SurferGrid &grid) {
    // The sides are checked before any byte is written, and that check makes the casts to 16 bits
    // exact.
    if (!check_sides(grid, file.name(), "surfer.write_surfer_header")) return false;
    std::array<uint8_t, kSurferHeaderSize> bytes{};
    std::memcpy(bytes.data(), kIdentifier, 4);
    store_i16le(&bytes[4], static_cast<int16_t>(grid.nx));
    store_i16le(&bytes[6], static_cast<int16_t>(grid.ny));
    store_f64le(&bytes[8], grid.xlo);
    store_f64le(&bytes[16], grid.xhi);
    store_f64le(&bytes[24], grid.ylo);
    store_f64le(&bytes[32], grid.yhi);
    store_f64le(&bytes[40], grid.zlo);
    store_f64le(&bytes[48], grid.zhi);
    return file_write_exactly(file, bytes.data(), bytes.size());
}

// The span's size sets the count, so a span of several rows reads them all in turn.
bool read_surfer_row(BinaryFile &file, std::span<float> row) {
    return read_values(file, row.data(), row.size(), "surfer.read_surfer_row");
}

bool write_surfer_row(BinaryFile &file, std::span<const float> row) {
    return write_values(file, row.data(), row.size(), "surfer.write_surfer_row");
}

bool read_surfer_grid(BinaryFile &file, SurferGrid &grid) {
    constexpr const char *kRoutine = "surfer.read_surfer_grid";
    SurferGrid read;
    // The result is built in a local grid, so on any failure the caller's grid, values included,
    // is unchanged.
    if (!read_surfer_header(file, read)) return false;
    const auto count = static_cast<std::size_t>(read.nx) * static_cast<std::size_t>(read.ny);
    try {
        // For example, a 100 by 50 grid needs 5000 values, or 20000 bytes after the header. An
        // IoError thrown by size or position becomes the pending error.
        if (file.size() - file.position() < static_cast<int64_t>(count * kValueBytes)) {
            set_dll_error("Surfer grid " + shown_name(file.name()) + " is shorter than its " + std::to_string(read.nx) +
                              " by " + std::to_string(read.ny) + " values.",
                          kRoutine);
            return false;
        }
    } catch (const IoError &) {
        error_from_exception(kRoutine);
        return false;
    }
    // This comes after the length check, so a truncated file never allocates the value buffer.
    if (!allocate_buffer(read.values, count, "grid", kRoutine)) return false;
    const auto nx = static_cast<std::size_t>(read.nx);
    for (std::size_t r = 0; r < static_cast<std::size_t>(read.ny); ++r)
        if (!read_values(file, read.values.data() + r * nx, nx, kRoutine)) return false;
    grid = std::move(read);
    return true;
}

bool write_surfer_grid(BinaryFile &file, const SurferGrid &grid) {
    constexpr const char *kRoutine = "surfer.write_surfer_grid";
    // The sides and the value count are both checked before the header is written, so a refused
    // grid writes nothing.
    if (!check_sides(grid, file.name(), kRoutine)) return false;
    const auto nx = static_cast<std::size_t>(grid.nx);
    const auto ny = static_cast<std::size_t>(grid.ny);
    if (grid.values.size() != nx * ny) {
        set_dll_error("Surfer grid " + shown_name(file.name()) + ": " + std::to_string(grid.values.size()) +
                          " values given for " + std::to_string(nx * ny) + " nodes.",
                      kRoutine);
        return false;
    }
    if (!write_surfer_header(file, grid)) return false;
    for (std::size_t r = 0; r < ny; ++r)
        if (!write_values(file, grid.values.data() + r * nx, nx, kRoutine)) return false;
    return true;
}

// Blanks, NaN and infinities are skipped; any marks the first counted value, which sets both
// bounds. For example, values 3, blank and -1 give zlo -1 and zhi 3.
void surfer_set_z_range(SurferGrid &grid) {
    bool any = false;
    float lo = 0, hi = 0;
    for (float v : grid.values) {
        if (is_surfer_blank(v) || !std::isfinite(v)) continue;
        if (!any || v < lo) lo = v;
        if (!any || v > hi) hi = v;
        any = true;
    }
    grid.zlo = lo;
    grid.zhi = hi;
}

}  // namespace engine
