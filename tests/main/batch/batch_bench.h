// A test bench for the batch language: the runtime bound into the command
// layer, a recording dispatcher (the Batch group runs its real handlers;
// other known commands only note the line they were played with), the real
// expression evaluator of the display engine, scripted questions and a
// scripted parameter dialog. Batch files are written into a temporary
// directory.
#pragma once

#include "batch/batch_line.h"
#include "batch/batch_menu.h"
#include "batch/batch_options.h"
#include "batch/batch_play.h"
#include "batch/batch_recording.h"
#include "batch/batch_seams.h"
#include "batch/batch_store.h"

#include "commands/command_call.h"
#include "commands/command_record.h"
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/form_opts.h"
#include "commands/option_sets.h"
#include "commands/options_form.h"
#include "commands/parameter_lookup.h"
#include "commands/process_options.h"
#include "core/batch_state.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/settings_store.h"
#include "mvd5.h"
#include "named_command.h"
#include "report_recorder.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <vector>

class BatchBench : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Lines of the commands outside the Batch group, as dispatched (after
    // substitution), in order.
    QStringList played;
    // The parameter text that each of those commands received.
    QStringList parameters;
    // Questions asked, and the answers to give (Yes when the queue is empty).
    QStringList questions;
    QStringList warnings;  // the questions asked with the warning sign
    std::deque<bool> answers;
    // Parameter dialogs: the prompts of row 0 seen, and the row texts to type.
    QStringList dialogPrompts;
    std::deque<std::vector<QString>> typing;
    bool pressOk = true;
    bool pressSave = false;
    bool cancelAfterNext = false;
    // Runs inside every command outside the Batch group.
    std::function<void()> dispatchHook;
    // The seams this bench replaces, put back when the test ends.
    SeamScope replaced;

    void SetUp() override {
        using namespace veldra::commands;
        ASSERT_TRUE(dir.isValid());
        reports().clear();
        OpenSettingsStore()->clear();
        InitParameters();
        InitPreferences(Preferences);
        Preferences.AllwaysSaveParameters = "N";
        BatchMode = kBatchIdle;
        BatchPopLevel(false);
        BatchIfCount = 0;
        BatchForCount = 0;
        ParamsPreloaded = false;
        // The batch runtime in the command layer, as the program binds it.
        batchCommandRecorder.bind(BatchRecordCommand);
        batchLastLineAppender.bind(BatchAppendToLastLine);
        batchLineAppender.bind([](const QString &line) { BatchAppendLine(line); });
        BatchSeams seams;
        seams.runMenuCommand = [this](const CommandCall &call) { return dispatch(call); };
        seams.evaluate = [](QString &expression, float &result) {
            const QByteArray text = expression.toLatin1();
            return (ExpressionStr(text.constData(), &result) & 0xFFFF) != 0;
        };
        seams.displayCancelled = [this] {
            const bool c = cancelAfterNext;
            cancelAfterNext = false;
            return c;
        };
        seams.processCancelled = [] { return false; };
        replaced.replace(Batchwrk, seams);
        // Both askers answer from the script; the warnings are also noted.
        replaced.replace(warningYesNoAsker, [this](const QString &text, const QString &title) {
            warnings << text;
            return (*yesNoAsker)(text, title);
        });
        replaced.replace(yesNoAsker, [this](const QString &text, const QString &) {
            questions << text;
            if (answers.empty()) return true;
            const bool a = answers.front();
            answers.pop_front();
            return a;
        });
        replaced.replace(optionsDialogRunner, [this](OptionsForm &form) {
            dialogPrompts << form.rows[0].prompt;
            if (!typing.empty()) {
                const auto texts = typing.front();
                typing.pop_front();
                for (std::size_t k = 0; k < texts.size(); ++k) form.rows[k].text = texts[k];
            }
            if (pressSave) SaveParametersPressed = true;
            if (!pressOk) pressCancel();
            return pressOk;
        });
    }

    void TearDown() override {
        using namespace veldra::commands;
        replaced.reset();
        BatchMode = kBatchIdle;
        BatchPopLevel(false);
    }

    // The recording dispatcher: it runs the record that the line's call
    // brings.
    bool dispatch(const CommandCall &call) {
        const CommandRecord *command = call.record;
        if (command == nullptr) return false;
        const QString upper = call.name().toUpper();
        // A name of the Batch group runs the handler of its record.
        if (upper.startsWith(QLatin1String("BATCH"))) {
            (command->line ? command->line : command->run)(call);
            return true;
        }
        static const QStringList known = {"FILE OPEN TEXT", "FILE OPEN IMAGE", "FILE EXIT", "VIEW REDRAW", "DRAW LINE"};
        if (!known.contains(upper)) return false;
        SelectOptions(
            NamedCall(upper == "FILE EXIT" ? QStringLiteral("File Exit") : QStringLiteral("File Open Text"), call));
        played << BatchLine;
        parameters << CurrentParameters;
        if (dispatchHook) dispatchHook();
        return true;
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Writes a batch file of the lines, each ended by CR LF.
    QString write(const QString &name, const QStringList &lines) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString &line : lines) file.write(line.toUtf8() + "\r\n");
        return path(name);
    }

    static QByteArray read(const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Plays a file as the Play command does.
    bool play(const QString &file) {
        BatchMode = kBatchPlaying;
        return BatchRun(file);
    }

    // The messages reported so far.
    QStringList messages() const {
        QStringList list;
        for (const Report &r : reports()) list << r.message;
        return list;
    }
};

// The text of a command line with an English name and quoted values.
inline QString line(const QString &name, const QString &values) { return name + ", \"" + values + "\""; }
