/*
 * Checks, reads and writes one image's header through three processing-library routines looked up
 * with MVP5. Each function reports the not-loaded message under the caller's routine when its
 * routine is missing. A return of 1 counts as success, and any other result reports the library's
 * own error. Paths go to the library as LibraryBytes.
 */
#include "projects/header_engine.h"

#include "core/error_reporter.h"
#include "core/mvp5_calls.h"
#include "core/text_fallback.h"

#include <cstring>

namespace {

constexpr qint16 kTextNotLoaded = 9162;  // "The processing library is not loaded."

// The last byte of the title stays free for the terminator written at that index.
constexpr std::size_t kTitleRoom = MVP5_TITLE_SIZE - 1;

void reportNotLoaded(const QString &routine) {
    ErrorMessage(GetTextOr(kTextNotLoaded, "The processing library is not loaded."), routine);
}

}  // namespace

bool CheckImageFile(const QString &path, const QString &routine) {
    const auto check = MVP5(ProcessImageCheck);
    if (check == nullptr) {
        reportNotLoaded(routine);
        return false;
    }
    if (check(LibraryBytes(path).constData()) == 1) return true;
    ReportProcessDllError();
    return false;
}

bool LoadImageHeader(const QString &path, ImageHeader &header, const QString &routine) {
    const auto load = MVP5(ProcessHeaderLoad);
    if (load == nullptr) {
        reportNotLoaded(routine);
        return false;
    }
    // The header is read into a local first, so the caller's `header` keeps its old contents
    // whenever the load fails.
    ImageHeader read{};
    std::memset(read.Title, 'x', kTitleRoom);
    read.Title[kTitleRoom] = '\0';
    if (load(&read, LibraryBytes(path).constData()) != 1) {
        ReportProcessDllError();
        return false;
    }
    header = read;
    return true;
}

bool SaveImageHeader(const QString &path, const ImageHeader &header, const QString &routine) {
    const auto save = MVP5(ProcessHeaderSave);
    if (save == nullptr) {
        reportNotLoaded(routine);
        return false;
    }
    if (save(&header, LibraryBytes(path).constData()) == 1) return true;
    ReportProcessDllError();
    return false;
}
