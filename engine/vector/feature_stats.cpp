#include "vector/feature_stats.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/real6.h"
#include "common/runaway.h"
#include "common/shown_name.h"
#include "common/system_reason.h"
#include "vector/stats_table.h"
#include "workbook/workbook.h"
#include "workbook/workbook_extension.h"
#include "workbook/workbook_lock.h"

namespace engine {
namespace {

constexpr const char *kRoutine = "stats.get_stats";
constexpr const char *kLoopRoutine = "stats.get_stats.image_loop";
// Rows are read in blocks of at most this many bytes.
constexpr int64_t kBlockBytes = 1 << 20;
// How far the grids of two images may differ and still be one grid.
constexpr double kGridTolerance = 1e-10;

double value_of(int k, const OrbHeader &reference) {
    return pixel_value(static_cast<uint16_t>(k), 0, false, reference);
}

// The feature has too few valid pixels for a value.
bool below_share(uint64_t total, uint64_t valid, uint8_t share) {
    if (total == 0 || valid == 0) return true;
    return share != 0 && static_cast<double>(valid) * 100.0 / static_cast<double>(total) < share;
}

// Sum of a 6-byte real and an addend, kept at 6-byte precision.
long double add_real6(long double sum, long double addend) { return round_real6(static_cast<double>(sum + addend)); }

std::string base_name(const std::string &name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool same_grid(const OrbHeader &a, const OrbHeader &b) {
    return a.WIDTH == b.WIDTH && a.HEIGHT == b.HEIGHT && a.PROJECTION == b.PROJECTION &&
           std::fabs(a.X_CENTER - b.X_CENTER) <= kGridTolerance &&
           std::fabs(a.Y_CENTER - b.Y_CENTER) <= kGridTolerance && std::fabs(a.DX - b.DX) <= kGridTolerance &&
           std::fabs(a.DY - b.DY) <= kGridTolerance;
}

// The statistics read one byte per pixel.
bool is_eight_bit(const OrbHeader &h, const std::string &name, const char *routine) {
    if (h.BITS_PER_PIXEL == 8) return true;
    set_dll_error("Image " + shown_name(name) + " is not an 8-bit image.", routine);
    return false;
}

bool read_reference(const std::string &name, OrbHeader &reference) {
    BinaryFile image;
    if (!OpenFile(image, name, kRead) || !hdr_read(image, reference)) return false;
    if (!CloseFile(image)) return false;
    return is_eight_bit(reference, name, kRoutine);
}

// Counts the classes of every mask's pixels in one image, reading the rows
// that hold runs once, in blocks. False with "Unable to fill bins" when the
// image is too short, or after a stop request (no error).
class ClassCounting {
public:
    ClassCounting(const MaskList &masks, int32_t width) : index_(masks), width_(width), counters_(masks.size()) {
        const auto &rows = index_.rows();
        if (rows.empty()) return;
        int32_t last = 0;
        for (const RunsByRow::Run &run : index_.runs_of(rows.size() - 1)) last = std::max(last, run.last);
        needed_ = kOrbHeaderSize + int64_t{rows.back()} * width_ + last + 1;
    }

    const ClassCounters &counters(std::size_t mask) const { return counters_[mask]; }

    bool count(BinaryFile &image, const std::string &status) {
        std::fill(counters_.begin(), counters_.end(), ClassCounters{});
        const auto &rows = index_.rows();
        if (rows.empty()) return true;
        const int64_t size = image.size();
        if (size < needed_) return unable_to_fill_bins();
        const int64_t max_rows = std::max<int64_t>(1, kBlockBytes / std::max<int32_t>(width_, 1));
        block_.resize(static_cast<std::size_t>(std::min<int64_t>(max_rows * width_, kBlockBytes + width_)));
        for (std::size_t i = 0; i < rows.size();) {
            std::size_t j = i + 1;
            while (j < rows.size() && rows[j] == rows[j - 1] + 1 && int64_t(j - i) < max_rows) ++j;
            const int64_t offset = kOrbHeaderSize + int64_t{rows[i]} * width_;
            const int64_t bytes = std::min<int64_t>(int64_t(j - i) * width_, size - offset);
            image.seek(offset);
            if (!file_read_upto(image, block_.data(), static_cast<std::size_t>(bytes))) return unable_to_fill_bins();
            for (std::size_t r = i; r < j; ++r) {
                const uint8_t *pixels = block_.data() + int64_t{rows[r] - rows[i]} * width_;
                for (const RunsByRow::Run &run : index_.runs_of(r)) {
                    uint32_t *c = counters_[run.mask].data();
                    for (int32_t x = run.first; x <= run.last; ++x) ++c[pixels[x]];
                }
            }
            if (run_away_status(status)) return false;
            i = j;
        }
        return true;
    }

private:
    static bool unable_to_fill_bins() {
        set_dll_error("Unable to fill bins", kLoopRoutine);
        return false;
    }

    RunsByRow index_;
    int32_t width_;
    std::vector<ClassCounters> counters_;
    std::vector<uint8_t> block_;
    int64_t needed_ = 0;  // bytes the image must hold for every run
};

uint64_t pixel_total(const FeatureMask &mask) {
    uint64_t total = 0;
    for (const PixelRun &r : mask.runs) total += static_cast<uint64_t>(int64_t{r.last} - r.first + 1);
    return total;
}

// Fills one new column per image of the list. False on a failure or a stop.
bool image_loop(file_list &list, const MaskList &masks, const OrbHeader &reference, const ValidClasses &valid,
                char letter, StatsTable &table) {
    ClassCounting counting(masks, reference.WIDTH);
    std::vector<uint64_t> totals(masks.size());
    for (std::size_t f = 0; f < masks.size(); ++f) totals[f] = pixel_total(masks[f]);
    for (const list_entry &entry : list.entries()) {
        const std::size_t column = table.add_column(entry.label, kRoutine);
        if (column == 0) return false;
        BinaryFile image;
        OrbHeader header;
        if (!OpenFile(image, entry.file_name, kRead) || !hdr_read(image, header)) return false;
        if (!same_grid(header, reference)) {
            set_dll_error("Image headers do not match", kLoopRoutine);
            return false;
        }
        if (!is_eight_bit(header, entry.file_name, kLoopRoutine)) return false;
        const std::string status = base_name(entry.file_name) + " - ";
        if (!counting.count(image, status + (masks.empty() ? "" : masks.front().name1))) return false;
        for (std::size_t f = 0; f < masks.size(); ++f) {
            if (run_away_status(status + masks[f].name1)) return false;
            const double v = feature_statistic(letter, counting.counters(f), totals[f], valid, reference);
            table.set_value(f, column, round_real6(v));
        }
        if (!CloseFile(image)) return false;
    }
    return true;
}

bool file_exists(const std::string &name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0;
}

// A workbook table: a new workbook, or an existing one extended in place.
struct StatsWorkbook {
    Workbook book;
    WorkbookExtension existing;
    Worksheet &sheet() { return existing.is_open() ? existing.sheet() : book.sheets.front(); }
};

// Another worksheet of an existing workbook whose first column holds a
// table of the map's names; "" for none.
std::string sheet_with_map_names(const StatsWorkbook &workbook, const StatsTable &table) {
    std::vector<std::string> names;
    for (const StatsRow &row : table.rows) names.push_back(row.name1);
    return workbook.existing.sheet_with_names(names);
}

// A refusal of the table a workbook holds names the sheet it was read
// from, the first worksheet, and says when it is hidden or not the one
// where a table of the map's names stands. The sheet comes first, so that
// a long message cut to its longest still names it; a message that names
// the sheet already, with nothing more to say, stays as it is.
void name_the_sheet(const StatsWorkbook &workbook, const StatsTable &table) {
    if (!workbook.existing.is_open()) return;
    const std::string &sheet = workbook.existing.sheet().name;
    const std::string elsewhere = sheet_with_map_names(workbook, table);
    const bool hidden = workbook.existing.sheet_hidden();
    const std::string message = dll_error_message(), routine = dll_error_routine();
    if (!hidden && elsewhere.empty() && message.find("sheet \"" + sheet + "\"") != std::string::npos) return;
    std::string what;
    if (hidden) what = "hidden";
    if (!elsewhere.empty())
        what += (hidden ? "; " : "") + std::string("the first worksheet; the table of the map's names is in sheet \"") +
                elsewhere + "\"";
    set_dll_error("Sheet \"" + sheet + "\"" + (what.empty() ? "" : " (" + what + ")") + ": " + message, routine);
}

// A new table written into an existing workbook's first worksheet while
// another worksheet holds a table of the map's names (a sheet dragged or
// hidden in front of it) is not where the analyst looks for it: the host
// is told where it went. Each line names one sheet and stays within a
// message's 80 characters for any name a spreadsheet program allows (31
// characters), when they are plain ones.
std::vector<std::string> where_a_new_table_went(const StatsWorkbook &workbook, const StatsTable &table) {
    if (!workbook.existing.is_open() || table.sheet_rows != 0) return {};
    const std::string elsewhere = sheet_with_map_names(workbook, table);
    if (elsewhere.empty()) return {};
    return {"Table written in the first worksheet, \"" + workbook.existing.sheet().name + "\"" +
                (workbook.existing.sheet_hidden() ? " (hidden)" : ""),
            "Sheet \"" + elsewhere + "\" holds a table of the map's names"};
}

// Reads the existing table, if there is one, into the table (and a
// workbook's first sheet, to be written back with it).
bool read_existing(const StatsTableFile &file, StatsTable &table, StatsWorkbook &workbook) {
    if (!file.workbook) {
        if (!file_exists(file.existing)) return true;
        TextFile text;
        if (!OpenText(text, file.existing, kRead)) return false;
        const bool read = init_stats(text, table);
        CloseText(text);
        return read;
    }
    struct stat st {};
    if (::stat(file.existing.c_str(), &st) == 0 && st.st_size > 0) {
        std::string error;
        // Read no further than the table of this map and what lies beside it
        // could hold: a small archive can unpack to millions of cells. Rows
        // below the table's (one more, which must not hold a table row) are
        // only counted.
        if (!workbook.existing.open(
                file.existing, error, stats_workbook_cells(table.rows.size()), table.rows.size() + 2)) {
            set_dll_error(with_reason("Unable to read workbook " + file.existing, error), "stats.init_statsXLS");
            return false;
        }
    } else {
        workbook.book.sheets.emplace_back();
    }
    if (init_statsXLS(workbook.sheet(), table)) return true;
    name_the_sheet(workbook, table);
    return false;
}

void write_table(const StatsTableFile &file, const StatsTable &table, StatsWorkbook &workbook, int decimals) {
    if (!file.workbook) {
        try {
            save_stats(file.output->text(), table, decimals);
        } catch (const EngineError &e) {
            set_dll_error(e.what(), "stats.save_stats");
        }
        return;
    }
    save_statsXLS(workbook.sheet(), table, decimals);
    std::string bytes, error;
    // A new workbook over an existing file (an empty one) is no more
    // written behind a spreadsheet program's back than an extension is.
    const bool written =
        workbook.existing.is_open()
            ? workbook.existing.write(file.output->binary().handle(), table.rows.size() + 1, table.labels.size(), error)
            : !(file_exists(file.existing) && workbook_in_use(file.existing, error)) &&
                  workbook_bytes(workbook.book, bytes, error);
    const std::string unable = "Unable to write workbook " + file.output->name();
    // A stop asked while the workbook was written ends the command as a
    // stop does: no error, and the table stays as it was.
    if (!written && error.empty() && run_away_requested()) return;
    if (!written) {
        set_dll_error(with_reason(unable, error), "stats.save_statsXLS");
        return;
    }
    if (!workbook.existing.is_open())
        file_write_exactly(file.output->binary(), bytes.data(), bytes.size(), unable, "stats.save_statsXLS");
}

}  // namespace

ValidClasses stats_valid_classes(uint8_t threshold_lower, uint8_t threshold_upper, uint8_t threshold_percent,
                                 const OrbHeader &reference) {
    ValidClasses valid;
    if (threshold_lower != 0 || threshold_upper != 0) {
        valid.lower = threshold_lower;
        valid.upper = threshold_upper;
    } else if (reference.LOWER != 0 || reference.UPPER != 0) {
        valid.lower = reference.LOWER;
        valid.upper = reference.UPPER;
    }
    valid.share = threshold_percent > 100 ? 50 : threshold_percent;
    return valid;
}

double feature_statistic(char letter, const ClassCounters &c, uint64_t total, const ValidClasses &valid,
                         const OrbHeader &reference) {
    uint64_t count = 0;
    for (int k = valid.lower; k <= valid.upper; ++k) count += c[static_cast<std::size_t>(k)];
    if (letter == 'N') return static_cast<double>(count);
    if (below_share(total, count, valid.share)) return kMissingValue;

    int lowest = -1, highest = -1;
    for (int k = valid.lower; k <= valid.upper; ++k)
        if (c[static_cast<std::size_t>(k)] != 0) {
            if (lowest < 0) lowest = k;
            highest = k;
        }
    switch (letter) {
        case 'X':
            return value_of(highest, reference);
        case 'M':
            return value_of(lowest, reference);
        case 'T':
            return pixel_value(static_cast<uint16_t>(highest), static_cast<uint16_t>(lowest), true, reference);
        case 'A': {
            long double sum = 0;
            for (int k = lowest; k <= highest; ++k)
                sum = add_real6(sum, static_cast<long double>(k) * c[static_cast<std::size_t>(k)]);
            return value_of(static_cast<int>(std::nearbyint(static_cast<double>(sum / count))), reference);
        }
        case 'I': {
            const uint64_t half = (count + 1) / 2;
            uint64_t running = 0;
            int k = valid.lower;
            while (k < valid.upper && running + c[static_cast<std::size_t>(k)] < half)
                running += c[static_cast<std::size_t>(k++)];
            return value_of(k, reference);
        }
        case 'D': {
            long double n = 0, s1 = 0, s2 = 0;
            for (int k = lowest; k <= highest; ++k) {
                if (c[static_cast<std::size_t>(k)] == 0) continue;
                const long double v = value_of(k, reference), m = c[static_cast<std::size_t>(k)];
                n = add_real6(n, m);
                s1 = add_real6(s1, m * v);
                s2 = add_real6(s2, m * v * v);
            }
            if (n <= 1) return kMissingValue;
            // Equal values can leave the rounded sums a hair below zero.
            const long double variance = std::max<long double>(0, (n * s2 - s1 * s1) / (n * (n - 1)));
            return static_cast<double>(std::sqrt(variance));
        }
        default:
            return kMissingValue;
    }
}

std::vector<std::string> get_stats(file_list &list, OpenMap &map, const StatsTableFile &file,
                                   const StatsRequest &request) {
    try {
        OrbHeader reference;
        if (!read_reference(list.list_first(), reference)) return {};
        const ValidClasses valid =
            stats_valid_classes(request.threshold_lower, request.threshold_upper, request.threshold_percent, reference);
        MaskList masks;
        if (!masks_from_map(map, reference, request.window_size, masks)) return {};

        std::vector<std::pair<std::string, std::string>> names;
        names.reserve(masks.size());
        for (const FeatureMask &m : masks) names.emplace_back(m.name1, m.name2);
        StatsTable table = new_stats_table(names);
        StatsWorkbook book;
        if (!read_existing(file, table, book)) return {};
        std::vector<std::string> notices;
        if (file.workbook) notices = where_a_new_table_went(book, table);
        if (table.value_columns() + static_cast<std::size_t>(list.count()) > kMaxValueColumns) {
            set_dll_error("A statistics table holds at most " + std::to_string(kMaxValueColumns) +
                              " value columns: " + std::to_string(table.value_columns()) +
                              " are there and the list names " + std::to_string(list.count()) + " images",
                          kRoutine);
            return {};
        }
        // A workbook's table grows only into rows that hold nothing of the
        // analyst's in its columns.
        if (file.workbook &&
            !check_sheet_room(book.sheet(), table, table.labels.size() + static_cast<std::size_t>(list.count()))) {
            name_the_sheet(book, table);
            return {};
        }
        if (!image_loop(list, masks, reference, valid, request.letter, table)) return {};
        write_table(file, table, book, request.letter == 'N' ? 0 : reference.DECIMALS);
        return notices;
    } catch (const std::bad_alloc &) {
        set_dll_error("Not enough memory for the statistics of this map and image list", kRoutine);
    }
    return {};
}

}  // namespace engine
