/*
 * Chooses the settings of an assisted run from the station file and the background, writes them as
 * Key=Value lines, then runs the three steps with them. choose_settings opens the background,
 * finds the delimiter by looking for a comma in the station file, reads the stations, and takes
 * the image's extent and the range of station values. From these it derives the grid spacing,
 * radius, slope and intercept, each rounded by round_up_nicely. run_assisted fills in the file
 * settings, calls choose_settings, writes assist_text through an OutputFile, and calls
 * run_all_steps only after that file is committed.
 */
#include "assisted.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "background.h"
#include "common/files.h"
#include "common/pending_error.h"
#include "file_safety/output_file.h"
#include "point_file.h"
#include "refused_output.h"
#include "station_index.h"
#include "ucal32.h"

namespace ucal32 {
namespace {

constexpr int kAssistedPixels = 9;
constexpr int kAssistedStations = 8;
constexpr int kAssistedImageType = 200;
constexpr double kMostNodesAcross = 1000;
constexpr double kHighestClass = 254;
constexpr double kSmallestDistanceKm = 0.001;

// The smallest of 1, 2 or 5 times a power of ten that is at least value.
double round_up_nicely(double value) {
    // power is the largest power of ten not above value: 0.37 gives floor(log10) = -1, so power is
    // 0.1, and 0.1 and 0.2 fall short while 0.5 is returned. Value must be positive; each call in
    // this file passes one.
    double power = std::pow(10.0, std::floor(std::log10(value)));
    // The 1e-12 tolerance keeps a value that is a step already, but sits a hair above it after
    // floating arithmetic, from jumping to the next step.
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * power >= value * (1 - 1e-12)) return step * power;
    return 10.0 * power;
}

// "," when a line of the file holds a comma, else " ".
int detect_delimiter(const std::string &path, char &delimiter) {
    engine::TextFile file;
    // A station file that cannot be opened clears the engine's pending error and gives the same
    // code as a missing data file.
    if (!engine::OpenText(file, path, engine::kRead)) {
        engine::clear_dll_error();
        return UCAL32_NO_DATA_FILE;
    }
    delimiter = ' ';
    std::string line;
    // The scan stops at the first line with a comma; a file with no comma keeps the space.
    while (file.read_line_within(line, kMaxPointLine) == engine::TextFile::Line::kRead)
        if (line.find(',') != std::string::npos) {
            delimiter = ',';
            break;
        }
    return 0;
}

}  // namespace

int choose_settings(AllSettings &s) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(s.data_file, error)) return UCAL32_NO_DATA_FILE;
    Background background;
    if (int code = background.open(s.background)) return code;
    char delimiter = ' ';
    if (int code = detect_delimiter(s.data_file, delimiter)) return code;
    std::vector<Point> stations;
    if (int code = read_point_file(s.data_file, delimiter, MissingValue(s.missing), kStationFileCodes, stations))
        return code;
    Extent extent;
    if (!background.extent(extent)) return UCAL32_NOT_ORB;

    // least and greatest come only from stations with a number, and the first such station seeds
    // both; with none, both stay 0.
    int with_value = 0;
    double least = 0, greatest = 0;
    for (const Point &p : stations) {
        if (!p.has_number) continue;
        least = with_value ? std::min(least, p.number) : p.number;
        greatest = with_value ? std::max(greatest, p.number) : p.number;
        ++with_value;
    }
    // Longitude degrees are shortened by the cosine of the middle latitude (in radians) to give
    // kilometres across.
    double middle = (extent.lat_min + extent.lat_max) / 2.0 * std::numbers::pi / 180.0;
    double across_km = (extent.lon_max - extent.lon_min) * kKmPerDegree * std::cos(middle);
    double down_km = (extent.lat_max - extent.lat_min) * kKmPerDegree;
    // Each side is floored at 1 km and the count at 1, so there is no zero area or division by
    // zero. For example, 100 km by 100 km with 25 valued stations gives a spacing of 20. That
    // makes the distance max(10, 0.1, 0.001) = 10, which stays 10, and the radius max(60, 20) =
    // 60, which rounds up to 100.
    double spacing = std::sqrt(std::max(across_km, 1.0) * std::max(down_km, 1.0) / std::max(with_value, 1));
    double distance = std::max({spacing / 2, std::max(across_km, down_km) / kMostNodesAcross, kSmallestDistanceKm});
    distance = round_up_nicely(distance);
    double radius = round_up_nicely(std::max(3 * spacing, 2 * distance));
    // The intercept is never above 0, and the slope spreads greatest minus intercept over
    // kHighestClass. For example, values 3..127 give intercept 0 and slope 0.5. A zero or negative
    // spread falls back to slope 1.
    double intercept = std::min(0.0, least);
    double slope = (greatest - intercept) / kHighestClass;
    slope = slope > 0 ? round_up_nicely(slope) : 1.0;

    s.relation = std::string(1, 'P');
    s.pixels = kAssistedPixels;
    s.delimiter = std::string(1, delimiter);
    s.distance = number_text(distance);
    s.radius = number_text(radius);
    s.stations = kAssistedStations;
    s.image_type = kAssistedImageType;
    s.slope = number_text(slope);
    s.intercept = number_text(intercept);
    return 0;
}

std::string assist_text(const AllSettings &s) {
    // The lines come out in this array's order; the delimiter is written as a word rather than as
    // the character.
    const std::pair<const char *, std::string> lines[] = {
        {"DataFile", s.data_file},
        {"BackgroundImage", s.background},
        {"OutputImage", s.output_image},
        {"TempDir", s.temp_dir},
        {"Relation", s.relation},
        {"Pixels", std::to_string(s.pixels)},
        {"Delimiter", s.delimiter == "," ? "COMMA" : "SPACE"},
        {"Missing", s.missing},
        {"Distance", s.distance},
        {"Radius", s.radius},
        {"Stations", std::to_string(s.stations)},
        {"ImageType", std::to_string(s.image_type)},
        {"Slope", s.slope},
        {"Intercept", s.intercept},
    };
    // Each line ends with CR LF.
    std::string text;
    for (const auto &[key, value] : lines) {
        text.append(key);
        text.push_back('=');
        text.append(value);
        text.append("\r\n");
    }
    return text;
}

int run_assisted(const std::string &data_file, const std::string &background, const std::string &output_image,
                 const std::string &missing, const std::string &temp_dir) {
    AllSettings s;
    s.temp_dir = temp_dir;
    s.data_file = data_file;
    s.background = background;
    s.output_image = output_image;
    s.missing = missing;
    if (int code = choose_settings(s)) return code;
    // The file keeps its name, for the user to open it, and is written as
    // any output; but the program chose that name, in a folder that others
    // may write: a link of another user there (or on the way there) is
    // refused rather than followed to the file he chose.
    engine::OutputFile out;
    if (!out.create_text(join_path(temp_dir, kAssistFileName),
                         {data_file, background},
                         {.links = engine::LinkRule::kOwnWhereShared}))
        return refused_output_code(UCAL32_CANNOT_CREATE_RATIO);
    // A write failure raised as IoError becomes the engine's pending error before the refusal code
    // is taken.
    try {
        out.text().write(assist_text(s));
    } catch (const engine::IoError &) {
        engine::error_from_exception("ucal32.assisted");
        return refused_output_code(UCAL32_CANNOT_CREATE_RATIO);
    }
    // The steps start only once assist.ini is committed; a failed commit ends the run with the
    // refusal code.
    if (!out.commit()) return refused_output_code(UCAL32_CANNOT_CREATE_RATIO);
    return run_all_steps(s);
}

}  // namespace ucal32
