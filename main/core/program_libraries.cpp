#include "core/program_libraries.h"

#include "core/language.h"
#include "core/text_file.h"

#include "common/build_stamp.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>

#include <utility>

QByteArray LibraryBytes(const QString &text) { return text.toUtf8(); }

QString LibraryText(const char *text, std::size_t size) { return decodeTextBuffer(text, size); }

MissingExport::MissingExport(const QString &library, const char *name)
    : std::runtime_error("The library " + library.toStdString() + " gives no " + name) {}

ProgramLibrary::ProgramLibrary(QString fileName, bool loadOnFirstUse)
    : fileName_(std::move(fileName)), loadOnFirstUse_(loadOnFirstUse) {}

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
    // A library of another build or without a stamp (or one that brought
    // such a library with it) is refused before any of its exports is
    // called. It stays mapped, unused: unloading it would run its code
    // again (its static destructors), which is of another build.
    const std::string fault = build_stamp::buildFault(program_invocation_short_name);
    if (!fault.empty()) {
        if (errorText != nullptr) *errorText = QString::fromStdString(fault);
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
    if (!standIns_.empty()) return standIns_.back() ? standIns_.back()(symbol) : nullptr;
    if (!loaded_ && loadOnFirstUse_) Load(QCoreApplication::applicationDirPath(), nullptr);
    if (!loaded_) return nullptr;
    return library_.resolve(symbol);
}

SeamGuard ProgramLibrary::ReplaceExports(ExportFinder standIns) {
    standIns_.push_back(std::move(standIns));
    const std::size_t depth = standIns_.size();
    return SeamGuard([this, depth] { standIns_.resize(depth - 1); });
}

ProgramLibrary &DisplayLibrary() {
    static ProgramLibrary library{QString::fromLatin1(kDisplayLibraryFile)};
    return library;
}

ProgramLibrary &ProcessLibrary() {
    static ProgramLibrary library{QString::fromLatin1(kProcessLibraryFile)};
    return library;
}

ProgramLibrary &InterpolationLibrary() {
    static ProgramLibrary library{QString::fromLatin1(kInterpolationLibraryFile), /*loadOnFirstUse=*/true};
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
