/*
 * Builds an xlsx workbook's bytes from Worksheet data through libxlsxwriter functions reached by
 * xlsx_writer. workbook_bytes makes a TemporaryFile and opens the library's workbook on its path,
 * with the library's scratch files in the same folder. It writes each sheet through write_sheet,
 * which shares one NumberFormats cache, then closes the workbook so the file is written and reads
 * that file back. WorkbookCell and Worksheet hold cells sparsely: rows map to columns, and a cell
 * that is truly empty is not stored.
 */
#include "workbook/workbook.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <span>

#include "common/shown_name.h"
#include "common/system_reason.h"
#include "common/text.h"
#include "common/text_encoding.h"
#include "file_safety/temporary_files.h"
#include "workbook/workbook_libraries.h"

namespace engine {
namespace {

// The widest column a spreadsheet keeps, in characters.
constexpr double kMaxColumnWidth = 255;

// One shared empty cell lets Worksheet::cell return a reference for absent cells without inserting
// into the map.
const WorkbookCell &empty_cell() {
    static const WorkbookCell cell;
    return cell;
}

// ------------------------------------------------------------------ writing

// The temporary folder as the standard library chooses it (the first of
// TMPDIR, TMP, TEMP and TEMPDIR that is set, else /tmp), as a message
// names it: "/scratch (TMPDIR)".
std::string temporary_folder_named() {
    for (const char *variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
        if (const char *named = std::getenv(variable)) return std::string(named) + " (" + variable + ")";
    return "/tmp";
}

// The scratch file the writer builds a workbook in, in the temporary
// folder; removed when the object goes, and on the signals that stop a
// command (temporary_files.h), so that a stopped command leaves none.
class TemporaryFile {
public:
    // temp_directory_path is called with an error_code, so it reports rather than throws. The
    // descriptor is closed at once because only the path is passed on, to workbook_new_opt. slot_
    // registers the file so the signal handlers can remove it.
    TemporaryFile() {
        std::error_code code;
        const std::string dir = std::filesystem::temp_directory_path(code).string();
        if (code) {  // the folder is missing or no folder
            failure_ = with_reason(kNoTemporary + temporary_folder_named(), system_reason(code));
            return;
        }
        std::string temporary;
        const int fd = create_temporary(dir + "/veldra_workbook", temporary, slot_);
        if (fd < 0) {
            // errno is saved before building the message, since that work could change it.
            const int reason = errno;
            failure_ = with_reason(kNoTemporary + temporary_folder_named(), reason);
            return;
        }
        ::close(fd);
        path_ = temporary;
        dir_ = dir;
    }
    ~TemporaryFile() {
        // path_ is empty when creation failed, so no unrelated file is removed.
        if (!path_.empty()) std::remove(path_.c_str());
        release_temporary(slot_);
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    const std::string &path() const { return path_; }
    // It is non-const because workbook_bytes hands dir().data() to the library's options, whose
    // tmpdir is a mutable char pointer.
    std::string &dir() { return dir_; }
    // Why there is no file (path() empty), with the folder and the reason.
    const std::string &failure() const { return failure_; }

private:
    static constexpr const char *kNoTemporary = "no temporary file can be made for it in the folder ";
    std::string path_, dir_, failure_;
    int slot_ = -1;
};

// False, with errno saying why, when the file cannot be read whole.
bool read_whole_file(const std::string &path, std::string &bytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return false;
    bytes.clear();
    char buffer[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) bytes.append(buffer, n);
    // ferror tells a read error apart from the end of the file. errno is saved across the fclose
    // that reset performs, because closing may overwrite it.
    if (!std::ferror(f.get())) return true;
    const int reason = errno;
    f.reset();
    errno = reason;
    return false;
}

// The format showing numbers with so many decimals, made once per
// workbook; null for the general format.
class NumberFormats {
public:
    NumberFormats(const XlsxWriter &lxw, lxw_workbook *workbook) : lxw_(lxw), workbook_(workbook) {}
    lxw_format *of(int decimals) {
        // Decimals above kWorkbookDecimals share the entry of kWorkbookDecimals, and
        // number_format_code clamps in the same way, so each format is made once.
        if (decimals < 0) return nullptr;
        lxw_format *&f = formats_[std::min(decimals, kWorkbookDecimals)];
        if (!f) {
            f = lxw_.workbook_add_format(workbook_);
            // A null format is treated as running out of memory. workbook_bytes catches this,
            // frees the workbook and rethrows.
            if (!f) throw std::bad_alloc();
            lxw_.format_set_num_format(f, number_format_code(decimals).c_str());
        }
        return f;
    }

private:
    const XlsxWriter &lxw_;
    lxw_workbook *workbook_;
    std::map<int, lxw_format *> formats_;
};

// Adds the sheet to the workbook (`ws`, null when it cannot be).
bool write_sheet(const XlsxWriter &lxw, lxw_workbook *workbook, const Worksheet &sheet, NumberFormats &formats,
                 std::string &error) {
    // Checked first: the library would print its own warning.
    const std::string name = text_to_utf8(sheet.name);
    // An empty name is not validated and is passed as nullptr, so the library picks its default
    // name.
    if (!name.empty() && lxw.workbook_validate_sheet_name(workbook, name.c_str()) != LXW_NO_ERROR) {
        error = "the sheet name \"" + shown_name(name) + "\" cannot be used";
        return false;
    }
    lxw_worksheet *ws = lxw.workbook_add_worksheet(workbook, name.empty() ? nullptr : name.c_str());
    if (!ws) {
        error = "the sheet name \"" + shown_name(name) + "\" cannot be used";
        return false;
    }
    if (sheet.column_widths.size() > kWorkbookColumns) {
        error = "a sheet holds at most " + std::to_string(kWorkbookColumns) + " columns";
        return false;
    }
    for (std::size_t c = 0; c < sheet.column_widths.size(); ++c) {
        const double width = sheet.column_widths[c];
        // Written as !(width > 0) so that NaN, zero and negative widths are all skipped. Wider
        // columns are capped at 255.
        if (!(width > 0)) continue;
        const auto column = static_cast<lxw_col_t>(c);
        if (lxw.worksheet_set_column(ws, column, column, std::min(width, kMaxColumnWidth), nullptr) != LXW_NO_ERROR) {
            error = "the width of column " + std::to_string(c + 1) + " cannot be set";
            return false;
        }
    }
    for (const auto &[r, cells] : sheet.rows) {
        for (const auto &[c, cell] : cells) {
            // Limits are checked per stored cell, so a sheet fails only on a cell actually written
            // outside them, and the sheet is left part-written for the caller to free.
            if (r >= kWorkbookRows || c >= kWorkbookColumns) {
                error = "a sheet holds at most " + std::to_string(kWorkbookRows) + " rows of " +
                        std::to_string(kWorkbookColumns) + " columns";
                return false;
            }
            const auto row = static_cast<lxw_row_t>(r);
            const auto column = static_cast<lxw_col_t>(c);
            // Every kind takes the cell's format. An empty cell is written, as a blank, only when
            // it has a format (decimals of 0 or more); without one it is skipped.
            lxw_format *format = formats.of(cell.decimals);
            lxw_error e = LXW_NO_ERROR;
            if (cell.kind == WorkbookCell::Kind::Text) {
                e = lxw.worksheet_write_string(ws, row, column, text_to_utf8(cell.text).c_str(), format);
            } else if (cell.kind == WorkbookCell::Kind::Number) {
                e = lxw.worksheet_write_number(ws, row, column, cell.number, format);
            } else if (cell.kind == WorkbookCell::Kind::Boolean) {
                // Booleans are stored in number, so any nonzero value writes TRUE.
                e = lxw.worksheet_write_boolean(ws, row, column, cell.number != 0 ? 1 : 0, format);
            } else if (format) {
                e = lxw.worksheet_write_blank(ws, row, column, format);
            }
            if (e != LXW_NO_ERROR) {
                error =
                    with_reason("cell " + std::to_string(r + 1) + ", " + std::to_string(c + 1) + " cannot be written",
                                lxw.lxw_strerror(e));
                return false;
            }
        }
    }
    return true;
}

}  // namespace

WorkbookCell WorkbookCell::of_text(std::string text) {
    WorkbookCell cell;
    cell.kind = Kind::Text;
    cell.text = std::move(text);
    return cell;
}

WorkbookCell WorkbookCell::of_boolean(bool value) {
    WorkbookCell cell;
    cell.kind = Kind::Boolean;
    cell.number = value ? 1 : 0;
    return cell;
}

WorkbookCell WorkbookCell::of_number(double number, int decimals) {
    WorkbookCell cell;
    cell.kind = Kind::Number;
    cell.number = number;
    cell.decimals = decimals;
    return cell;
}

// For example, 2 decimals gives "0.00", 0 gives "0", and a negative count clamps to "0".
std::string number_format_code(int decimals) {
    const int shown = std::clamp(decimals, 0, kWorkbookDecimals);
    return shown == 0 ? "0" : "0." + std::string(static_cast<std::size_t>(shown), '0');
}

std::string WorkbookCell::as_text() const {
    if (kind == Kind::Text) return text;
    if (kind == Kind::Empty) return "";
    if (kind == Kind::Boolean) return number != 0 ? "TRUE" : "FALSE";
    char buffer[64];
    // Without a format, to_chars writes the shortest text that reads back to the same double: 0.1
    // gives "0.1", and 1e21 gives "1e+21".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

bool shows_number(const std::string &text, double &number) {
    // This is true only when the text is exactly how a number cell would write it. "1.0" parses to
    // 1, but it is written "1", so it stays text, as do infinities and NaN.
    return text_to_real(text, number) && std::isfinite(number) && WorkbookCell::of_number(number).as_text() == text;
}

const WorkbookCell &Worksheet::cell(std::size_t row, std::size_t column) const {
    const auto r = rows.find(row);
    // A lookup never inserts: missing rows and columns give the shared empty cell.
    if (r == rows.end()) return empty_cell();
    const auto c = r->second.find(column);
    return c == r->second.end() ? empty_cell() : c->second;
}

void Worksheet::set(std::size_t row, std::size_t column, WorkbookCell cell) {
    // A cell is kept when it has content, decimals of 0 or more, or a formula. Otherwise any
    // stored cell is erased, and a row left with no cells goes too, so rows never holds an empty
    // row.
    if (!cell.empty() || cell.decimals >= 0 || cell.formula) {
        rows[row][column] = std::move(cell);
        return;
    }
    const auto r = rows.find(row);
    if (r == rows.end()) return;
    r->second.erase(column);
    if (r->second.empty()) rows.erase(r);
}

bool workbook_bytes(const Workbook &book, std::string &bytes, std::string &error) {
    TemporaryFile file;
    if (file.path().empty()) {
        error = file.failure();
        return false;
    }
    const XlsxWriter *loaded = xlsx_writer(error);
    if (!loaded) return false;
    const XlsxWriter &lxw = *loaded;
    lxw_workbook_options options{};
    // tmpdir points into the TemporaryFile's dir_, which outlives the library workbook because
    // both end within this call.
    options.tmpdir = file.dir().data();
    lxw_workbook *workbook = lxw.workbook_new_opt(file.path().c_str(), &options);
    if (!workbook) throw std::bad_alloc();
    NumberFormats formats(lxw, workbook);
    // A book without sheets is written with one empty sheet, under the library's default name.
    static const Worksheet kEmpty;
    bool written = true;
    // formats.of may throw. The workbook is then freed without being closed and the exception
    // rethrown, and the TemporaryFile destructor removes the file.
    try {
        const std::span<const Worksheet> sheets =
            book.sheets.empty() ? std::span<const Worksheet>(&kEmpty, 1) : std::span<const Worksheet>(book.sheets);
        for (const Worksheet &sheet : sheets) {
            written = write_sheet(lxw, workbook, sheet, formats, error);
            if (!written) break;
        }
    } catch (...) {
        lxw.lxw_workbook_free(workbook);
        throw;
    }
    if (!written) {
        lxw.lxw_workbook_free(workbook);
        return false;
    }
    // errno is cleared so that a nonzero value after workbook_close can be taken as the system's
    // reason for that close.
    errno = 0;
    const lxw_error e = lxw.workbook_close(workbook);
    if (e != LXW_NO_ERROR) {
        // The system's reason where the library left one (a full disk, a
        // file-size limit), else the library's words for what failed.
        const int reason = errno;
        const std::string failed = "it cannot be written in the folder " + temporary_folder_named();
        error = reason != 0 ? with_reason(failed, reason) : with_reason(failed, lxw.lxw_strerror(e));
        return false;
    }
    // The file is complete only after workbook_close. Its bytes are copied out before the
    // TemporaryFile removes it at return.
    if (!read_whole_file(file.path(), bytes)) {
        error = with_reason("its temporary file " + file.path() + " cannot be read back", errno);
        return false;
    }
    return true;
}

}  // namespace engine
