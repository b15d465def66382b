#include "raster/algebra.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <utility>

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "formula/expr.h"
#include "image/image_types.h"
#include "image/orb_header.h"
#include "raster/expr_program.h"
#include "raster/pixel_stream.h"
#include "raster/series.h"

namespace engine {
namespace {

constexpr const char *kRoutine = "pix_proc.process_algebra";
constexpr const char *kReadRoutine = "pix_proc.process_algebra.read_in_data";

// The classes counted as valid, both ends included.
struct ClassRange {
    int lower;
    int upper;
};

// Adding and subtracting 1.5 * 2^52 rounds a value of magnitude below 2^51
// to the nearest integer, halves to even.
inline double round_half_even(double v) {
    constexpr double kShift = 6755399441055744.0;
    return (v + kShift) - kShift;
}

// The classes of one formula: pixel values of the images in, output
// classes out. Each slot of the pool has its own, with its own copy of the
// program (whose registers it writes).
class AlgebraClasses {
public:
    AlgebraClasses(ExprProgram program, std::size_t images, ClassRange range, uint8_t missing_class, bool flag_types)
        : program_(std::move(program)),
          pixels_(images),
          values_(ExprProgram::kBlock),
          bad_(ExprProgram::kBlock),
          flagged_(ExprProgram::kBlock),
          range_(range),
          missing_class_(missing_class),
          flag_types_(flag_types) {}

