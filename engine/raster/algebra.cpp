#include "raster/algebra.h"

#include <algorithm>
#include <memory>
#include <new>

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "image/image_types.h"
#include "image/orb_header.h"
#include "formula/expr.h"
#include "raster/expr_program.h"
#include "raster/series.h"
#include "toplevel/thresholds.h"

namespace engine {
namespace {

constexpr const char *kRoutine = "pix_proc.process_algebra";
constexpr const char *kReadRoutine = "pix_proc.process_algebra.read_in_data";

// Adding and subtracting 1.5 * 2^52 rounds a value of magnitude below 2^51
// to the nearest integer, halves to even.
inline double round_half_even(double v) {
    constexpr double kShift = 6755399441055744.0;
    return (v + kShift) - kShift;
}

// Reads `length` bytes at pixel offset `offset` of every image, one image
// file open at a time.
bool read_in_data(const std::vector<list_entry> &variables, int64_t offset, int64_t length,
                  std::vector<std::vector<uint8_t>> &chunks) {
    for (std::size_t k = 0; k < variables.size(); ++k) {
        BinaryFile image;
        if (!OpenFile(image, variables[k].file_name, kRead)) return false;
        try {
            image.seek(kOrbHeaderSize + offset);
        } catch (const IoError &) {
            set_dll_error("Unable to read from input file.", kReadRoutine);
            return false;
        }
        const int64_t got = file_read(image, chunks[k].data(), static_cast<std::size_t>(length));
        if (got < 0) return false;
        // An image smaller than the first would leave stale bytes.
        if (got < length) {
            set_dll_error("Unable to read from input file.", kReadRoutine);
            return false;
        }
        if (!CloseFile(image)) return false;
    }
    return true;
}

}  // namespace

void process_algebra(const file_list &list, BinaryFile &output, const std::string &formula) {
    const std::vector<list_entry> &variables = list.entries();
    OrbHeader first;
    {
        BinaryFile image;
        if (!OpenFile(image, variables.empty() ? std::string() : variables.front().file_name, kRead)) return;
        const bool read = hdr_read(image, first);
        CloseFile(image);
        if (!read) return;
    }
    // Every image must have the first one's size and 8-bit pixels, or its
    // pixels would be read from the wrong places.
    for (std::size_t k = 0; k < variables.size(); ++k) {
        OrbHeader other = first;
        if (k > 0) {
            BinaryFile image;
            if (!OpenFile(image, variables[k].file_name, kRead)) return;
            const bool read = hdr_read(image, other);
            CloseFile(image);
            if (!read) return;
        }
        if (other.BITS_PER_PIXEL != 8) {
            set_dll_error("Image " + variables[k].file_name + " is not an 8-bit image.", kRoutine);
            return;
        }
        if (other.HEIGHT != first.HEIGHT || other.WIDTH != first.WIDTH) {
            set_dll_error("Images are not the same size.", kRoutine);
            return;
        }
    }
    const ClassRange range = valid_range(first.LOWER, first.UPPER);
    const uint8_t missing_class = first.MISSING;
    const bool flag_types = is_flag_type(first.IMAGE_TYPE);
    const int64_t total = int64_t{first.HEIGHT} * first.WIDTH;

    if (formula.size() > static_cast<std::size_t>(kOrbTitleLength)) throw RangeError("Range check error");
    OrbHeader header = first;
    hdr_set_title(header, formula);
    header.IMAGE_TYPE = 0;

    std::unique_ptr<ExprNode> tree;
    ExprError error;
    if (!parse_expression(formula, tree, error)) {
        set_dll_error(error.text(), "expr.parse_expression");
        return;
    }
    std::vector<std::string> labels;
    for (const list_entry &v : variables) labels.push_back(v.label);
    ExprProgram program;
    if (!program.compile(*tree, labels, error)) {
        set_dll_error(error.text(), "expr.Eval_Algebra_Var");
        return;
    }

    const int64_t count = static_cast<int64_t>(variables.size());
    const int64_t chunk = std::max<int64_t>(1, series_chunk_length(static_cast<int>(count), total));
    std::vector<std::vector<uint8_t>> chunks;
    std::vector<uint8_t> out_chunk;
    std::vector<double> values(ExprProgram::kBlock);
    std::vector<uint8_t> bad(ExprProgram::kBlock), flagged(ExprProgram::kBlock);
    std::vector<const uint8_t *> pixels(variables.size());
    try {
        chunks.assign(variables.size(), std::vector<uint8_t>(static_cast<std::size_t>(chunk)));
        out_chunk.resize(static_cast<std::size_t>(chunk));
    } catch (const std::bad_alloc &) {
        set_dll_error("not enough memory to allocate input buffers", "pix_proc.get_buffers");
        return;
    }
    if (!hdr_write(output, header)) return;

    const double lower = range.lower, upper = range.upper;
    for (int64_t done = 0; done < total;) {
        const int64_t length = std::min(chunk, total - done);
        if (!read_in_data(variables, done, length, chunks)) return;
        for (int64_t start = 0; start < length; start += ExprProgram::kBlock) {
            const std::size_t n = static_cast<std::size_t>(std::min<int64_t>(ExprProgram::kBlock, length - start));
            for (std::size_t k = 0; k < pixels.size(); ++k) pixels[k] = chunks[k].data() + start;
            program.evaluate(pixels.data(), n, values.data());
            std::fill_n(bad.begin(), n, 0);
            std::fill_n(flagged.begin(), n, 0);
            for (const uint8_t *p : pixels) {
                const uint8_t lo = static_cast<uint8_t>(range.lower), hi = static_cast<uint8_t>(range.upper);
                for (std::size_t i = 0; i < n; ++i) {
                    bad[i] |= static_cast<uint8_t>((p[i] < lo) | (p[i] > hi));
                    flagged[i] |= static_cast<uint8_t>(p[i] == 255);
                }
            }
            if (!flag_types) std::fill_n(flagged.begin(), n, 0);
            uint8_t *out = out_chunk.data() + start;
            for (std::size_t i = 0; i < n; ++i) {
                const double v = values[i];
                const bool in_range = v >= lower && v <= upper;  // false for NaN too
                const uint8_t cls = in_range ? static_cast<uint8_t>(round_half_even(v)) : missing_class;
                out[i] = flagged[i] ? uint8_t{255} : (bad[i] ? missing_class : cls);
            }
            if (run_away_progress(static_cast<int32_t>(done + start + static_cast<int64_t>(n)),
                                  static_cast<int32_t>(total)))
                return;
        }
        if (!file_write_exactly(output, out_chunk.data(), static_cast<std::size_t>(length))) return;
        done += length;
    }
}

}  // namespace engine
