// Drivers of the five TORVA commands: each reads its parameters, calls one
// function of the interpolation library and reports the result code.
#include <cstdint>
#include <string>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/text.h"
#include "toplevel/checked_readers.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"
#include "toplevel/torva_report.h"
#include "ucal32.h"

namespace engine {
namespace {

// The engine always asks the library in English.
constexpr int32_t kLanguage = 0;

// "COMMA" in any letter case is a comma; any other word a blank.
std::string delimiter_of(const std::string &word) { return upper_ascii(word) == "COMMA" ? "," : " "; }

// While the library works, its progress goes to the engine's host through
// the host's sink, and a stop that the host asks of the engine while the
// sink handles its events is passed on to the library.
class LibraryProgress {
public:
    // With no host sink, the library is given no sink at all. Otherwise it gets a copy of the
    // host's sink whose context points at this object, so each callback below can find the host's
    // sink again and forward to it with the host's own context.
    LibraryProgress() : host_(run_away_sink()) {
        if (!host_) {
            CalRunAwaySetup(nullptr);
            return;
        }
        // Copying the host's sink keeps any field not overwritten below; each forwarding callback
        // is installed only where the host has one, so the library sees null exactly where the
        // host does.
        sink_ = *host_;
        sink_.context = this;
        sink_.progress = host_->progress ? progress : nullptr;
        sink_.status = host_->status ? status : nullptr;
        sink_.message = host_->message ? message : nullptr;
        // Installed even when the host has no pump, because this is where a stop requested of the
        // engine is checked and passed on to the library.
        sink_.pump = pump;
        CalRunAwaySetup(&sink_);
    }
    // Clears the library's sink when the object leaves scope, so the library no longer points at
    // sink_, which lives in this object; a copy would hand the library a context pointing at the
    // original, hence copying is deleted.
    ~LibraryProgress() { CalRunAwaySetup(nullptr); }
    LibraryProgress(const LibraryProgress &) = delete;
    LibraryProgress &operator=(const LibraryProgress &) = delete;

private:
    // Recovers the host's sink from the context the library passes back, which the constructor set
    // to this object.
    static const Mvp5ProgressSink &host(void *context) { return *static_cast<LibraryProgress *>(context)->host_; }
    static void progress(void *context, const Mvp5ProgressDraw *draw) {
        host(context).progress(host(context).context, draw);
    }
    static void status(void *context, const Mvp5StatusDraw *draw) { host(context).status(host(context).context, draw); }
    static void message(void *context, const char *title, const char *text) {
        host(context).message(host(context).context, title, text);
    }
    // Runs the host's event handling first, so a stop requested during it is seen by the check
    // right after and reaches the library in the same call.
    static void pump(void *context) {
        if (host(context).pump) host(context).pump(host(context).context);
        if (run_away_requested()) CalRunAwayCancel();
    }

