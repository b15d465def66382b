// Readers of the two text files of points: the station file (longitude,
// latitude, value) and the ratio file (longitude, latitude, ratio, ...).
//
// A line holds fields split by the delimiter: ',' (fields trimmed of
// blanks and tabs) or ' ' (runs of blanks and tabs). Its first three fields
// are longitude, latitude and the point's number; further fields are
// ignored. Empty lines are skipped; a first line that does not start with
// three numbers is a header and is skipped too. The third field may be
// missing (the missing value as text or number); then the point has no
// number.
#pragma once

#include <string>
#include <vector>

#include "cal_text.h"
#include "common/files.h"
#include "ucal32.h"

namespace ucal32 {

struct Point {
    double lon = 0;
    double lat = 0;
    double number = 0;
    bool has_number = false;
};

// The codes a reader answers with; each names the file's own failure.
struct PointFileCodes {
    int no_file;       // the file does not exist or cannot be read
    int no_delimiter;  // a line without the delimiter
    int bad_line;      // a line without three numbers
    int empty;         // no point at all
};

// The codes of the station file and of the ratio file.
inline constexpr PointFileCodes kStationFileCodes = {
    .no_file = UCAL32_NO_DATA_FILE,
    .no_delimiter = UCAL32_BAD_LINE,
    .bad_line = UCAL32_BAD_LINE,
    .empty = UCAL32_EMPTY_DATA,
};
inline constexpr PointFileCodes kRatioFileCodes = {
    .no_file = UCAL32_NO_RATIO_FILE,
    .no_delimiter = UCAL32_RATIO_NOT_COMMA,
    .bad_line = UCAL32_BAD_LINE,
    .empty = UCAL32_EMPTY_DATA,
};

// The longest line a point file may hold (its CR LF not counted); a longer
// one is a bad line, and is never read further.
constexpr std::size_t kMaxPointLine = 4096;

// Reads every point of the file. 0, or one of the codes.
int read_point_file(const std::string &path, char delimiter, const MissingValue &missing, const PointFileCodes &codes,
                    std::vector<Point> &points);
// The same for a file open for reading, from where it stands.
int read_points(engine::TextFile &file, char delimiter, const MissingValue &missing, const PointFileCodes &codes,
                std::vector<Point> &points);

// The delimiter of a call: "," or " " (a text of one character). False
// for any other text.
bool delimiter_of(const char *text, char &delimiter);

}  // namespace ucal32
