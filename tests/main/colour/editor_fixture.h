// What the tests of the editors without their windows share: a folder of
// their own, the reports recorded instead of shown, and the person's answers
// to the save-name chooser (whose request is kept), to the yes/no questions
// and to the closing question (Escape too), scripted by the test.
#pragma once

#include "commands/close_question.h"
#include "commands/command_seams.h"
#include "core/file_dialog.h"
#include "core/seam.h"
#include "report_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace colour {

// The file's bytes, "<missing>" when it cannot be read.
inline QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The files of `folder` that a file dialog's filter ("Color table (*.clr
// *.CLR)") shows.
inline QStringList filesShown(const QString &folder, const QString &filter) {
    const qsizetype open = filter.lastIndexOf(u'(');
    const QStringList patterns = filter.mid(open + 1).chopped(1).split(u' ', Qt::SkipEmptyParts);
    return QDir(folder).entryList(patterns, QDir::Files | QDir::CaseSensitive, QDir::Name);
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        reports().clear();
        seams.replace(fileChooser, [this](const FileDialogRequest &request) -> std::optional<QString> {
            ++nameAsked;
            saveRequest = request;
            EXPECT_EQ(request.action, kFileDialogSave);
            if (saveTitle) {
                EXPECT_EQ(request.title, *saveTitle);
            }
            return chosenName;
        });
        seams.replace(veldra::commands::yesNoAsker, [this](const QString &text, const QString &title) {
            questions << title + u'|' + text;
            return answerYes;
        });
        // The closing question: Yes or No as answerYes says, or Escape.
        seams.replace(veldra::commands::closeAsker, [this](const QString &text, const QString &title) {
            questions << title + u'|' + text;
            if (escapeAtClose) return veldra::commands::CloseAnswer::StayOpen;
            return answerYes ? veldra::commands::CloseAnswer::Yes : veldra::commands::CloseAnswer::No;
        });
    }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    // Every report, as "routine:message" or the message alone.
    QStringList shown() const {
        QStringList texts;
        for (const Report &r : reports()) texts << (r.hasRoutine ? r.routine + u':' + r.message : r.message);
        return texts;
    }

    QTemporaryDir dir;
    SeamScope seams;
    std::optional<QString> chosenName;  // the name chosen to save under; none: the chooser is cancelled
    std::optional<QString> saveTitle;   // the title every save chooser must have; none: not checked
    int nameAsked = 0;
    std::optional<FileDialogRequest> saveRequest;  // what the last save chooser was asked
    bool answerYes = true;
    bool escapeAtClose = false;  // Escape is pressed at the closing question
    QStringList questions;       // "title|text" of every yes/no question
};

}  // namespace colour
