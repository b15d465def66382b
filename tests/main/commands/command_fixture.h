// A test bench for the command layer: parameter variables bound under their
// keys, a scripted parameter dialog, a played line's call and a recorder of
// batch lines and questions.
#pragma once

#include "commands/command_call.h"
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/form_opts.h"
#include "commands/options_form.h"
#include "commands/parameter_lookup.h"
#include "commands/project_state.h"
#include "core/batch_state.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/settings_store.h"
#include "report_recorder.h"

#include "core/language.h"
#include "stored_parameter.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Every row of the parameter dialog empty and hidden, as before the first
// command of a test.
inline void ClearOptionRows() {
    for (veldra::commands::OptionRow &row : veldra::commands::FormOpts().rows) row = veldra::commands::OptionRow{};
}

struct RecordedLine {
    QString name;
    int count;
    QStringList values;
};

class CommandBench : public ::testing::Test {
protected:
    // The dialog: what it saw when shown, and what it does.
    int dialogShown = 0;
    std::vector<QString> rowsSeen;  // row texts at the last showing
    std::vector<bool> visibleSeen;
    std::function<void(veldra::commands::OptionsForm &)> user;  // edits the rows
    bool pressOk = true;
    bool pressSave = false;

    // The played line: the call a test hands to SelectOptions or GetOptions,
    // with the values joined by ", " as its parameter text (empty until a
    // line is played).
    void playLine(const QStringList &values) { playLineText(values.join(QStringLiteral(", "))); }
    void playLineText(const QString &parameters) { played = CommandCall{.record = nullptr, .parameters = parameters}; }
    CommandCall played;

    std::vector<RecordedLine> recorded;
    std::vector<QString> questions;
    bool answerYes = true;

    // The seams this bench replaces, put back when the test ends.
    SeamScope seams;

    void SetUp() override {
        using namespace veldra::commands;
        reports().clear();
        notImplementedCalls() = 0;
        OpenSettingsStore()->clear();
        InitParameters();
        InitPreferences(Preferences);
        Preferences.AllwaysSaveParameters = "N";
        BatchMode = 0;
        ProjectOpen = false;
        ParamsPreloaded = false;
        CurrentParameters.clear();
        CurrentFunction.clear();
        ClearOptionRows();
        seams.replace(optionsDialogRunner, [this](OptionsForm &form) {
            ++dialogShown;
            rowsSeen.clear();
            visibleSeen.clear();
            for (const auto &row : form.rows) {
                rowsSeen.push_back(row.text);
                visibleSeen.push_back(row.visible);
            }
            if (user) user(form);
            if (pressSave) SaveParametersPressed = true;
            return pressOk;
        });
        playLine({});
        seams.replace(batchCommandRecorder, [this](const QString &name, int count, const ParamSlots &values) {
            QStringList texts;
            for (int k = 0; k < count; ++k) texts << paramText(values[std::size_t(k)]);
            recorded.push_back({name, count, texts});
        });
        seams.replace(yesNoAsker, [this](const QString &text, const QString &) {
            questions.push_back(text);
            return answerYes;
        });
    }

    void TearDown() override {
        using namespace veldra::commands;
        seams.reset();
    }

    // The value stored under key in "Parameters", "<none>" when none is.
    static QString stored(const char *key) { return StoredParameter(key, "<none>"); }

    // The prompts of the dialog's visible rows, in row order.
    static QStringList prompts() {
        QStringList list;
        for (const auto &row : veldra::commands::FormOpts().rows)
            if (row.visible) list << row.prompt;
        return list;
    }

    // Types into row k when the dialog shows.
    void type(std::vector<std::pair<int, QString>> entries) {
        user = [entries](veldra::commands::OptionsForm &form) {
            for (const auto &[k, text] : entries) form.rows[std::size_t(k)].text = text;
        };
    }
};
