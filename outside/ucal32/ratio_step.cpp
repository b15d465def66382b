#include "ratio_step.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "background.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/text.h"
#include "common/thread_pool.h"
#include "file_safety/output_file.h"
#include "point_file.h"
#include "refused_output.h"
#include "temporary_folder.h"
#include "ucal32.h"

namespace ucal32 {
namespace {

// Stations looked up in one block of the thread pool: enough to outweigh
// handing the block over.
constexpr int64_t kStationsPerBlock = 64;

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
    const std::vector<std::string> inputs = {s.data_file, s.background};
    if (!(s.run ? s.run->create(out, s.ratio_file, true, inputs) : out.create_text(s.ratio_file, inputs)))
        return refused_output_code(UCAL32_CANNOT_CREATE_RATIO);
    // The stations are looked up on the thread pool, kStationsPerBlock a
    // block, each slot with its own lines; the calling thread reports the
    // progress of each station and writes its line in the file's order, so
    // the file is the same on any number of threads. A failed read is
    // raised at its station's turn, after its progress.
    const int32_t total = static_cast<int32_t>(stations.size());
    const int64_t blocks = (int64_t{total} + kStationsPerBlock - 1) / kStationsPerBlock;
    const int slots = engine::block_slots();
    struct Slot {
        std::vector<std::string> lines;  // per station; empty when it is left out
        std::size_t failed_at = 0;       // the station whose read failed (lines.size() when none)
        std::exception_ptr error;
    };
    std::vector<Slot> slot_data(static_cast<std::size_t>(slots));
    const engine::BlockWork work = [&](int64_t block, int slot) {
        Slot &here = slot_data[static_cast<std::size_t>(slot)];
        const auto first = static_cast<std::size_t>(block * kStationsPerBlock);
        const std::size_t end = std::min(stations.size(), first + static_cast<std::size_t>(kStationsPerBlock));
        here.lines.assign(end - first, std::string());
        here.failed_at = here.lines.size();
        for (std::size_t i = first; i < end; ++i) {
            const Point &station = stations[i];
            double v = 0;
            bool has_v = false;
            try {
                has_v = background.station_value(station.lon, station.lat, s.pixels, v);
            } catch (...) {
                here.failed_at = i - first;
                here.error = std::current_exception();
                return;
            }
            bool has_ratio = station.has_number && has_v && !(relation == Relation::P && v == 0);
            double ratio = 0;
            if (has_ratio) ratio = relation == Relation::P ? station.number / v : station.number * v;
            has_ratio = has_ratio && std::isfinite(ratio);
            if (!has_ratio && !options.keep_missing) continue;
            auto or_missing = [&](bool has, double number) { return has ? number_text(number) : missing.text(); };
            here.lines[i - first] = number_text(station.lon) + "," + number_text(station.lat) + "," +
                                    or_missing(has_ratio, ratio) + "," +
                                    or_missing(station.has_number, station.number) + "," + or_missing(has_v, v);
        }
    };
    bool aborted = false, failed = false;
    const engine::BlockFinish finish = [&](int64_t block, int slot) {
        Slot &here = slot_data[static_cast<std::size_t>(slot)];
        const int64_t first = block * kStationsPerBlock;
        for (std::size_t k = 0; k < here.lines.size(); ++k) {
            if (engine::run_away_progress(static_cast<int32_t>(first + static_cast<int64_t>(k)), total)) {
                aborted = true;
                return false;
            }
            if (k == here.failed_at) std::rethrow_exception(std::exchange(here.error, nullptr));
            if (here.lines[k].empty()) continue;
            // A write that fails (a full disk) ends the step with its
            // words: which file, and the system's reason.
            try {
                out.text().write_line(here.lines[k]);
            } catch (const engine::IoError &) {
                engine::error_from_exception("ucal32.ratio_step");
                failed = true;
                return false;
            }
        }
        return true;
    };
    engine::run_blocks(blocks, slots, work, finish);
    if (aborted) return UCAL32_ABORTED;
    if (failed) return refused_output_code(UCAL32_CANNOT_CREATE_RATIO);
    engine::run_away_progress(total, total);
    if (engine::run_away_requested()) return UCAL32_ABORTED;
    if (!(s.run ? s.run->commit(out) : out.commit())) return refused_output_code(UCAL32_CANNOT_CREATE_RATIO);
    return 0;
}

}  // namespace ucal32
