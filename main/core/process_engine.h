// The calls of the processing library libmvp5.so that the processing run
// window and the start-up's stored thresholds make, as function objects so
// that tests put stand-ins in their place. The program's own are bound by
// the one binder (core/mvp5_calls.h) to the library loaded at start-up.
#pragma once

#include "mvp5.h"

#include <QString>

#include <functional>

struct ProcessEngine {
    std::function<int32_t(const Mvp5ProgressSink *sink)> RunAwaySetup;
    std::function<int32_t(const char *name, const char *parameters)> Function;
    std::function<int32_t()> RunAwayCancel;
    std::function<void(char *message, size_t messageSize, char *routine, size_t routineSize)> GetDllError;
};

// The four calls bound to the processing library that the program loaded
// (ProcessLibrary()). A call whose export is missing throws MissingExport.
ProcessEngine LoadedProcessEngine();

// Module Process: fetches the engine's pending error (message and routine
// label, each cut at its first NUL) and reports it through ErrorMessage with
// the routine label and no number. The engine's error is cleared. When the
// error cannot be fetched (a missing export), that is reported instead.
void ReportProcessDllError(const ProcessEngine &engine);
