// BNA map text: a sequence of features, each a header line followed by its
// coordinate lines, lines ending with CR LF (LF alone is read too).
//
// Header line: two names in double quotes (commas inside the quotes belong to
// the name), the point count and, for a point, optionally its x and y, all
// separated by commas (blanks after the commas allowed):
//     "Town","",1,36.8,-1.3
// Count 1 is a point, a negative count a line of |count| points, a count
// above 1 a polygon of count points (a closed ring repeats its first point
// and counts it). Coordinate lines hold x, a comma and y.
//
// The four primitives below are what every engine operation with BNA maps
// rests on; bna_read_feature and read_bna_map build whole features and maps
// on them. A line is read up to its first 255 bytes; the rest of a longer
// line is passed over. Names are UTF-8: a header line that is not valid
// UTF-8 is read as Latin-1 (text_encoding.h), and a UTF-8 character split
// by the 255-byte cut is dropped. Read and write failures of the system
// raise IoError; the primitives set no pending error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/files.h"
#include "vector/vector_map.h"

namespace engine {

// A count or coordinate the reader did not obtain.
constexpr int32_t kBnaMissing = -9999;
// Counts outside -32700 to 32700 are not read.
constexpr int32_t kBnaMaxCount = 32700;
constexpr std::size_t kBnaLineLength = 255;
// Names are written cut to this many characters.
constexpr std::size_t kBnaWrittenName = 18;

struct BnaHeader {
    std::string name1;
    std::string name2;  // a single blank when the line holds one name only
    int32_t count = kBnaMissing;
    double x = kBnaMissing;  // the point on a count-1 header line, when given
    double y = kBnaMissing;
    int64_t line = 0;  // number of the line read as the header (the last line read)
    // No header was found: the end of the file came after nothing but
    // blank or short lines. The map ends here; no feature follows.
    bool end_of_map = false;
};

// Parses one header line (UTF-8): names cut to max_name characters, the count
// (kBnaMissing when the field is empty, not a number, outside +-32700 or
// truncating to 0; otherwise truncated toward zero) and, for count 1, the
// optional x and y fields. Sets neither line nor end_of_map.
void bna_parse_header(std::string_view line, std::size_t max_name, BnaHeader &header);

// Reads the next header line: lines of at most 4 characters and blank lines
// are passed over; the last line read is made UTF-8 and parsed. At the end of the file
// with no readable count the header says end_of_map (a short last line that
// does give a count, such as "",1 is still a header).
void bna_read_header(TextFile &file, BnaHeader &header, std::size_t max_name = kBnaLineLength);

// Writes "name1","name2",count and CR LF, each name cut to 18 characters.
void bna_write_header(TextFile &file, std::string_view name1, std::string_view name2, int32_t count);

// Parses one coordinate line: x before the first comma, y after it (with
// no comma x is 0 and the whole line is y). .5 and -.5 read as 0.5 and -0.5;
// an empty field reads as 0, a malformed one as 0 too.
MapPoint bna_parse_point(std::string_view line);

// Reads the next coordinate line, passing over lines of at most 2
// characters that have no comma at their second position. False (and the
// point 0, 0) when the end of the file came first.
bool bna_read_point(TextFile &file, MapPoint &point);

// Writes x,y and CR LF, each in fixed-point notation with the given number
// of decimals and no blanks (36.82000,-1.28000 with 5 decimals).
void bna_write_point(TextFile &file, int decimals, double x, double y);
std::string bna_point_text(int decimals, double x, double y);

// The short form of digitized maps: the header line with the names as
// given (not cut), "name1","name2",count (no CR LF); coordinates as singles
// in their shortest form of at most 7 significant digits with a point as
// decimal mark, no leading zero below 1 (.5, -.5) and an exponent from
// 1E+07 up and below 1E-04 (1E+07, 1.5E-05); a point as x,y.
std::string bna_header_text(std::string_view name1, std::string_view name2, int32_t count);
std::string bna_short_number(float value);
std::string bna_short_point_text(float x, float y);

enum class BnaRead { Feature, End, Error };

// Reads the next whole feature: its header and its points (a point given on
// its header line needs no coordinate line). Names keep up to 255
// characters; the feature's kind comes from the count, it has one part,
// and its box covers its points. End when only blank or short lines were
// left. Error, with the reason in `error`, for a header whose count cannot
// be read ("Unreadable point count in line 7 of roads.bna") and for a file
// that ends inside a feature. Read failures raise IoError.
// `header_read`, when given, receives the header line as read (its count
// with its sign, the point given on it).
BnaRead bna_read_feature(TextFile &file, MapFeature &feature, std::string &error, BnaHeader *header_read = nullptr);

// Reads a whole BNA map file. Never touches the engine's pending error.
VectorMap read_bna_map(const std::string &file_name, const ReadStep &step = {});

// The feature walk over the open text (vector_formats.h): each feature as
// bna_read_feature reads it. A feature that cannot be read sets the
// pending error with its reason under "masks.create_bna_masks".
bool walk_bna_map(OpenMap &map, const FeatureVisit &visit);

}  // namespace engine
