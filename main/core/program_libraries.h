// The three libraries that the main program calls, and the one way it binds
// their exports.
//
// - the display engine libmvd5.so (interfaces/mvd5.h; display/mvd5_calls.h),
// - the processing library libmvp5.so (interfaces/mvp5.h;
//   core/mvp5_calls.h),
// - the interpolation library libucal32.so (interfaces/ucal32.h;
//   projects/ucal32_calls.h).
//
// The display and processing libraries are loaded at start-up from the
// program's own directory by their full path, kept loaded while the program
// runs, and released at shutdown (or by "File Exit"). The processing library
// needs the interpolation library at load time, so that one is in the
// process already; the program takes its own handle on it, from its own
// directory, at its first call. Every call into a library goes to the copy
// loaded here.
//
// An export is bound by name with the type of the interface's own
// declaration: LIBRARY_EXPORT(library, fn) gives a LibraryExport of `fn`.
// One rule holds for an export that cannot be bound (the library is not
// loaded, or it lacks the name): calling it throws MissingExport, naming the
// library and the export, which the calling routine reports like any other
// run-time error under its own routine label. A caller that can go on
// without the export asks first (`if (!call)`) and says itself what the
// absence means; no call through a missing export is ever made.
//
// Texts cross every boundary through one codec: the program hands a library
// UTF-8 (command names, parameter texts, file names), and reads what a
// library writes as UTF-8 where that is valid and as Latin-1 otherwise, the
// rule of the system's text files.
//
// Release happens once per load: a library that is not loaded is left alone,
// and a release never takes away references that other code holds.
#pragma once

#include "core/seam.h"

#include <QByteArray>
#include <QFunctionPointer>
#include <QLibrary>
#include <QString>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

// Text ids of the load failures ("Unable to load libmvd5.so.  Error # " and
// the processing library's counterpart).
constexpr qint16 kTextDisplayLoadFailed = 8583;
constexpr qint16 kTextProcessLoadFailed = 8601;

inline constexpr const char *kDisplayLibraryFile = "libmvd5.so";
inline constexpr const char *kProcessLibraryFile = "libmvp5.so";
inline constexpr const char *kInterpolationLibraryFile = "libucal32.so";

// The bytes a library takes for a text of the program.
QByteArray LibraryBytes(const QString &text);

// A text a library wrote into a buffer of `size` bytes: up to its first NUL,
// or the whole buffer without one.
QString LibraryText(const char *text, std::size_t size);

// An export that could not be bound, met at its call.
class MissingExport : public std::runtime_error {
public:
    MissingExport(const QString &library, const char *name);
};

// Finds an export by name; nullptr when there is none.
using ExportFinder = std::function<QFunctionPointer(const char *name)>;

// One library used by the program.
class ProgramLibrary {
public:
    // When `loadOnFirstUse`, the first lookup loads the library from the
    // program's own directory.
    explicit ProgramLibrary(QString fileName, bool loadOnFirstUse = false);
    ProgramLibrary(const ProgramLibrary &) = delete;
    ProgramLibrary &operator=(const ProgramLibrary &) = delete;
    ~ProgramLibrary();

    const QString &fileName() const { return fileName_; }

    // Loads directory + "/" + fileName. True on success; on failure
    // `errorText` receives the loader's own explanation, or, for a library
    // that is not of the program's build (common/build_stamp.h), one line
    // naming the library and its folder. A library refused so stays mapped
    // but is never used.
    bool Load(const QString &directory, QString *errorText);

    // Releases the library when this object loaded it; otherwise nothing.
    void Release();

    bool IsLoaded() const { return loaded_; }

    // The exported function `symbol`, or nullptr (also when not loaded).
    // While stand-ins are in place, only they answer. The binder below is
    // how the program calls an export.
    QFunctionPointer Resolve(const char *symbol);

    // Tests: `standIns` answer every lookup in place of the library until
    // the guard ends.
    SeamGuard ReplaceExports(ExportFinder standIns);

private:
    QString fileName_;
    bool loadOnFirstUse_;
    QLibrary library_;
    bool loaded_ = false;
    std::vector<ExportFinder> standIns_;
};

// The export `name` of `library`, bound with the type `Function` (the
// interface's declaration of it). True when bound; calling it unbound
// throws MissingExport.
template <class Function>
class LibraryExport {
public:
    LibraryExport(ProgramLibrary &library, const char *name)
        : library_(&library), name_(name), function_(reinterpret_cast<Function *>(library.Resolve(name))) {}

    explicit operator bool() const { return function_ != nullptr; }
    friend bool operator==(const LibraryExport &bound, std::nullptr_t) { return bound.function_ == nullptr; }

    template <class... Args>
    decltype(auto) operator()(Args &&...args) const {
        if (function_ == nullptr) throw MissingExport(library_->fileName(), name_);
        return function_(std::forward<Args>(args)...);
    }

private:
    ProgramLibrary *library_;
    const char *name_;
    Function *function_;
};

#define LIBRARY_EXPORT(library, fn) (LibraryExport<decltype(::fn)>((library), #fn))

// The program's three libraries (one instance each for the whole program).
ProgramLibrary &DisplayLibrary();
ProgramLibrary &ProcessLibrary();
ProgramLibrary &InterpolationLibrary();

// The outcome of loading both libraries at start-up.
struct LibraryLoadResult {
    bool ok = false;
    QString message;  // the report to show when !ok
};

// Loads the display library, then the processing library, from `directory`.
// The processing library is not tried when the display library failed. A
// failure's message is text 8583 (display) or 8601 (processing) followed
// directly by the loader's error text. Texts come from GetText and may throw
// LanguageError.
LibraryLoadResult LoadProgramLibraries(const QString &directory, ProgramLibrary &display, ProgramLibrary &processing);
