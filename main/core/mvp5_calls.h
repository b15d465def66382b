// Calls into the processing library libmvp5.so.
//
// The program reaches the engine only through the exports declared in
// interfaces/mvp5.h, bound by the program's one binder
// (core/program_libraries.h) in the copy of the library that the program
// loaded at start-up (ProcessLibrary()): MVP5(fn) gives the export `fn`
// with the type of the interface's own declaration. Calling it when the
// library is not loaded or lacks it throws MissingExport; a caller that can
// do without it asks first. Texts cross with LibraryBytes and LibraryText.
#pragma once

#include "core/program_libraries.h"
#include "mvp5.h"

#include <QString>

#define MVP5(fn) LIBRARY_EXPORT(ProcessLibrary(), fn)

// The engine's pending error, handed out and cleared (ProcessGetDllError).
// Both texts are empty when the library is not loaded.
struct Mvp5Error {
    QString message;
    QString routine;
};
Mvp5Error Mvp5PendingError();

// Module Process: fetches the engine's pending error (message and routine
// label, each cut at its first NUL) and reports it through ErrorMessage with
// the routine label and no number. The engine's error is cleared. When the
// error cannot be fetched (a missing export), that is reported instead.
void ReportProcessDllError();

// The title of a loaded header, up to its terminator.
QString HeaderTitle(const ImageHeader &header);

// Puts `title` into the header's title room: at most 80 bytes of UTF-8, cut
// before a character that does not fit whole.
void SetHeaderTitle(ImageHeader &header, const QString &title);
