/*
 * Parses, writes and converts IDRISI documentation files and reads the image's rows.
 * read_idrisi_doc reads each line through read_doc_line, splits it at its first colon and files
 * the value under its normalised key in a DocLines. It then takes the fields out of that object
 * one by one, and the first check that fails leaves its pending error and false. The record is
 * built in a local and moved out only on success, so a refused file leaves the caller's record
 * untouched. idrisi_doc_to_hdr and hdr_to_idrisi_doc map a record to a native header and back,
 * both treating min./max. X and Y as outer edges.
 */
#include "formats/idrisi_doc.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <vector>

#include "common/companion.h"
#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/text.h"
#include "common/text_encoding.h"
#include "image/projections.h"

namespace engine {
namespace {

constexpr const char *kReadRoutine = "idr_hdr.read_idrisi_doc";
// The byte limit of one line as read, the trim limit and the cut of the title all use this one
// value.
constexpr std::size_t kLineLength = 255;

// The documentation lines by their key: trimmed and upper-cased, with
// "pos'n error" and "pos-n error" (and "flag def'n", "flag def-n") one key.
std::string normalise_key(std::string key) {
    trim_blanks(key, kLineLength);
    key = upper_ascii(key);
    std::replace(key.begin(), key.end(), '\'', '-');
    return key;
}

// Reads one line (its first 255 bytes), cuts it at its first NUL and makes
// it UTF-8 (text_encoding.h); false at the end of the file.
bool read_doc_line(TextFile &doc, std::string &line) {
    // A line longer than the limit keeps its first 255 bytes, and the rest is passed over so that
    // the next read starts on the next line.
    const TextFile::Line read = doc.read_line_within(line, kLineLength);
    if (read == TextFile::Line::kEnd) return false;
    const bool cut = read == TextFile::Line::kTooLong;
    if (cut) {
        line.resize(kLineLength);
        doc.pass_over_line();
    }
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) line.erase(nul);
    // Only a line cut at byte 255 can end inside a multi-byte character; once a NUL shortened it,
    // the cut point is gone, and plain conversion applies.
    line = cut && nul == std::string::npos ? cut_text_to_utf8(line) : text_to_utf8(line);
    return true;
}

class DocLines {
public:
    explicit DocLines(const std::string &name) : name_(name) {}

    void add(const std::string &key, std::string value) {
        // Any key beginning with CODE ("CODE 1", "CODE 12") is a category name, kept in file order
        // whatever its number. emplace never replaces, so of two lines with one key the first
        // wins.
        if (key.rfind("CODE", 0) == 0)
            codes_.push_back(std::move(value));
        else
            values_.emplace(key, std::move(value));  // the first line of a key counts
    }
    bool has(const std::string &key) const { return values_.count(key) != 0; }
    std::string text(const std::string &key, std::size_t max_length) const {
        auto it = values_.find(key);
        // An absent key gives an empty text; a present one is cut to max_length characters, not
        // bytes.
        return it == values_.end() ? std::string() : std::string(utf8_prefix_characters(it->second, max_length));
    }
    const std::vector<std::string> &codes() const { return codes_; }

