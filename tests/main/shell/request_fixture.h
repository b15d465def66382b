// The program as a request mode test drives it: the main window with its
// real dispatcher and libraries, polling a temporary input folder and
// answering into a temporary output folder, offscreen and without a person.
#pragma once

#include "batch/request_mode.h"
#include "core/batch_state.h"
#include "core/preferences.h"
#include "message_recorder.h"
#include "program_wiring.h"
#include "shell/form_main.h"
#include "shell/program_links.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// Closes every modal dialog that opens while it lives and keeps its title,
// so that a dialog waiting for a person fails the test instead of hanging it.
class DialogWatch {
public:
    DialogWatch() {
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown.append(modal->windowTitle().isEmpty() ? modal->metaObject()->className() : modal->windowTitle());
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        timer_.start();
    }
    QStringList shown;

private:
    QTimer timer_;
};

class RequestFixture : public ::testing::Test {
protected:
    QTemporaryDir in;
    QTemporaryDir out;
    MessageRecorder messages;
    ProgramLinks links;
    std::unique_ptr<FormMain> form;
    // The recorder in front of the program's message box.
    SeamScope kept;

    void SetUp() override {
        ASSERT_TRUE(in.isValid() && out.isValid());
        InitPreferences(Preferences);
        Preferences.ComPolling = "Y";
        Preferences.ComInput = in.path();
        Preferences.ComOutput = out.path();
        SavePreferences();
    }

    void TearDown() override {
        form.reset();
        InitPreferences(Preferences);
        SavePreferences();
        BatchMode = kBatchIdle;
    }

    void start() {
        kept.replace(splashBox, [](FormMain &) {});
        form = std::make_unique<FormMain>(QDir(QStringLiteral(PROGRAM_DIRECTORY)).filePath(QStringLiteral("veldra51")),
                                          QStringLiteral(PROGRAM_DIRECTORY),
                                          QString());
        ConnectKeepingTestSinks(links, *form, kept);
        ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
        // The libraries stay loaded for the other tests of this program.
        form->show();
    }

    RequestMode &mode() { return *form->findChild<RequestMode *>(); }

    // One tick of the poll.
    void tick() { mode().TimerCom_Timer(); }

    static void write(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void request(const QString &name, const QByteArray &lines) { write(in.filePath(name), lines); }
    QByteArray answer(const QString &base) const {
        QFile file(out.filePath(base + ".ans"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    bool inInput(const QString &name) const { return QFileInfo::exists(in.filePath(name)); }
    bool inOutput(const QString &name) const { return QFileInfo::exists(out.filePath(name)); }
};
