// Helpers of the main-window tests: a recorder of the boxes that the error
// reporter shows, a fresh settings store, and a directory that holds the
// program's two libraries.
#pragma once

#include "core/error_reporter.h"
#include "core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTemporaryDir>

struct ShownBox {
    QString title;
    QString text;
};

// Records every box while it lives, then puts the former sink back.
class BoxRecorder {
public:
    BoxRecorder()
        : guard_(messageSink.replace({[this](const QString &title, const QString &text, MessageIcon) {
                                          boxes.append({title, text});
                                      },
                                      [] {}})) {}
    ~BoxRecorder() = default;
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

    QList<ShownBox> boxes;

private:
    SeamGuard guard_;
};

inline void ClearSettingsStore() {
    const auto store = OpenSettingsStore();
    store->clear();
}

// A directory with the processing library, and the display engine when
// `withDisplay`, as beside the program.
class LibraryDirectory {
public:
    explicit LibraryDirectory(bool withDisplay = true, bool withProcessing = true) {
        // The processing library finds the interpolation library beside
        // itself (its run path is its own folder and nothing else).
        if (withProcessing) {
            QFile::link(QStringLiteral(MVP5_PATH), dir_.filePath(QStringLiteral("libmvp5.so")));
            QFile::link(QFileInfo(QStringLiteral(MVP5_PATH)).dir().filePath(QStringLiteral("libucal32.so")),
                        dir_.filePath(QStringLiteral("libucal32.so")));
        }
        if (withDisplay) QFile::link(displayLibrary(), dir_.filePath(QStringLiteral("libmvd5.so")));
    }
    QString path() const { return dir_.path(); }

private:
    static QString displayLibrary() { return QStringLiteral(MVD5_PATH); }
    QTemporaryDir dir_;
};
