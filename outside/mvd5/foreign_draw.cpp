/*
 * Opens IDRISI and ERDAS files with the engine's readers, turns their metadata into an OrbHeader
 * and builds a row_colours callback that reads one image row and turns its bytes into colours;
 * draw_raster then draws from that header and callback. The image file is opened before
 * draw_raster and closed after it returns, because the callback keeps reading from it while the
 * picture is drawn. Failures come back through `error`, mostly as the engine's pending error for
 * the file that failed.
 */
#include "foreign_draw.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "common/pending_error.h"
#include "formats/erdas_header.h"
#include "formats/idrisi_doc.h"
#include "orb_source.h"

namespace mvd5 {
namespace {

// The first of the names that exists, else the first.
std::string existing(const std::vector<std::string> &names) {
    // The error_code overload makes a missing or unreadable path count as absent instead of
    // throwing. With none present, the first name comes back, so the later open fails with an
    // error naming it.
    std::error_code ec;
    for (const std::string &name : names)
        if (std::filesystem::is_regular_file(name, ec)) return name;
    return names.front();
}

std::string with_extension(const std::string &name, const char *extension) {
    std::filesystem::path path(name);
    path.replace_extension(extension);
    return path.string();
}

bool sides_fit(int64_t columns, int64_t rows, const std::string &name, std::string &error) {
    // Both sides must lie in 1..32767; e.g. 40000 columns fails with a message giving both sides.
    if (columns >= 1 && rows >= 1 && columns <= 32767 && rows <= 32767) return true;
    error = name + ": images of " + std::to_string(columns) + " by " + std::to_string(rows) + " pixels cannot be drawn";
    return false;
}

}  // namespace

bool draw_idrisi(EngineWindow &window, QImage &picture, QImage *screen, ImageRequest &request, std::string &error) {
    const std::string &n = request.image;
    const std::string image_name = existing({n + ".img", n + ".IMG", n + ".rst", n + ".RST"});
    const std::string doc_name = existing({n + ".doc", n + ".DOC", n + ".rdc", n + ".RDC"});
    engine::TextFile doc;
    engine::IdrisiDoc record;
    if (!engine::OpenText(doc, doc_name, engine::kRead) || !engine::read_idrisi_doc(doc, record)) {
        error = take_engine_error(doc_name);
        return false;
    }
    engine::CloseText(doc);
    if (!sides_fit(record.columns, record.rows, image_name, error)) return false;
    engine::BinaryFile image;
    if (!engine::OpenFile(image, image_name, engine::kRead)) {
        error = take_engine_error(image_name);
        return false;
    }
    engine::OrbHeader header;
    engine::hdr_init(header);
    engine::idrisi_doc_to_hdr(record, header);
    // Grey over the documented range of values.
    std::array<QRgb, 256> greys;
    // Example: minimum 50, maximum 150, span 100: byte 100 maps to 127.5, rounded to 128; byte 30
    // clamps to 0 and byte 200 to 255. A span of 0 or less keeps each byte as its own grey.
    const double low = record.min_value, span = record.max_value - record.min_value;
    for (int v = 0; v < 256; ++v) {
        const double g = span > 0 ? std::clamp((v - low) / span * 255.0, 0.0, 255.0) : v;
        const int level = int(std::lround(g));
        greys[std::size_t(v)] = qRgb(level, level, level);
    }
    // One row buffer, one byte per column, reused for every row.
    std::vector<uint8_t> bytes(std::size_t(record.columns));
    auto row_colours = [&](int row, std::vector<QRgb> &colours, std::string &failure) {
        if (!engine::read_idrisi_row(image, record, row, bytes)) {
            failure = take_engine_error(image_name);
            return false;
        }
        // Each byte is looked up in the grey table built above.
        for (std::size_t c = 0; c < bytes.size(); ++c) colours[c] = greys[bytes[c]];
        return true;
    };
    // The found file name with its extension replaces the bare name in the request, which the
    // caller holds by reference and so sees too.
    request.image = image_name;
    const bool drawn = draw_raster(window, picture, screen, header, request, row_colours, error);
    engine::CloseFile(image);
    return drawn;
}

bool draw_erdas(EngineWindow &window, QImage &picture, QImage *screen, ImageRequest &request,
                const std::array<int, 3> &bands, std::string &error) {
    engine::BinaryFile image;
    engine::ErdasHeader erdas;
    if (!engine::OpenFile(image, request.image, engine::kRead) || !engine::read_erdas_header(image, erdas)) {
        error = take_engine_error(request.image);
        engine::CloseFile(image);
        return false;
    }
    if (!sides_fit(erdas.columns, erdas.rows, request.image, error)) return false;
    // Only pack types 0 and 1 are drawn; any other value is refused with the 16-bit message.
    if (erdas.pack_type != 0 && erdas.pack_type != 1) {
        error = request.image + ": 16-bit ERDAS images cannot be drawn";
        return false;
    }
    engine::OrbHeader header;
    engine::hdr_init(header);
    engine::erdas_hdr_to_orb(erdas, header);
    std::array<QRgb, 256> classes;
    // A GIS image starts from a grey table in which each class value is its own grey; the
    // trailer's colours overwrite it only when the trailer opens and reads.
    if (erdas.gis) {
        for (int v = 0; v < 256; ++v) classes[std::size_t(v)] = qRgb(v, v, v);
        engine::BinaryFile trailer_file;
        const std::string trailer_name =
            existing({with_extension(request.image, ".TRL"), with_extension(request.image, ".trl")});
        engine::ErdasTrailer trailer;
        if (engine::OpenFile(trailer_file, trailer_name, engine::kRead) &&
            engine::read_erdas_trailer(trailer_file, trailer)) {
            for (int v = 0; v < 256; ++v)
                classes[std::size_t(v)] =
                    qRgb(trailer.red[std::size_t(v)], trailer.green[std::size_t(v)], trailer.blue[std::size_t(v)]);
        }
        // A trailer that fails to open or read is not a failure: the engine's error is cleared and
        // the image is drawn in grey.
        engine::clear_dll_error();
        engine::CloseFile(trailer_file);
    } else {
        // Each requested band must lie in 1..bands before anything is drawn; bands 4, 3, 2 on a
        // three-band image fail with "has no band 4".
        for (int b : bands) {
            if (b < 1 || b > erdas.bands) {
                error = request.image + " has no band " + std::to_string(b);
                return false;
            }
        }
    }
    // One row buffer per colour channel; a GIS image fills only the first, always from band 1.
    std::array<std::vector<uint8_t>, 3> rows;
    for (auto &r : rows) r.resize(std::size_t(erdas.columns));
    auto row_colours = [&](int row, std::vector<QRgb> &colours, std::string &failure) {
        const int used = erdas.gis ? 1 : 3;
        for (int i = 0; i < used; ++i) {
            if (!engine::read_erdas_band_row(
                    image, erdas, row, erdas.gis ? 1 : bands[std::size_t(i)], rows[std::size_t(i)])) {
                failure = take_engine_error(request.image);
                return false;
            }
        }
        for (std::size_t c = 0; c < colours.size(); ++c)
            colours[c] = erdas.gis ? classes[rows[0][c]] : qRgb(rows[0][c], rows[1][c], rows[2][c]);
        return true;
    };
    const bool drawn = draw_raster(window, picture, screen, header, request, row_colours, error);
    engine::CloseFile(image);
    return drawn;
}

}  // namespace mvd5
