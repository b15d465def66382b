// The program as it is in use, for the tests that open every window it has:
// the main window wired as main() wires it, with the real libraries of the
// build (PROGRAM_DIRECTORY), no splash box and no program started beside
// it, an image and its colour table in a folder of the test's own (current
// while the program runs), a project and a batch file that open them; and
// every command of the program's table run as its menu item runs it, then
// the commands that show a window only once given their parameters (the
// header editor, the processing window, a project whose item asks its
// variable), each with an image window active.
#pragma once

#include "commands/close_question.h"
#include "commands/command_record.h"
#include "commands/current_command.h"
#include "commands/form_opts.h"
#include "commands/project_state.h"
#include "core/batch_state.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "display/form_sub.h"
#include "named_command.h"
#include "orb_image.h"
#include "program_wiring.h"
#include "shell/form_main.h"
#include "shell/program_links.h"
#include "shell/side_programs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class EveryCommand {
public:
    // Starts the program in `language` (its preference's value): `sinks`
    // puts the test's message sink and file chooser in place before the
    // start-up. A window's close asks nothing (what it would save is the
    // test's).
    void start(const QString &language, const std::function<void(SeamScope &)> &sinks) {
        ASSERT_TRUE(dir.isValid());
        savedDirectory_ = QDir::currentPath();
        QDir::setCurrent(dir.path());
        BatchMode = kBatchIdle;
        CurrentFunction.clear();
        CurrentParameters.clear();
        InitPreferences(Preferences);
        Preferences.LangName = language;
        SavePreferences();
        kept.replace(splashBox, [](FormMain &) {});
        form = std::make_unique<FormMain>(QDir(QStringLiteral(PROGRAM_DIRECTORY)).filePath(QStringLiteral("veldra51")),
                                          QStringLiteral(PROGRAM_DIRECTORY),
                                          QString());
        ConnectKeepingTestSinks(links_, *form, kept);
        sinks(kept);
        kept.replace(programStarter, [](const QString &, const QStringList &, QString *) { return true; });
        kept.replace(helpViewer, [](const QString &) { return true; });
        kept.replace(veldra::commands::closeAsker,
                     [](const QString &, const QString &) { return veldra::commands::CloseAnswer::No; });
        ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
        form->resize(1000, 800);
        form->show();
        QByteArray pixels;
        for (int k = 0; k < 20 * 10; ++k) pixels += char(k % 4);
        write(QStringLiteral("a.orb"), orbImageBytes(geographicImageHeader(20, 10, 0.1), pixels));
        write(QStringLiteral("a.clr"),
              "Colours\r\n0\t0\t255\t0\t0\tred\r\n1\t1\t0\t255\t0\tgreen\r\n2\t3\t0\t0\t255\tblue\r\n");
        write(QStringLiteral("q.prj"),
              "[Parameters]\r\nRain,File Open Image,\"%IMG%,,a.clr\"\r\n\r\n[Variables]\r\n[IMG]\r\nrain,a.orb\r\n\r\n"
              "[Settings]\r\n[Window1]\r\nRain, N, \r\n[Window2]\r\nRain, N, \r\n");
        write(QStringLiteral("open.cmd"),
              "File Open Image, \"" + path(QStringLiteral("a.orb")).toUtf8() + ", , " +
                  path(QStringLiteral("a.clr")).toUtf8() + "\"\r\n");
        ClrName = path(QStringLiteral("a.clr"));
    }

    // Closes the program and puts back what the start changed.
    void stop() {
        CloseProject();
        form.reset();
        settle();
        kept.reset();
        InitPreferences(Preferences);
        SavePreferences();
        SetLanguageOffset(QStringLiteral("English"));
        BatchMode = kBatchIdle;
        if (!savedDirectory_.isEmpty()) QDir::setCurrent(savedDirectory_);
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static void settle() {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // An image window that shows the test's image, the active one, for the
    // commands that act on one; no project. A window that an earlier
    // command emptied (Edit Cut) or turned into another goes.
    void imageWindowActive() {
        CloseProject();
        const QString image = path(QStringLiteral("a.orb"));
        FormSub *shown = nullptr;
        bool closed = false;
        for (QMdiSubWindow *sub : form->mdiArea()->subWindowList()) {
            auto *window = qobject_cast<FormSub *>(sub);
            if (window == nullptr) continue;
            if (shown == nullptr && window->SubWinType() == u"Image" &&
                window->executor().getWindowSubFilename() == image) {
                shown = window;
            } else {
                window->close();
                closed = true;
            }
        }
        if (closed) settle();
        if (shown != nullptr) {
            form->mdiArea()->setActiveSubWindow(shown);
            return;
        }
        BatchMode = kBatchIdle;
        form->BatchRun(path(QStringLiteral("open.cmd")));
        settle();
    }

    // Runs every command of the table (File Exit aside: it ends the
    // program), then the commands of kGivenCommands with their values, each
    // by `run` with an image window active; `run` answers whether to run
    // the command again (a window that a click ended before the test was
    // through with it), as often as kMostRuns. The preferences a command
    // changed are put back after each run.
    void runEveryCommand(const std::function<bool(const CommandCall &call)> &run) {
        const PreferencesRecord preferences = Preferences;
        const auto repeated = [&](const CommandCall &call) {
            for (int again = 0; again < kMostRuns; ++again) {
                imageWindowActive();
                const bool more = run(call);
                Preferences = preferences;
                if (!more) break;
            }
        };
        for (const CommandRecord &record : *commandTable) {
            if (!record.runnable() || QLatin1String(record.name) == QLatin1String("File Exit")) continue;
            repeated(CommandCall{.record = &record});
        }
        for (const GivenCommand &given : kGivenCommands) {
            std::vector<QString> values;
            for (const char *value : given.values)
                values.push_back(QString::fromUtf8(value).replace(QStringLiteral("{dir}"), dir.path()));
            const SeamGuard typed =
                veldra::commands::optionsDialogRunner.replace([values](veldra::commands::OptionsForm &dialog) {
                    for (std::size_t k = 0; k < values.size(); ++k) dialog.rows[k].text = values[k];
                    return true;
                });
            repeated(NamedCall(QString::fromLatin1(given.name)));
        }
        settle();
    }

    QTemporaryDir dir;
    SeamScope kept;
    std::unique_ptr<FormMain> form;

private:
    // What a command that shows a window once its parameters are given is
    // given, by its name; `{dir}` stands for the test's folder.
    struct GivenCommand {
        const char *name;
        std::vector<const char *> values;
    };
    inline static const GivenCommand kGivenCommands[] = {
        // The header editor.
        {"Process Header Edit", {"{dir}/a.orb"}},
        // The processing window.
        {"Process Threshold", {"0", "0", "50"}},
        // A project whose item asks its variable: a click on the item's box
        // opens the variable chooser.
        {"File Open Project", {"{dir}/q.prj", "2", "1"}},
    };
    // How often a command runs again for a window that ended too soon.
    static constexpr int kMostRuns = 40;

    QString savedDirectory_;
    ProgramLinks links_;
};
