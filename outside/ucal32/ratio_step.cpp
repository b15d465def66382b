#include "ratio_step.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "background.h"
#include "common/output_file.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/text.h"
#include "point_file.h"
#include "ucal32.h"

namespace ucal32 {
namespace {

// "Y" keeps stations without a ratio in the file; "N" and "F" leave them out.
bool keep_missing_of(const std::string &text, bool &keep) {
    std::string t = engine::upper_ascii(trim_blanks(text));
    if (t != "Y" && t != "N" && t != "F") return false;
    keep = t == "Y";
    return true;
}

}  // namespace

int read_ratio_settings(const RatioSettings &s, RatioOptions &o) {
    if (!relation_of(s.relation.c_str(), o.relation)) return UCAL32_BAD_RELATION;
    if (!is_station_pixels(s.pixels)) return UCAL32_BAD_PIXELS;
    if (!delimiter_of(s.delimiter.c_str(), o.delimiter)) return UCAL32_BAD_DELIMITER;
    if (!keep_missing_of(s.keep_missing, o.keep_missing)) return UCAL32_BAD_KEEP_MISSING;
    return 0;
}

int run_ratio_step(const RatioSettings &s) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(s.data_file, error)) return UCAL32_NO_DATA_FILE;
    Background background;
    int code = background.open(s.background);
    if (code == UCAL32_NO_BACKGROUND) return code;
    RatioOptions options;
    if (int settings = read_ratio_settings(s, options)) return settings;
    if (code) return code;
    const Relation relation = options.relation;

    MissingValue missing(s.missing);
    std::vector<Point> stations;
    if (int read = read_point_file(s.data_file, options.delimiter, missing, kStationFileCodes, stations)) return read;

    engine::OutputFile out;
    if (!out.create_text(s.ratio_file, {s.data_file, s.background})) {
        engine::clear_dll_error();
        return UCAL32_CANNOT_CREATE_RATIO;
    }
    const int32_t total = static_cast<int32_t>(stations.size());
    for (int32_t i = 0; i < total; ++i) {
        if (engine::run_away_progress(i, total)) return UCAL32_ABORTED;
        const Point &station = stations[static_cast<std::size_t>(i)];
        double v = 0;
        bool has_v = background.station_value(station.lon, station.lat, s.pixels, v);
        bool has_ratio = station.has_number && has_v && !(relation == Relation::P && v == 0);
        double ratio = 0;
        if (has_ratio) ratio = relation == Relation::P ? station.number / v : station.number * v;
        has_ratio = has_ratio && std::isfinite(ratio);
        if (!has_ratio && !options.keep_missing) continue;
        auto or_missing = [&](bool has, double number) { return has ? number_text(number) : missing.text(); };
        out.text().write_line(number_text(station.lon) + "," + number_text(station.lat) + "," +
                              or_missing(has_ratio, ratio) + "," + or_missing(station.has_number, station.number) +
                              "," + or_missing(has_v, v));
    }
    engine::run_away_progress(total, total);
    if (engine::run_away_requested()) return UCAL32_ABORTED;
    if (!out.commit()) {
        engine::clear_dll_error();
        return UCAL32_CANNOT_CREATE_RATIO;
    }
    return 0;
}

}  // namespace ucal32
