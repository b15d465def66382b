#include "projects/process_engine.h"

#include "core/error_reporter.h"
#include "core/program_libraries.h"

#include <array>

namespace {

template <typename F>
F *bound(const char *symbol) {
    return reinterpret_cast<F *>(ProcessLibrary().Resolve(symbol));
}

// Text of a buffer the engine filled: up to its first NUL.
QString untilNul(const char *buffer, size_t size) {
    size_t n = 0;
    while (n < size && buffer[n] != '\0') ++n;
    return QString::fromLocal8Bit(buffer, qsizetype(n));
}

}  // namespace

ProcessEngine LoadedProcessEngine() {
    ProcessEngine engine;
    engine.RunAwaySetup = [](const Mvp5ProgressSink *sink) -> int32_t {
        auto *call = bound<decltype(::ProcessRunAwaySetup)>("ProcessRunAwaySetup");
        return call ? call(sink) : 0;
    };
    engine.Function = [](const char *name, const char *parameters) -> int32_t {
        auto *call = bound<decltype(::ProcessFunction)>("ProcessFunction");
        return call ? call(name, parameters) : 0;
    };
    engine.RunAwayCancel = []() -> int32_t {
        auto *call = bound<decltype(::ProcessRunAwayCancel)>("ProcessRunAwayCancel");
        return call ? call() : 0;
    };
    engine.GetDllError = [](char *message, size_t messageSize, char *routine, size_t routineSize) {
        auto *call = bound<decltype(::ProcessGetDllError)>("ProcessGetDllError");
        if (call) {
            call(message, messageSize, routine, routineSize);
            return;
        }
        if (messageSize > 0) message[0] = '\0';
        if (routineSize > 0) routine[0] = '\0';
    };
    return engine;
}

void ReportProcessDllError(const ProcessEngine &engine) {
    std::array<char, MVP5_TEXT_SIZE> message;
    std::array<char, MVP5_TEXT_SIZE> routine;
    message.fill(' ');
    routine.fill(' ');
    message.back() = '\0';
    routine.back() = '\0';
    if (engine.GetDllError) engine.GetDllError(message.data(), message.size(), routine.data(), routine.size());
    ErrorMessage(untilNul(message.data(), message.size()), untilNul(routine.data(), routine.size()));
}
