// IDRISI images: a file of raw pixel bytes (rows x columns, top row first,
// no header) with a documentation text file beside it, whose name is the
// image's with its last three characters replaced by "doc". This is the one
// reader and writer of the documentation file; the engine's conversions and
// the display engine's "Idrisi" windows use it.
//
// Documentation lines are "key : value". They are read by their key (blanks
// and tabs trimmed, any letter case), in any order, so that lines other
// writers add ("file format", "display min", "lineage", ...) are passed
// over. Min. X, max. X, min. Y and max. Y are the image's outer edges: a
// cell is (max. X - min. X) / columns wide and (max. Y - min. Y) / rows
// high.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/files.h"
#include "image/orb_header.h"

namespace engine {

constexpr std::size_t kIdrisiShortText = 20;
constexpr int32_t kIdrisiMaxCategories = 16;

struct IdrisiDoc {
    std::string title;  // at most 255 characters
    std::string data_type;
    std::string file_type;
    int32_t columns = 0;
    int32_t rows = 0;
    std::string reference_system;
    std::string reference_units;
    double unit_distance = 0;
    double min_x = 0, max_x = 0;
    double min_y = 0, max_y = 0;
    double resolution = 0;
    double min_value = 0, max_value = 0;
    std::string value_units;
    std::string value_error;
    std::string flag_value;
    std::string flag_definition;
    int32_t legend_categories = 0;
    std::vector<std::string> category_names;
};

// The documentation file an export writes for an IDRISI image: the name
// with its extension replaced by ".doc" ("rain.rst" gives "rain.doc",
// "rain" gives "rain.doc").
std::string idrisi_doc_name(const std::string &image_name);

// The documentation file an import reads: the first that exists (in any
// letter case) of the ".doc" above, the name with its last three
// characters replaced by "doc" (as earlier exports named it) and the
// ".rdc" that other writers give it; the ".doc" name when none exists.
std::string find_idrisi_doc(const std::string &image_name);

// Reads the documentation text, each line as UTF-8 where valid, else as
// Latin-1 (text_encoding.h). The texts of the 20-character fields are
// cut to 20 characters, the title to 255; a legend count above 16 counts as 16, and the
// names of "code" lines are kept up to that count. Refused, with the
// pending error (routine "idr_hdr.read_idrisi_doc"): a missing or
// unreadable line of the data type, file type, columns, rows, unit
// distance, min. and max. X, Y and value, or legend cats; columns or rows
// below 1; a file type of packed binary ("Binary packed IDRISI images are
// not supported!") or other than binary; a data type other than byte.
bool read_idrisi_doc(TextFile &doc, IdrisiDoc &record);

// Writes the 21 lines of a documentation file (CR LF line ends); lines 2,
// 3, 13 and 17 to 21 are fixed texts. Raises IoError when a write fails.
void write_idrisi_doc(TextFile &doc, const IdrisiDoc &record);

// Native header of the image: projection 3, 8 bits, the title (cut to 80
// bytes, not inside a character), pixel centres placed by the documented edges. Sides must be
// 1 to 32767 (checked by the caller).
void idrisi_doc_to_hdr(const IdrisiDoc &record, OrbHeader &header);

// Documentation of a native image whose pixel bytes range from
// min_byte to max_byte: its outer edges in longitude and latitude (0 for an
// image without geographic positions), the cell width as resolution, the
// title as UTF-8 (read as Latin-1 when it is not valid UTF-8).
IdrisiDoc hdr_to_idrisi_doc(const OrbHeader &header, uint8_t max_byte, uint8_t min_byte);

// Reads image row `row` (0 = top) of the IDRISI image into
// pixels[0 .. columns - 1]. A failed read sets the pending error.
bool read_idrisi_row(BinaryFile &image, const IdrisiDoc &record, int32_t row, std::span<uint8_t> pixels);

}  // namespace engine