    // out[i] from the pixels in[k][i] of every image: 255 where an image of
    // a flag type holds 255, the missing class where an image holds a class
    // outside the valid range or the value lies outside it, else the value
    // rounded to its class.
    void compute(const uint8_t *const *in, std::size_t count, uint8_t *out) {
        const double lower = range_.lower, upper = range_.upper;
        const uint8_t lo = static_cast<uint8_t>(range_.lower), hi = static_cast<uint8_t>(range_.upper);
        for (std::size_t start = 0; start < count; start += ExprProgram::kBlock) {
            const std::size_t n = std::min(ExprProgram::kBlock, count - start);
            for (std::size_t k = 0; k < pixels_.size(); ++k) pixels_[k] = in[k] + start;
            program_.evaluate(pixels_.data(), n, values_.data());
            std::fill_n(bad_.begin(), n, 0);
            std::fill_n(flagged_.begin(), n, 0);
            for (const uint8_t *p : pixels_)
                for (std::size_t i = 0; i < n; ++i) {
                    bad_[i] |= static_cast<uint8_t>((p[i] < lo) | (p[i] > hi));
                    flagged_[i] |= static_cast<uint8_t>(p[i] == 255);
                }
            if (!flag_types_) std::fill_n(flagged_.begin(), n, 0);
            uint8_t *o = out + start;
            for (std::size_t i = 0; i < n; ++i) {
                const double v = values_[i];
                const bool in_range = v >= lower && v <= upper;  // false for NaN too
                const uint8_t cls = in_range ? static_cast<uint8_t>(round_half_even(v)) : missing_class_;
                o[i] = flagged_[i] ? uint8_t{255} : (bad_[i] ? missing_class_ : cls);
            }
        }
    }

private:
    ExprProgram program_;
    std::vector<const uint8_t *> pixels_;
    std::vector<double> values_;
    std::vector<uint8_t> bad_, flagged_;
    ClassRange range_;
    uint8_t missing_class_;
    bool flag_types_;
};

// With one or two images the class of a pixel depends only on its one or
// two bytes: the classes of all 256 or 65536 combinations, computed by the
// very same code, are looked up instead. Empty for more images. The entries
// are computed a block at a time from the bytes of their indices, so that
// no memory beyond the table itself is touched.
std::vector<uint8_t> class_table(AlgebraClasses &classes, std::size_t images) {
    if (images == 0 || images > 2) return {};
    const std::size_t size = std::size_t{1} << (8 * images);
    std::vector<uint8_t> table(size);
    std::array<uint8_t, ExprProgram::kBlock> high, low;
    for (std::size_t start = 0; start < size; start += high.size()) {
        const std::size_t n = std::min(high.size(), size - start);
        for (std::size_t i = 0; i < n; ++i) {
            high[i] = static_cast<uint8_t>((start + i) >> 8);
            low[i] = static_cast<uint8_t>(start + i);
        }
        // One image: its byte is the entry's; two: the first image's byte
        // is the high one.
        const uint8_t *in[2] = {images == 1 ? low.data() : high.data(), low.data()};
        classes.compute(in, n, table.data() + start);
    }
    return table;
}

}  // namespace

void process_algebra(const file_list &list, BinaryFile &output, const std::string &formula, uint8_t lower_threshold,
                     uint8_t upper_threshold) {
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
    const SeriesRules rules = series_rules(first, lower_threshold, upper_threshold);
    const ClassRange range{rules.valid_lower, rules.valid_upper};
    const uint8_t missing_class = rules.missing_class;
    const bool flag_types = rules.flag_types;
    const int64_t total = int64_t{first.HEIGHT} * first.WIDTH;

    if (formula.size() > static_cast<std::size_t>(kOrbTitleLength))
        throw RangeError(title_too_long("a formula, which becomes the output's title,", formula));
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

    const std::size_t count = variables.size();
    const int64_t chunk = std::max<int64_t>(1, series_chunk_length(static_cast<int>(count), total));
    const PixelBlocks plan = plan_pixel_blocks(chunk, static_cast<int>(count));
    std::vector<AlgebraClasses> classes;
    std::vector<uint8_t> table;
    try {
        AlgebraClasses fresh(std::move(program), count, range, missing_class, flag_types);
        table = class_table(fresh, count);
        // Without a table every slot evaluates the formula with its own.
        if (table.empty()) classes.assign(static_cast<std::size_t>(plan.slots), fresh);
    } catch (const std::bad_alloc &) {
        set_dll_error("not enough memory to allocate input buffers", "pix_proc.get_buffers");
        return;
    }
    // Every image is opened once and read by position.
    std::vector<std::unique_ptr<BinaryFile>> images;
    std::vector<BinaryFile *> inputs;
    for (const list_entry &v : variables) {
        images.push_back(std::make_unique<BinaryFile>());
        if (!OpenFile(*images.back(), v.file_name, kReadByPosition)) return;
        inputs.push_back(images.back().get());
    }
    if (!hdr_write(output, header)) return;

    const PixelReadErrors errors{"Unable to read from input file.", kReadRoutine};
    // The table is reached through a pointer of its own: a store through
    // `out` may alias anything, and would make the loop fetch the vector's
    // data pointer again for every pixel.
    const uint8_t *const classes_of = table.data();
    if (count == 1 && !table.empty()) {
        stream_pixels(
            inputs,
            total,
            plan,
            [&](const uint8_t *const *in, std::size_t n, uint8_t *out, int) {
                const uint8_t *a = in[0], *t = classes_of;
                for (std::size_t i = 0; i < n; ++i) out[i] = t[a[i]];
            },
            output,
            errors);
    } else if (count == 2 && !table.empty()) {
        stream_pixels(
            inputs,
            total,
            plan,
            [&](const uint8_t *const *in, std::size_t n, uint8_t *out, int) {
                const uint8_t *a = in[0], *b = in[1], *t = classes_of;
                for (std::size_t i = 0; i < n; ++i) out[i] = t[std::size_t{a[i]} << 8 | b[i]];
            },
            output,
            errors);
    } else {
        stream_pixels(
            inputs,
            total,
            plan,
            [&](const uint8_t *const *in, std::size_t n, uint8_t *out, int slot) {
                classes[static_cast<std::size_t>(slot)].compute(in, n, out);
            },
            output,
            errors);
    }
}

}  // namespace engine