    // Reads a required or present line's number; false with the error set.
    bool integer(const std::string &key, int32_t &value, bool required) const {
        // An absent optional line returns true and leaves value as it was; an absent required one
        // sets the "has no" error. A present line that does not parse is invalid even when
        // optional.
        if (!has(key)) return !required || missing(key);
        if (text_to_int32(text(key, kLineLength), value)) return true;
        return invalid(key);
    }
    bool real(const std::string &key, double &value, bool required) const {
        if (!has(key)) return !required || missing(key);
        if (text_to_real(text(key, kLineLength), value)) return true;
        return invalid(key);
    }
    bool missing(const std::string &key) const {
        // The key is shown lower-cased, so "COLUMNS" reads as "columns" in the message.
        set_dll_error("Idrisi doc file " + name_ + " has no \"" + lower(key) + "\" line", kReadRoutine);
        return false;
    }
    bool invalid(const std::string &key) const {
        set_dll_error(
            "Idrisi doc file " + name_ + " has an invalid \"" + lower(key) + "\" line: " + text(key, kLineLength),
            kReadRoutine);
        return false;
    }

private:
    // Changes ASCII letters only; other bytes pass unchanged.
    static std::string lower(std::string text) {
        for (char &c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    }
    std::string name_;
    std::map<std::string, std::string> values_;
    std::vector<std::string> codes_;
};

std::string real_field(double value) { return real_to_text(10, 5, false, value); }

}  // namespace

std::string idrisi_doc_name(const std::string &image_name) { return replace_extension(image_name, ".doc"); }

std::string find_idrisi_doc(const std::string &image_name) {
    // The documentation as this system writes it, as earlier exports named
    // it (the last three characters replaced) and as other writers name it.
    const std::string candidates[] = {idrisi_doc_name(image_name),
                                      replace_last_characters(image_name, 3, "doc"),
                                      replace_extension(image_name, ".rdc")};
    // The candidates are tried in order; for "rain.rst" they are "rain.doc", "rain.doc" again and
    // "rain.rdc". find_companion gives the name to test and stat decides whether it exists.
    struct stat st {};
    for (const std::string &candidate : candidates) {
        const std::string found = find_companion(candidate);
        if (::stat(found.c_str(), &st) == 0) return found;
    }
    // With none found the ".doc" name is returned, so the caller's open fails naming the file an
    // export would write.
    return candidates[0];
}

bool read_idrisi_doc(TextFile &doc, IdrisiDoc &record) {
    DocLines lines(doc.name());
    std::string line;
    try {
        // Lines without a colon are skipped. Only the first colon splits, so a value may itself
        // hold colons.
        while (read_doc_line(doc, line)) {
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string value = line.substr(colon + 1);
            trim_blanks(value, kLineLength);
            lines.add(normalise_key(line.substr(0, colon)), std::move(value));
        }
    } catch (const LineTooLong &e) {
        set_dll_error(e.what(), kReadRoutine);  // names the file and the line
        return false;
    } catch (const IoError &) {
        set_dll_error("Unable to read Idrisi doc file", kReadRoutine);
        return false;
    }

    IdrisiDoc read;
    read.title = lines.text("FILE TITLE", kLineLength);
    read.data_type = lines.text("DATA TYPE", kIdrisiShortText);
    read.file_type = lines.text("FILE TYPE", kIdrisiShortText);
    // A present line whose value trims to nothing is invalid; an absent one is missing.
    if (read.data_type.empty()) return lines.has("DATA TYPE") ? lines.invalid("DATA TYPE") : lines.missing("DATA TYPE");
    if (read.file_type.empty()) return lines.has("FILE TYPE") ? lines.invalid("FILE TYPE") : lines.missing("FILE TYPE");
    // Packed binary is tested before the generic check so that it gets its own message; both
    // comparisons ignore letter case.
    if (upper_ascii(read.file_type) == "PACKED BINARY") {
        set_dll_error("Binary packed IDRISI images are not supported!", kReadRoutine);
        return false;
    }
    if (upper_ascii(read.file_type) != "BINARY") {
        set_dll_error("Only binary IDRISI images are supported, not " + read.file_type, kReadRoutine);
        return false;
    }
    if (upper_ascii(read.data_type) != "BYTE") {
        set_dll_error("Only byte IDRISI images are supported, not " + read.data_type, kReadRoutine);
        return false;
    }
    // Columns and rows are required and must be at least 1; no upper bound is checked here.
    if (!lines.integer("COLUMNS", read.columns, true) || !lines.integer("ROWS", read.rows, true)) return false;
    if (read.columns < 1) return lines.invalid("COLUMNS");
    if (read.rows < 1) return lines.invalid("ROWS");
    read.reference_system = lines.text("REF. SYSTEM", kIdrisiShortText);
    read.reference_units = lines.text("REF. UNITS", kIdrisiShortText);
    // Only min. and max. X and Y are required; unit dist., resolution and min. and max. value keep
    // 0 when absent. Short-circuiting stops at the first bad line, so only its error is set.
    if (!lines.real("UNIT DIST.", read.unit_distance, false) || !lines.real("MIN. X", read.min_x, true) ||
        !lines.real("MAX. X", read.max_x, true) || !lines.real("MIN. Y", read.min_y, true) ||
        !lines.real("MAX. Y", read.max_y, true) || !lines.real("RESOLUTION", read.resolution, false) ||
        !lines.real("MIN. VALUE", read.min_value, false) || !lines.real("MAX. VALUE", read.max_value, false))
        return false;
    read.value_units = lines.text("VALUE UNITS", kIdrisiShortText);
    read.value_error = lines.text("VALUE ERROR", kIdrisiShortText);
    read.flag_value = lines.text("FLAG VALUE", kIdrisiShortText);
    read.flag_definition = lines.text("FLAG DEF-N", kIdrisiShortText);
    if (!lines.integer("LEGEND CATS", read.legend_categories, false)) return false;
    // A count of 20 becomes 16 and one of -3 becomes 0.
    read.legend_categories = std::clamp(read.legend_categories, 0, kIdrisiMaxCategories);
    // Names are taken in file order up to the count; fewer code lines than the count give fewer
    // names.
    for (const std::string &name : lines.codes()) {
        if (static_cast<int32_t>(read.category_names.size()) >= read.legend_categories) break;
        read.category_names.push_back(std::string(utf8_prefix_characters(name, kIdrisiShortText)));
    }
    record = std::move(read);
    return true;
}

// Data type, file type and the legend count are written as fixed texts whatever the record holds,
// and no category names are written.
void write_idrisi_doc(TextFile &doc, const IdrisiDoc &record) {
    doc.write_line("file title  : " + record.title);
    doc.write_line("data type   : byte");
    doc.write_line("file type   : binary");
    doc.write_line("columns     : " + std::to_string(record.columns));
    doc.write_line("rows        : " + std::to_string(record.rows));
    doc.write_line("ref. system : " + record.reference_system);
    doc.write_line("ref. units  : " + record.reference_units);
    doc.write_line("unit dist.  : " + real_field(record.unit_distance));
    doc.write_line("min. X      : " + real_field(record.min_x));
    doc.write_line("max. X      : " + real_field(record.max_x));
    doc.write_line("min. Y      : " + real_field(record.min_y));
    doc.write_line("max. Y      : " + real_field(record.max_y));
    doc.write_line("pos-n error : unknown");
    doc.write_line("resolution  : " + real_field(record.resolution));
    doc.write_line("min. value  : " + real_field(record.min_value));
    doc.write_line("max. value  : " + real_field(record.max_value));
    doc.write_line("value units : unspecified");
    doc.write_line("value error : unknown");
    doc.write_line("flag value  : none");
    doc.write_line("flag def-n  : none");
    doc.write_line("legend cats : 0");
}

void idrisi_doc_to_hdr(const IdrisiDoc &record, OrbHeader &header) {
    header.IMAGE_TYPE = 0;
    header.PROJECTION = 3;
    header.BITS_PER_PIXEL = 8;
    // The casts to int16_t rely on the caller having limited both sides to 32767.
    header.HEIGHT = static_cast<int16_t>(record.rows);
    header.WIDTH = static_cast<int16_t>(record.columns);
    hdr_set_title(header, record.title);
    // The reference point is the image's middle, between the edges.
    header.LAT_CENTER = (record.max_y + record.min_y) / 2;
    header.LONG_CENTER = (record.max_x + record.min_x) / 2;
    // Pixel centres run from 0 to columns - 1, so the middle pixel position pairs with the middle
    // of the edges: 100 columns from x 0 to 50 give X_CENTER 49.5 at LONG_CENTER 25 and DX 0.5.
    header.X_CENTER = (record.columns - 1) / 2.0;
    header.Y_CENTER = (record.rows - 1) / 2.0;
    header.DX = (record.max_x - record.min_x) / record.columns;
    // DY is positive when max. Y lies above min. Y.
    header.DY = (record.max_y - record.min_y) / record.rows;
    header.PARALLEL1 = 0;
    header.PARALLEL2 = 0;
    header.LOWER = 0;
    header.UPPER = 255;
    header.MISSING = 0;
    header.M = 1;
    header.B = 0;
    header.DECIMALS = 0;
}

IdrisiDoc hdr_to_idrisi_doc(const OrbHeader &header, uint8_t max_byte, uint8_t min_byte) {
    IdrisiDoc record;
    // The title is cut at its first NUL and its trailing blanks are dropped before it is
    // converted.
    std::string title = hdr_title(header);
    const std::size_t nul = title.find('\0');
    if (nul != std::string::npos) title.erase(nul);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    // The documentation is UTF-8 text: a title that fills all 80 bytes may
    // have been cut inside a character.
    title = title.size() == static_cast<std::size_t>(kOrbTitleLength) ? cut_text_to_utf8(title) : text_to_utf8(title);
    // An empty title is written as a single blank.
    record.title = title.empty() ? " " : title;
    record.data_type = "byte";
    record.file_type = "binary";
    record.columns = header.WIDTH;
    record.rows = header.HEIGHT;
    record.reference_system = "lat/long";
    record.reference_units = "deg";
    record.unit_distance = 1;
    // The outer edges; a grid without geographic positions leaves them 0.
    const MapProjection projection(map_grid(header));
    // Row and column -0.5 is the outer corner of the upper-left pixel, giving the top edge (max.
    // Y) and the left edge (min. X).
    projection.rowcol_to_latlon(-0.5, -0.5, record.max_y, record.min_x);
    // HEIGHT - 0.5 and WIDTH - 0.5 give the outer corner of the lower-right pixel: the bottom and
    // right edges.
    projection.rowcol_to_latlon(header.HEIGHT - 0.5, header.WIDTH - 0.5, record.min_y, record.max_x);
    // A width of 0 leaves the resolution at 0 instead of dividing by it.
    if (header.WIDTH > 0) record.resolution = (record.max_x - record.min_x) / header.WIDTH;
    record.min_value = min_byte;
    record.max_value = max_byte;
    record.value_units = "unspecified";
    record.value_error = "unknown";
    record.flag_value = "none";
    record.flag_definition = "none";
    return record;
}

bool read_idrisi_row(BinaryFile &image, const IdrisiDoc &record, int32_t row, std::span<uint8_t> pixels) {
    constexpr const char *kRoutine = "idrisi.read_idrisi_row";
    // A row outside the image, a documentation of no column or a buffer shorter than a row all
    // give the same "No row" error.
    if (row < 0 || row >= record.rows || record.columns < 1 ||
        pixels.size() < static_cast<std::size_t>(record.columns)) {
        set_dll_error("No row " + std::to_string(row) + " in " + image.name(), kRoutine);
        return false;
    }
    // Rows are stored back to back with no header: row 2 of a 100-column image starts at byte 200.
    // The 64-bit product avoids overflow for large sides.
    const int64_t offset = static_cast<int64_t>(row) * record.columns;
    try {
        // Seeking only when the position differs lets rows read in order follow one another
        // without a seek.
        if (image.position() != offset) image.seek(offset);
    } catch (const IoError &) {
        error_from_exception(kRoutine);
        return false;
    }
    return file_read_exactly(image, pixels.data(), static_cast<std::size_t>(record.columns));
}

}  // namespace engine
