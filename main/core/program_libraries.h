// The two libraries that the main program calls: the display engine
// libmvd5.so and the processing library libmvp5.so.
//
// Both are loaded at start-up from the program's own directory by their full
// path, kept loaded while the program runs, and released at shutdown (or by
// "File Exit"). Every call into a library goes to the copy loaded here: one
// unit per library binds its exports by name through Resolve
// (core/mvp5_calls.h, display/mvd5_calls.h).
//
// Release happens once per load: a library that is not loaded is left alone,
// and a release never takes away references that other code holds.
#pragma once

#include <QLibrary>
#include <QString>

// Text ids of the load failures ("Unable to load libmvd5.so.  Error # " and
// the processing library's counterpart).
constexpr qint16 kTextDisplayLoadFailed = 8583;
constexpr qint16 kTextProcessLoadFailed = 8601;

inline constexpr const char *kDisplayLibraryFile = "libmvd5.so";
inline constexpr const char *kProcessLibraryFile = "libmvp5.so";

// One library kept loaded by the program.
class ProgramLibrary {
public:
    explicit ProgramLibrary(QString fileName);
    ProgramLibrary(const ProgramLibrary &) = delete;
    ProgramLibrary &operator=(const ProgramLibrary &) = delete;
    ~ProgramLibrary();

    const QString &fileName() const { return fileName_; }

    // Loads directory + "/" + fileName. True on success; on failure
    // `errorText` receives the loader's own explanation.
    bool Load(const QString &directory, QString *errorText);

    // Releases the library when this object loaded it; otherwise nothing.
    void Release();

    bool IsLoaded() const { return loaded_; }

    // The exported function `symbol`, or nullptr (also when not loaded).
    QFunctionPointer Resolve(const char *symbol);

private:
    QString fileName_;
    QLibrary library_;
    bool loaded_ = false;
};

// The program's two libraries (one instance each for the whole program).
ProgramLibrary &DisplayLibrary();
ProgramLibrary &ProcessLibrary();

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
