// The C exports of libmvp5.so. Each runs its work inside an exception guard:
// an exception becomes the pending error under the export's own name.
#include "mvp5.h"

#include <cstring>
#include <string_view>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/text_encoding.h"
#include "exports/export_guard.h"
#include "toplevel/interpreter.h"

#define MVP5_EXPORT extern "C" __attribute__((visibility("default")))

namespace engine {

LibraryState &processing_state() {
    static LibraryState state;
    return state;
}

}  // namespace engine

namespace {

using engine::guarded;

void copy_out(char *buffer, size_t size, const std::string &text) {
    if (!buffer || size == 0) return;
    size_t n = std::min(size - 1, text.size());
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Runs the command with its parameter text read as UTF-8 where valid, else
// as Latin-1 (`latin1`: how a file name is then found, readers.h). A
// failure that escapes the command is the pending error of
// "ProcessFunction", whichever export ran it.
int32_t run_command(const char *name, const char *parameters, engine::ParamBytes latin1) {
    const std::string_view bytes = parameters ? parameters : "";
    return engine::guarded_command("ProcessFunction", [&] {
        engine::interpretfunction(name ? name : "",
                                  engine::text_to_utf8(bytes),
                                  engine::NameTrim::Controls,
                                  engine::is_utf8(bytes) ? engine::ParamBytes::kAsRead : latin1);
    });
}

}  // namespace

// A caller's single-byte names are the names it will look for: a new output
// is made under its bytes.
MVP5_EXPORT int32_t ProcessFunction(const char *name, const char *parameters) {
    return run_command(name, parameters, engine::ParamBytes::kCallersLatin1);
}

// A Latin-1 line of a batch file is read as mvp5dos reads a line of its
// command file.
MVP5_EXPORT int32_t ProcessBatchLine(const char *name, const char *parameters) {
    return run_command(name, parameters, engine::ParamBytes::kLatin1);
}

MVP5_EXPORT int32_t ProcessRunAwaySetup(const Mvp5ProgressSink *sink) {
    return guarded("ProcessRunAwaySetup", [&] { engine::run_away_setup(sink); });
}

MVP5_EXPORT int32_t ProcessRunAwayCancel(void) {
    return guarded("ProcessRunAwayCancel", [] { engine::run_away_cancel(); });
}

MVP5_EXPORT int32_t ProcessRunAwayCalled(void) {
    const engine::LibraryCall call(engine::processing_state());
    int32_t result = 0;
    try {
        result = engine::run_away_called() ? -1 : 0;
    } catch (...) {
        engine::error_from_exception("ProcessRunAwayCalled");
        return 1;
    }
    return result;
}

MVP5_EXPORT void ProcessGetDllError(char *message, size_t message_size, char *routine, size_t routine_size) {
    const engine::LibraryCall call(engine::processing_state());
    copy_out(message, message_size, engine::dll_error_message());
    copy_out(routine, routine_size, engine::dll_error_routine());
    engine::clear_dll_error();
}

MVP5_EXPORT int16_t ExtractRGB(int32_t colour, int16_t *red, int16_t *green, int16_t *blue) {
    const engine::LibraryCall call(engine::processing_state());
    if (red) *red = static_cast<int16_t>(colour & 255);
    if (green) *green = static_cast<int16_t>((colour >> 8) & 255);
    if (blue) *blue = static_cast<int16_t>((colour >> 16) & 255);
    engine::set_dll_status(1);
    return 1;
}
