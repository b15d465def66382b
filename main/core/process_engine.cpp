/*
 * Binds the processing library's four calls into a ProcessEngine and reports the library's pending
 * error. Each lambda evaluates its MVP5 binding only when it is called, so a missing export throws
 * MissingExport at that call. ReportProcessDllError fetches the message and routine label into
 * fixed buffers and hands them to ErrorMessage.
 */
#include "core/process_engine.h"

#include "core/error_reporter.h"
#include "core/mvp5_calls.h"

#include <array>

ProcessEngine LoadedProcessEngine() {
    ProcessEngine engine;
    engine.RunAwaySetup = [](const Mvp5ProgressSink *sink) { return MVP5(ProcessRunAwaySetup)(sink); };
    engine.Function = [](const char *name, const char *parameters) { return MVP5(ProcessFunction)(name, parameters); };
    engine.RunAwayCancel = [] { return MVP5(ProcessRunAwayCancel)(); };
    engine.GetDllError = [](char *message, size_t messageSize, char *routine, size_t routineSize) {
        MVP5(ProcessGetDllError)(message, messageSize, routine, routineSize);
    };
    return engine;
}

void ReportProcessDllError(const ProcessEngine &engine) {
    std::array<char, MVP5_TEXT_SIZE> message;
    std::array<char, MVP5_TEXT_SIZE> routine;
    // Blanks ending in a NUL mean that, if the library writes nothing, LibraryText still finds a
    // terminator and yields spaces.
    message.fill(' ');
    routine.fill(' ');
    message.back() = '\0';
    routine.back() = '\0';
    try {
        // An engine without GetDllError reports the blank buffers.
        if (engine.GetDllError) engine.GetDllError(message.data(), message.size(), routine.data(), routine.size());
    } catch (const MissingExport &e) {
        // The library cannot hand out its error: say so instead.
        ErrorMessage(QString::fromUtf8(e.what()), QString());
        return;
    }
    ErrorMessage(LibraryText(message.data(), message.size()), LibraryText(routine.data(), routine.size()));
}