    // Null when the host has no sink; the callbacks are installed only when it is not, so host()
    // never dereferences null.
    const Mvp5ProgressSink *host_;
    // The copy the library is given; as a member it lives as long as this object, which spans the
    // library call.
    Mvp5ProgressSink sink_{};
};

// A text parameter, read as the library's texts are read: into a
// zero-terminated buffer.
bool gettext(std::string &value) {
    // Sized one byte above the length passed to getpchar, leaving room for the terminating zero.
    char buffer[kMaxShortText + 1];
    if (!getpchar(buffer, kMaxShortText)) return false;
    // Copied up to the first zero byte, as the library reads its texts.
    value = buffer;
    return true;
}

}  // namespace

// Parameters are read in command order, and the first that fails to read ends the driver before
// the library is called.
void driver_torva_automatic(char) {
    std::string temp_dir, data, image, relation, delimiter, missing, distance, radius, output, slope, intercept;
    int32_t pixels = 0, stations = 0;
    uint8_t type = 0;
    if (!gettext(temp_dir) || !gettext(data) || !gettext(image) || !gettext(relation) || !getinteger(pixels) ||
        !gettext(delimiter) || !gettext(missing) || !gettext(distance) || !gettext(radius) || !getinteger(stations) ||
        !gettext(output) || !getbyte_checked(type) || !gettext(slope) || !gettext(intercept))
        return;
    // The delimiter word becomes the character the library is given: a comma for COMMA, a blank
    // for anything else.
    delimiter = delimiter_of(delimiter);
    // Set up just before the call, so progress and stop requests pass between host and library
    // only while the library works; it is undone when the driver returns.
    LibraryProgress progress;
    // The report is given the data file and the background image, the inputs that codes 2 and 4
    // speak of.
    report_torva_error(CalAll(temp_dir.c_str(),
                              kLanguage,
                              data.c_str(),
                              image.c_str(),
                              relation.c_str(),
                              pixels,
                              delimiter.c_str(),
                              missing.c_str(),
                              distance.c_str(),
                              radius.c_str(),
                              stations,
                              output.c_str(),
                              type,
                              slope.c_str(),
                              intercept.c_str()),
                       {.data = data, .image = image});
}

// Reads the temporary folder first, as the command gives it, but passes it to the library last,
// after the data file, image, output and missing qualifier.
void driver_torva_assisted(char) {
    std::string temp_dir, data, image, output, missing;
    if (!gettext(temp_dir) || !gettext(data) || !gettext(image) || !gettext(output) || !gettext(missing)) return;
    LibraryProgress progress;
    report_torva_error(
        CalAssisted(data.c_str(), kLanguage, image.c_str(), output.c_str(), missing.c_str(), temp_dir.c_str()),
        {.data = data, .image = image});
}

// Reads like the automatic driver up to the pixel count; the report is given only the data file
// and image, not the ratio file.
void driver_torva_ratio(char) {
    std::string data, ratio, image, relation, delimiter, missing, keep;
    int32_t pixels = 0;
    if (!gettext(data) || !gettext(ratio) || !gettext(image) || !gettext(relation) || !getinteger(pixels) ||
        !gettext(delimiter) || !gettext(missing) || !gettext(keep))
        return;
    delimiter = delimiter_of(delimiter);
    LibraryProgress progress;
    report_torva_error(CalRatio(0,
                                kLanguage,
                                data.c_str(),
                                ratio.c_str(),
                                image.c_str(),
                                relation.c_str(),
                                pixels,
                                delimiter.c_str(),
                                missing.c_str(),
                                keep.c_str()),
                       {.data = data, .image = image});
}

// The ratio file is handed to the report with the image, so code 11 can tell a ratio path that
// exists but is no regular file.
void driver_torva_grid(char) {
    std::string ratio, grid, image, distance, radius, missing;
    int32_t stations = 0;
    if (!gettext(ratio) || !gettext(grid) || !gettext(image) || !gettext(distance) || !gettext(radius) ||
        !getinteger(stations) || !gettext(missing))
        return;
    LibraryProgress progress;
    report_torva_error(CalGrid(0,
                               kLanguage,
                               ratio.c_str(),
                               grid.c_str(),
                               image.c_str(),
                               distance.c_str(),
                               radius.c_str(),
                               stations,
                               missing.c_str()),
                       {.image = image, .ratio = ratio});
}

// Reads the output type as a full integer, where the automatic driver reads it through
// getbyte_checked; the report gets the grid file for code 16.
void driver_torva_image(char) {
    std::string grid, output, image, relation, slope, intercept;
    int32_t type = 0;
    if (!gettext(grid) || !gettext(output) || !gettext(image) || !gettext(relation) || !getinteger(type) ||
        !gettext(slope) || !gettext(intercept))
        return;
    LibraryProgress progress;
    report_torva_error(CalImage(0,
                                kLanguage,
                                grid.c_str(),
                                output.c_str(),
                                image.c_str(),
                                relation.c_str(),
                                type,
                                slope.c_str(),
                                intercept.c_str()),
                       {.image = image, .grid = grid});
}

}  // namespace engine
