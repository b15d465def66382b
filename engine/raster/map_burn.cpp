#include "raster/map_burn.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/shown_name.h"
#include "common/text.h"
#include "formats/orb_image_check.h"
#include "image/orb_header.h"

namespace engine {
namespace {

constexpr const char *kRoutine = "pix_proc.process_map";
// Rows are read and written in blocks of at most this many bytes.
constexpr int64_t kBlockBytes = 1 << 20;
// Point features burn their one pixel.
constexpr uint8_t kPointWindow = 1;

// Copies `bytes` bytes from the image's position to the output's.
bool copy_bytes(BinaryFile &image, BinaryFile &output, int64_t bytes, std::vector<uint8_t> &buffer) {
    while (bytes > 0) {
        const auto n = static_cast<std::size_t>(std::min<int64_t>(bytes, static_cast<int64_t>(buffer.size())));
        if (!file_read_exactly(image, buffer.data(), n) || !file_write_exactly(output, buffer.data(), n)) return false;
        bytes -= static_cast<int64_t>(n);
    }
    return true;
}

// The image's rows block by block, each row's runs filled with their
// masks' classes; then whatever follows the pixels.
bool burn_rows(BinaryFile &image, BinaryFile &output, const OrbHeader &header, const MaskList &masks,
               const std::vector<uint8_t> &classes, const std::string &status) {
    const int64_t width = header.WIDTH, height = header.HEIGHT;
    const RunsByRow index(masks);
    const auto &rows = index.rows();
    const int64_t block_rows = std::max<int64_t>(1, kBlockBytes / std::max<int64_t>(width, 1));
    std::vector<uint8_t> block(static_cast<std::size_t>(std::max<int64_t>(1, block_rows * width)));
    std::size_t next = 0;  // the next row of the index with runs
    for (int64_t first = 0; first < height; first += block_rows) {
        const int64_t count = std::min(block_rows, height - first);
        const auto bytes = static_cast<std::size_t>(count * width);
        if (!file_read_exactly(image, block.data(), bytes)) return false;
        for (; next < rows.size() && rows[next] < first + count; ++next) {
            uint8_t *row = block.data() + (rows[next] - first) * width;
            for (const RunsByRow::Run &run : index.runs_of(next))
                std::memset(row + run.first, classes[run.mask], static_cast<std::size_t>(run.last - run.first + 1));
        }
        if (!file_write_exactly(output, block.data(), bytes)) return false;
        if (run_away_status(status)) return false;
    }
    return copy_bytes(image, output, image.size() - image.position(), block);
}

}  // namespace

uint8_t burn_class(const std::string &name1) {
    double value = 0;
    if (!text_to_real(name1, value) || value < 0 || value > 255) return 255;
    return static_cast<uint8_t>(value);
}

void process_map(OpenMap &map, BinaryFile &image, BinaryFile &output) {
    try {
        // An image whose header says it has no rows or no columns has no
        // pixel to burn into: refused as the ERDAS export refuses it,
        // rather than reported done with nothing changed; so is a file
        // that is no image.
        OrbHeader header;
        if (!read_image_header(image, header, "a map is burnt only into an image with at least one of each", kRoutine))
            return;
        if (header.BITS_PER_PIXEL != 8) {
            set_dll_error("Image " + shown_name(image.name()) + " is not an 8-bit image.", kRoutine);
            return;
        }
        MaskList masks;
        if (!masks_from_map(map, header, kPointWindow, masks)) return;
        std::vector<uint8_t> classes(masks.size());
        std::string status;
        for (std::size_t i = 0; i < masks.size(); ++i) {
            status = "Processing " + masks[i].name1;
            if (run_away_status(status)) return;
            classes[i] = burn_class(masks[i].name1);
        }
        image.seek(0);
        std::vector<uint8_t> head(kOrbHeaderSize);
        if (!copy_bytes(image, output, kOrbHeaderSize, head)) return;
        burn_rows(image, output, header, masks, classes, status);
    } catch (const std::bad_alloc &) {
        set_dll_error("Not enough memory to burn the map into " + image.name(), kRoutine);
    }
}

}  // namespace engine
