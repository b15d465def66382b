#include "core/program_libraries.h"

#include "core/language.h"

#include <QDir>

#include <utility>

ProgramLibrary::ProgramLibrary(QString fileName) : fileName_(std::move(fileName)) {}

ProgramLibrary::~ProgramLibrary() {
    // A library still loaded when the program object goes away stays loaded
    // until the process ends; unloading it here could pull code from under
    // static destructors of the library itself.
}

bool ProgramLibrary::Load(const QString &directory, QString *errorText) {
    if (loaded_) return true;
    library_.setFileName(QDir(directory).filePath(fileName_));
    if (!library_.load()) {
        if (errorText != nullptr) *errorText = library_.errorString();
        return false;
    }
    loaded_ = true;
    return true;
}

void ProgramLibrary::Release() {
    if (!loaded_) return;
    library_.unload();
    loaded_ = false;
}

QFunctionPointer ProgramLibrary::Resolve(const char *symbol) {
    if (!loaded_) return nullptr;
    return library_.resolve(symbol);
}

ProgramLibrary &DisplayLibrary() {
    static ProgramLibrary library{QString::fromLatin1(kDisplayLibraryFile)};
    return library;
}

ProgramLibrary &ProcessLibrary() {
    static ProgramLibrary library{QString::fromLatin1(kProcessLibraryFile)};
    return library;
}

LibraryLoadResult LoadProgramLibraries(const QString &directory, ProgramLibrary &display, ProgramLibrary &processing) {
    LibraryLoadResult result;
    QString error;
    if (!display.Load(directory, &error)) {
        result.message = GetText(kTextDisplayLoadFailed) + error;
        return result;
    }
    if (!processing.Load(directory, &error)) {
        result.message = GetText(kTextProcessLoadFailed) + error;
        return result;
    }
    result.ok = true;
    return result;
}
