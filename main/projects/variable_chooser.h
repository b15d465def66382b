// The logic of the variable chooser: one row per distinct placeholder of an
// item's parameter texts, in order of first appearance, each offering the
// values of the project variables of that name (letter case ignored). The
// user picks one value per row; the result is the item's variable-choice
// text for one window. The Delete key removes the chosen value from its
// project variable.
#pragma once

#include "projects/project_model.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ChooserEntry {
    QString value;
    int variable = -1;  // index in ProjectVariables
    int position = -1;  // index in that variable's Values
};

struct ChooserRow {
    QString name;  // the placeholder's name as written, without "%"
    QList<ChooserEntry> entries;
    int variable = -1;  // the last project variable of that name; -1: none
    int chosen = -1;    // index in entries; -1: no choice
};

class VariableChooser {
public:
    // Builds the rows from `parameters` (the scan ends at an unpaired "%").
    explicit VariableChooser(const QString &parameters);

    const QList<ChooserRow> &Rows() const { return rows_; }
    // Presets the rows by position from a stored choice text: entry k's
    // value (between its first and second "=") selects row k's entry of
    // that value; the names in the text are not compared.
    void Preset(const QString &choices);
    void Choose(int row, int entry);
    // Every row has a choice.
    bool OkEnabled() const;
    QString ChosenValue(int row) const;
    // Removes row `row`'s chosen value from its list and from its project
    // variable; ProjectChanged and ValuesChanged are set. False when the
    // row has no choice.
    bool DeleteChosen(int row);
    // The choice text (" NAME=value=substitution" entries joined by ","),
    // and every placeholder in `parameters` replaced by its whole
    // substitution.
    QString ChoiceText(QString &parameters) const;

    bool ValuesChanged = false;

private:
    QList<ChooserRow> rows_;
};
