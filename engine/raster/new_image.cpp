/*
 * Writes a new image whose pixels all hold one class. process_new starts from the initial header,
 * sets the size, the truncated centre, unit steps and the title, stores the class as MISSING and
 * hands the header to pix_fill. pix_fill writes that header at the file's start and then HEIGHT
 * identical rows of WIDTH MISSING bytes, checking for a stop request before each row.
 */
#include "raster/new_image.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/system_reason.h"

namespace engine {

void pix_fill(BinaryFile &output, const OrbHeader &header) {
    try {
        output.seek(0);
    } catch (const IoError &) {
        set_dll_error("File seek error.", "pix_proc.pix_fill");
        return;
    }
    if (!hdr_write(output, header)) return;
    std::vector<uint8_t> row;
    try {
        // A negative WIDTH is taken as 0 rather than converted to a huge size.
        row.assign(static_cast<std::size_t>(std::max<int16_t>(header.WIDTH, 0)), header.MISSING);
    } catch (const std::bad_alloc &) {
        set_dll_error("Not enough memory for one image row.", "pix_proc.pix_fill");
        return;
    }
    for (int32_t r = 1; r <= header.HEIGHT; ++r) {
        if (run_away_progress(r, header.HEIGHT)) return;
        if (!file_write_exactly(output, row.data(), row.size())) {
            set_dll_error(with_reason("Error. File write error in pix_fill", errno), "pix_proc.pix_fill");
            return;
        }
    }
}

void process_new(BinaryFile &output, int32_t height, int32_t width, uint8_t value) {
    OrbHeader header;
    hdr_init(header);
    header.IMAGE_TYPE = 0;
    header.PROJECTION = 0;
    header.WIDTH = static_cast<int16_t>(width);
    header.HEIGHT = static_cast<int16_t>(height);
    // The centres truncate: a width of 5 gives X_CENTER 2.
    header.X_CENTER = width / 2;
    header.Y_CENTER = height / 2;
    header.LAT_CENTER = 0;
    header.LONG_CENTER = 0;
    header.DX = 1;
    header.DY = 1;
    hdr_set_title(header, "Process Images New");
    header.MISSING = value;
    pix_fill(output, header);
}

}  // namespace engine
