#include "raster/raw_import.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/shown_name.h"
#include "image/orb_header.h"

namespace engine {
namespace {

constexpr const char *kRoutine = "pix_proc.import_binary";
constexpr int64_t kByteChunk = 65521;
constexpr int64_t kSampleChunk = 32000;

uint8_t to_class(double value) {
    const double r = std::nearbyint(value);  // the default rounding: halves to even
    if (!(r >= 0)) return 0;                 // below the range (or not a number)
    if (r > 255) return 255;
    return static_cast<uint8_t>(r);
}

}  // namespace

void import_binary(BinaryFile &raw, BinaryFile &output, int32_t width, int32_t height, int32_t header_size,
                   double scale, double offset, char swap) {
    OrbHeader header;
    hdr_init(header);
    header.WIDTH = static_cast<int16_t>(width);
    header.HEIGHT = static_cast<int16_t>(height);
    hdr_set_title(header, "Process Import Binary");

    int64_t size = 0;
    try {
        size = raw.size();
    } catch (const IoError &) {
        set_dll_error("File seek error.", kRoutine);
        return;
    }
    // The pixel data follow the header: a header size that leaves none
    // would give an image of a header alone.
    if (size == 0) {
        set_dll_error("Raw file " + shown_name(raw.name()) + " is empty: it holds no pixel data", kRoutine);
        return;
    }
    if (header_size < 0 || header_size >= size) {
        set_dll_error("Header size " + std::to_string(header_size) + " leaves no pixel data in " +
                          shown_name(raw.name()) + ", which holds " + std::to_string(size) +
                          " bytes: give a header size of 0 to " + std::to_string(size - 1),
                      kRoutine);
        return;
    }
    try {
        raw.seek(header_size);
    } catch (const IoError &) {
        set_dll_error("File seek error.", kRoutine);
        return;
    }
    const int64_t remaining = size - header_size;
    const bool sixteen = size >= int64_t{2} * width * height;
    const bool high_first = swap == 'Y' || swap == 'y';
    // 16-bit samples are scaled to classes: a scale of 0 (an empty or
    // unreadable field played from a batch line gives it) would give every
    // pixel the class of the offset, whatever the data hold.
    if (sixteen && scale == 0) {
        set_dll_error("Scale factor 0 would give every pixel of the 16-bit data of " + shown_name(raw.name()) +
                          " the same class: give a scale factor other than 0",
                      kRoutine);
        return;
    }
    if (!hdr_write(output, header)) return;

    std::vector<uint8_t> in, out;
    try {
        in.resize(static_cast<std::size_t>(sixteen ? 2 * kSampleChunk : kByteChunk));
        if (sixteen) out.resize(static_cast<std::size_t>(kSampleChunk));
    } catch (const std::bad_alloc &) {
        set_dll_error("Not enough memory for the import buffers.", kRoutine);
        return;
    }
    int64_t done = 0;
    while (done < remaining) {
        const int64_t want = std::min<int64_t>(static_cast<int64_t>(in.size()), remaining - done);
        const int64_t got = file_read(raw, in.data(), static_cast<std::size_t>(want));
        if (got < 0) return;
        if (got == 0) break;
        done += got;
        if (sixteen) {
            const auto samples = static_cast<std::size_t>(got / 2);  // an odd last byte is dropped
            for (std::size_t i = 0; i < samples; ++i) {
                const uint8_t first = in[2 * i], second = in[2 * i + 1];
                const unsigned v = high_first ? (first << 8 | second) : (second << 8 | first);
                out[i] = to_class(scale * v + offset);
            }
            if (!file_write_exactly(output, out.data(), samples)) return;
        } else if (!file_write_exactly(output, in.data(), static_cast<std::size_t>(got))) {
            return;
        }
        if (run_away_progress(static_cast<int32_t>(std::min<int64_t>(done, INT32_MAX)),
                              static_cast<int32_t>(std::min<int64_t>(remaining, INT32_MAX))))
            return;
        if (got < want) break;
    }
}

}  // namespace engine
