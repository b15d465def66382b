/*
 * Turns a result code of the interpolation library into the text the engine reports, and hands
 * that text to a replaceable handler. report_torva_error first checks whether the code says an
 * input is missing while that input exists as something other than a regular file, and reports
 * that case instead. Otherwise it reports the code's text with the library's last refusal attached
 * by with_reason. The handler is a function-local static that starts as set_pending and is swapped
 * by set_torva_error_handler.
 */
#include "toplevel/torva_report.h"

#include "common/pending_error.h"
#include "common/shown_name.h"
#include "common/system_reason.h"
#include "file_safety/file_hold.h"
#include "ucal32.h"

#include <sys/stat.h>

namespace engine {
namespace {

// Texts of codes 1 to 24, in code order.
constexpr const char *kTorvaErrors[] = {
    "Process has been aborted",
    "Input data file does not exist",
    "Cannot create ratio file",
    "Background image does not exist",
    "Illegal relation between data and image",
    "Illegal number of pixels to extract",
    "Illegal delimiter for data file",
    "Illegal \"Missing in Output\" qualifier",
    "Image does not have ORB format",
    "Line encountered without specified delimiter",
    "Ratio file does not exist",
    "Cannot create grid file",
    "Illegal distance between gridlines",
    "Illegal radius",
    "Could not write header of grid file",
    "Input grid file does not exist",
    "Cannot create output image file",
    "Illegal image type for output image",
    "Illegal Slope",
    "Illegal Intercept",
    "Illegal grid file format",
    "Input data file is empty",
    "Ratio file should have comma as delimiter",
    "Grid file dimensions too large",
};
// Gives 24, the range torva_error_text indexes; the table must stay in code order for
// kTorvaErrors[code - 1] to find the right text.
constexpr int32_t kTorvaErrorCount = sizeof kTorvaErrors / sizeof kTorvaErrors[0];

// The codes that say an input does not exist: the input, and the words
// that name it.
struct MissingInput {
    int32_t code;
    // A pointer to member, so each row can name which field of TorvaInputs holds the input its
    // code is about.
    std::string TorvaInputs::*file;
    const char *subject;
};
constexpr MissingInput kMissingInputs[] = {
    {2, &TorvaInputs::data, "Input data file"},
    {4, &TorvaInputs::image, "Background image"},
    {11, &TorvaInputs::ratio, "Ratio file"},
    {16, &TorvaInputs::grid, "Input grid file"},
};

bool there_but_not_regular(const std::string &name) {
    struct stat st {};
    // An empty name never counts, and a name stat cannot reach gives false too, so only an
    // existing non-regular entry such as a pipe, device or folder takes the special text.
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

void set_pending(const char *text) { set_dll_error(text, "torva.report_torva_error"); }

TorvaErrorHandler &handler() {
    // Created on first use, so a handler exists before any report whatever the order of static
    // initialisation.
    static TorvaErrorHandler h = set_pending;
    return h;
}

}  // namespace

const char *torva_error_text(int32_t code) {
    if (code >= 1 && code <= kTorvaErrorCount) return kTorvaErrors[code - 1];
    // The library waited for an output that another command holds for as
    // long as its host allowed.
    if (code == UCAL32_IN_USE) {
        // Built once and kept static, so the returned pointer stays valid after the function
        // returns.
        static const std::string in_use = "Output file is " + std::string(kInUseReason);
        return in_use.c_str();
    }
    return "Unknown error";
}

void report_torva_error(int32_t code, const TorvaInputs &inputs) {
    if (code == 0) return;
    for (const MissingInput &missing : kMissingInputs) {
        const std::string &name = inputs.*missing.file;
        // For code 2 with a data name that is a folder, the text is "Input data file <name>: it is
        // not a regular file", and the library's refusal is not added.
        if (missing.code == code && there_but_not_regular(name)) {
            const std::string text =
                std::string(missing.subject) + " " + shown_name(name) + ": it is not a regular file";
            handler()(text.c_str());
            return;
        }
    }
    handler()(with_reason(torva_error_text(code), last_torva_refusal()).c_str());
}

std::string last_torva_refusal() {
    char words[kMaxShortText + 1];
    CalLastRefusal(words, sizeof words);
    return words;
}

// A null handler restores the default, so handler() never holds null when it is called.
void set_torva_error_handler(TorvaErrorHandler h) { handler() = h ? h : set_pending; }

}  // namespace engine
