// Stand-ins for some exports of one of the program's libraries while the
// others keep answering from the library the program loaded: a test watches
// or steers a few calls and the rest run for real. The other exports are
// looked up through the program's own handle on the library (the same file
// name in `directory`), so nothing is loaded a second time and the library
// goes when the program releases it; while it is not loaded they are
// missing, as without stand-ins. The stand-ins are plain functions (an
// export has no room for a closure): they reach the test's state through
// statics of their own.
#pragma once

#include "core/program_libraries.h"
#include "core/seam.h"

#include <QDir>
#include <QFunctionPointer>
#include <QLibrary>
#include <QString>

#include <map>
#include <string>
#include <utility>

class ExportStandIns {
public:
    // `directory`: where the program loads `library` from.
    ExportStandIns(ProgramLibrary &library, const QString &directory, std::map<std::string, QFunctionPointer> standIns)
        : library_(library),
          file_(QDir(directory).filePath(library.fileName())),
          standIns_(std::move(standIns)),
          guard_(library.ReplaceExports([this](const char *name) -> QFunctionPointer {
              if (const auto it = standIns_.find(name); it != standIns_.end()) return it->second;
              return Real(name);
          })) {}
    ExportStandIns(const ExportStandIns &) = delete;
    ExportStandIns &operator=(const ExportStandIns &) = delete;

    // The export `name` of the library the program loaded, for a stand-in
    // that calls on to it; null while it is not loaded.
    QFunctionPointer Real(const char *name) { return library_.IsLoaded() ? file_.resolve(name) : nullptr; }

private:
    ProgramLibrary &library_;
    QLibrary file_;
    std::map<std::string, QFunctionPointer> standIns_;
    SeamGuard guard_;
};

// The stand-in of an export, as the lookup hands it out.
template <class Function>
QFunctionPointer StandIn(Function *function) {
    return reinterpret_cast<QFunctionPointer>(function);
}
