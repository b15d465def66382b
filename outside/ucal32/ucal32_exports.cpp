// The C exports of libucal32.so (interfaces/ucal32.h). Each runs as a call
// of the library, with its own progress sink, stop request and error state
// (common/library_state.h); each call starts without a stop request and
// with its error state clear; no exception crosses the boundary: one that
// escapes a step becomes the step's code for an output that could not be
// written.
#include "ucal32.h"

#include <string>

#include "all_steps.h"
#include "assisted.h"
#include "common/library_state.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "grid_step.h"
#include "image_step.h"
#include "ratio_step.h"
#include "refused_output.h"

// C linkage keeps the names unmangled, and default visibility exports them even when the rest of
// the library is built with hidden symbols.
#define UCAL32_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A null pointer becomes an empty text. For a temporary folder, an empty text means the system's
// temporary folder.
std::string text_of(const char *text) { return text ? std::string(text) : std::string(); }

// Every export shares one state, made on first use as a function-local static.
engine::LibraryState &interpolation_state() {
    static engine::LibraryState state;
    return state;
}

template <typename Body>
int32_t guarded(int32_t on_exception, Body body) {
    // The call object wraps the whole export, including the clearing steps below.
    const engine::LibraryCall call(interpolation_state());
    // Cleared before the body, so an error or refusal from an earlier call is not taken for this
    // one's.
    engine::clear_dll_error();
    ucal32::clear_refusal();
    engine::run_away_called();
    int32_t code = on_exception;
    try {
        code = body();
    } catch (...) {
        // Any exception, of any type, leaves the step's failure code as the result.
        code = on_exception;
    }
    // The pending error is cleared again on the way out, but the refusal is kept so that
    // CalLastRefusal can still read it after the call.
    engine::clear_dll_error();
    return code;
}

}  // namespace

// The unnamed int32_t parameter is accepted and ignored.
UCAL32_EXPORT int32_t CalAll(const char *temp_dir, int32_t, const char *data_file, const char *background,
                             const char *relation, int32_t pixels, const char *delimiter, const char *missing,
                             const char *distance, const char *radius, int32_t stations, const char *output_image,
                             int32_t image_type, const char *slope, const char *intercept) {
    return guarded(UCAL32_CANNOT_CREATE_IMAGE, [&] {
        // Only the low byte of image_type is passed on: 0x102 becomes 2.
        return ucal32::run_all_steps({
            .temp_dir = text_of(temp_dir),
            .data_file = text_of(data_file),
            .background = text_of(background),
            .relation = text_of(relation),
            .pixels = pixels,
            .delimiter = text_of(delimiter),
            .missing = text_of(missing),
            .distance = text_of(distance),
            .radius = text_of(radius),
            .stations = stations,
            .output_image = text_of(output_image),
            .image_type = image_type & 0xFF,
            .slope = text_of(slope),
            .intercept = text_of(intercept),
        });
    });
}

UCAL32_EXPORT int32_t CalAssisted(const char *data_file, int32_t, const char *background, const char *output_image,
                                  const char *missing, const char *temp_dir) {
    return guarded(UCAL32_CANNOT_CREATE_IMAGE, [&] {
        return ucal32::run_assisted(
            text_of(data_file), text_of(background), text_of(output_image), text_of(missing), text_of(temp_dir));
    });
}

UCAL32_EXPORT int32_t CalRatio(int32_t, int32_t, const char *data_file, const char *ratio_file, const char *background,
                               const char *relation, int32_t pixels, const char *delimiter, const char *missing,
                               const char *keep_missing) {
    return guarded(UCAL32_CANNOT_CREATE_RATIO, [&] {
        return ucal32::run_ratio_step({
            .data_file = text_of(data_file),
            .ratio_file = text_of(ratio_file),
            .background = text_of(background),
            .relation = text_of(relation),
            .pixels = pixels,
            .delimiter = text_of(delimiter),
            .missing = text_of(missing),
            .keep_missing = text_of(keep_missing),
        });
    });
}

UCAL32_EXPORT int32_t CalGrid(int32_t, int32_t, const char *ratio_file, const char *grid_file, const char *background,
                              const char *distance, const char *radius, int32_t stations, const char *missing) {
    return guarded(UCAL32_CANNOT_CREATE_GRID, [&] {
        return ucal32::run_grid_step({
            .ratio_file = text_of(ratio_file),
            .grid_file = text_of(grid_file),
            .background = text_of(background),
            .distance = text_of(distance),
            .radius = text_of(radius),
            .stations = stations,
            .missing = text_of(missing),
        });
    });
}

UCAL32_EXPORT int32_t CalImage(int32_t, int32_t, const char *grid_file, const char *output_image,
                               const char *background, const char *relation, int32_t image_type, const char *slope,
                               const char *intercept) {
    return guarded(UCAL32_CANNOT_CREATE_IMAGE, [&] {
        return ucal32::run_image_step({
            .grid_file = text_of(grid_file),
            .output_image = text_of(output_image),
            .background = text_of(background),
            .relation = text_of(relation),
            .image_type = image_type,
            .slope = text_of(slope),
            .intercept = text_of(intercept),
        });
    });
}

// The export returns void, so an exception from the setup has no code to become and is dropped.
UCAL32_EXPORT void CalRunAwaySetup(const Mvp5ProgressSink *sink) {
    const engine::LibraryCall call(interpolation_state());
    try {
        engine::run_away_setup(sink);
    } catch (...) {}
}

// Does not open a library call, so it reads the refusal that the last call left. The words are cut
// to at most size - 1 bytes, copied, and ended with a NUL. A 40-byte refusal with size 16 gives 15
// bytes and a NUL, and the call returns 40.
UCAL32_EXPORT int32_t CalLastRefusal(char *text, int32_t size) {
    const std::string &words = ucal32::last_refusal();
    if (text != nullptr && size > 0) {
        const std::string kept = engine::cut(words, static_cast<std::size_t>(size) - 1);
        kept.copy(text, kept.size());
        text[kept.size()] = '\0';
    }
    // The full length is returned, not the number copied, so a caller can call again with a buffer
    // of that length plus one.
    return static_cast<int32_t>(words.size());
}

UCAL32_EXPORT void CalRunAwayCancel(void) {
    const engine::LibraryCall call(interpolation_state());
    engine::run_away_cancel();
}
