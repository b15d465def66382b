/*
 * Binds the process engine's four entry points to the processing library's calls, and reports the
 * library's last error through ErrorMessage. Each binding looks its call up through MVP5 when it
 * runs; a call that cannot be found makes the binding return 0, and makes the error query hand
 * back empty texts.
 */
#include "projects/process_engine.h"

#include "core/error_reporter.h"
#include "core/mvp5_calls.h"

#include <array>

ProcessEngine LoadedProcessEngine() {
    ProcessEngine engine;
    engine.RunAwaySetup = [](const Mvp5ProgressSink *sink) -> int32_t {
        const auto call = MVP5(ProcessRunAwaySetup);
        return call ? call(sink) : 0;
    };
    engine.Function = [](const char *name, const char *parameters) -> int32_t {
        const auto call = MVP5(ProcessFunction);
        return call ? call(name, parameters) : 0;
    };
    engine.RunAwayCancel = []() -> int32_t {
        const auto call = MVP5(ProcessRunAwayCancel);
        return call ? call() : 0;
    };
    engine.GetDllError = [](char *message, size_t messageSize, char *routine, size_t routineSize) {
        if (const auto call = MVP5(ProcessGetDllError)) {
            call(message, messageSize, routine, routineSize);
            return;
        }
        // Empty texts keep the caller's buffers terminated when the library lacks the call.
        if (messageSize > 0) message[0] = '\0';
        if (routineSize > 0) routine[0] = '\0';
    };
    return engine;
}

void ReportProcessDllError(const ProcessEngine &engine) {
    std::array<char, MVP5_TEXT_SIZE> message;
    std::array<char, MVP5_TEXT_SIZE> routine;
    // Blank-filled and ended by a NUL, so a buffer the engine leaves unwritten still holds a
    // terminated text of its full size.
    message.fill(' ');
    routine.fill(' ');
    message.back() = '\0';
    routine.back() = '\0';
    if (engine.GetDllError) engine.GetDllError(message.data(), message.size(), routine.data(), routine.size());
    ErrorMessage(Mvp5Text(message.data(), message.size()), Mvp5Text(routine.data(), routine.size()));
}
