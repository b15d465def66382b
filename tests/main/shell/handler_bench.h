// A main window with the program's links and handlers, a scripted parameter
// dialog, a recorder of what child windows are handed, and a recorder of
// the error reporter's boxes.
#pragma once

#include "commands/current_command.h"
#include "commands/form_opts.h"
#include "commands/options_form.h"
#include "core/batch_state.h"
#include "core/program_libraries.h"
#include "display/form_sub.h"
#include "message_recorder.h"
#include "program_wiring.h"
#include "projects/form_process.h"
#include "shell/form_main.h"
#include "shell/menu_handlers.h"
#include "shell/program_links.h"
#include "shell/side_programs.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class HandlerBench : public ::testing::Test {
protected:
    void SetUp() override {
        BatchMode = kBatchIdle;
        CurrentFunction.clear();
        CurrentParameters.clear();
        form = std::make_unique<FormMain>(QDir(QStringLiteral(PROGRAM_DIRECTORY)).filePath(QStringLiteral("veldra51")),
                                          QStringLiteral(PROGRAM_DIRECTORY),
                                          QString());
        ConnectKeepingTestSinks(links, *form, replaced);
        // The command the run window is handed.
        replaced.replace(processWindowRunner, [this](QWidget *, const CommandCall &call) {
            runs.push_back(call.name() + QLatin1Char('|') + call.parameters);
            return true;
        });
        replaced.replace(programStarter, [this](const QString &program, const QStringList &arguments, QString *) {
            started.push_back(QStringList{program} + arguments);
            return true;
        });
        replaced.replace(veldra::commands::optionsDialogRunner, [this](veldra::commands::OptionsForm &dialog) {
            ++dialogs;
            for (std::size_t k = 0; k < typed.size(); ++k) dialog.rows[k].text = typed[k];
            return pressOk;
        });
        replaced.replace(WindowExecutor::standIn, [this](FormSub &sub, const CommandCall &call) {
            handed.push_back(sub.SubWinType() + QLatin1Char(':') + call.name() + QLatin1Char('|') + call.parameters);
            return true;
        });
    }
    void TearDown() override {
        replaced.reset();
        form.reset();
        BatchMode = kBatchIdle;
        // "File Exit" and a closed main window release the libraries.
        QString error;
        if (!DisplayLibrary().IsLoaded()) DisplayLibrary().Load(QStringLiteral(PROGRAM_DIRECTORY), &error);
        if (!ProcessLibrary().IsLoaded()) ProcessLibrary().Load(QStringLiteral(PROGRAM_DIRECTORY), &error);
    }

    // A display window of `type`, made active.
    FormSub *window(const QString &type) {
        CurrentFunction = QStringLiteral("Test Window");
        CurrentParameters.clear();
        FormSub *sub = form->OpenSub(CommandCallOf(CurrentFunction, CurrentParameters));
        sub->setSubWinType(type);
        handed.clear();
        return sub;
    }
    // Runs the handler of menu item (or procedure) `control` with an empty
    // parameter text, as the program's own calls run it: asking nothing.
    void runMenuItem(const QString &control) { form->RunHandler(CommandCall{.record = FindCommandByControl(control)}); }
    // Runs the command that `name` names as a played line does, with the
    // parameter text (and failure) of `played`.
    bool dispatch(const QString &name, const CommandCall &played = {}) {
        return form->RunMenuCommand(DispatchedCall(name, played.parameters, played.failure));
    }

    MessageRecorder messages;
    ProgramLinks links;
    std::unique_ptr<FormMain> form;
    std::vector<QString> runs;
    std::vector<QStringList> started;
    std::vector<QString> handed;
    std::vector<QString> typed;
    bool pressOk = true;
    int dialogs = 0;
    // The seams this bench replaces, put back when the test ends.
    SeamScope replaced;
};
