/*
 * Builds one row per distinct %NAME% placeholder of a parameter text and lets a stored choice text
 * or the user pick one entry per row. It then turns the picks into a choice text while
 * substituting them into the parameters. Each entry records the project variable and value index
 * it came from. DeleteChosen removes that value from ProjectVariables and shifts the indexes of
 * later entries, so the remaining entries keep pointing at their own values.
 */
#include "projects/variable_chooser.h"

#include "core/tokenizer.h"

VariableChooser::VariableChooser(const QString &parameters) {
    qsizetype from = 0;
    for (;;) {
        // Placeholders are taken pairwise: in "%A% and %B%", A ends at its closing "%" and
        // scanning resumes after it, so " and " never becomes a name.
        const qsizetype open = parameters.indexOf(u'%', from);
        if (open < 0) break;
        const qsizetype close = parameters.indexOf(u'%', open + 1);
        if (close < 0) break;
        const QString name = parameters.mid(open + 1, close - open - 1);
        from = close + 1;
        bool known = false;
        for (const ChooserRow &row : rows_) known = known || row.name == name;
        if (known) continue;
        ChooserRow row;
        row.name = name;
        // Every variable matching the name without regard to case adds its values, so two such
        // variables give one row with both lists, and row.variable ends at the last.
        for (qsizetype v = 0; v < ProjectVariables.size(); ++v) {
            const ProjectVariable &variable = ProjectVariables[v];
            if (variable.Name.compare(name, Qt::CaseInsensitive) != 0) continue;
            row.variable = static_cast<int>(v);
            for (qsizetype k = 0; k < variable.Values.size(); ++k)
                row.entries.append({variable.Values[k], static_cast<int>(v), static_cast<int>(k)});
        }
        rows_.append(row);
    }
}

void VariableChooser::Preset(const QString &choices) {
    QString rest = choices;
    for (ChooserRow &row : rows_) {
        if (rest.trimmed().isEmpty()) break;
        // The part before the first "=" is dropped and the next part is the value; a value that
        // matches no entry leaves that row's choice as it was.
        QString entry = ParseString(rest, QStringLiteral(","));
        ParseString(entry, QStringLiteral("="));
        const QString value = ParseString(entry, QStringLiteral("="));
        for (qsizetype k = 0; k < row.entries.size(); ++k)
            if (row.entries[k].value == value) {
                row.chosen = static_cast<int>(k);
                break;
            }
    }
}

void VariableChooser::Choose(int row, int entry) {
    if (row < 0 || row >= rows_.size()) return;
    rows_[row].chosen = entry >= 0 && entry < rows_[row].entries.size() ? entry : -1;
}

bool VariableChooser::OkEnabled() const {
    for (const ChooserRow &row : rows_)
        if (row.chosen < 0 || row.entries[row.chosen].value.isEmpty()) return false;
    return true;
}

QString VariableChooser::ChosenValue(int row) const {
    if (row < 0 || row >= rows_.size() || rows_[row].chosen < 0) return {};
    return rows_[row].entries[rows_[row].chosen].value;
}

bool VariableChooser::DeleteChosen(int row) {
    if (row < 0 || row >= rows_.size() || rows_[row].chosen < 0) return false;
    ChooserRow &chooserRow = rows_[row];
    const ChooserEntry gone = chooserRow.entries.takeAt(chooserRow.chosen);
    chooserRow.chosen = -1;
    if (gone.variable >= 0 && gone.variable < ProjectVariables.size()) {
        ProjectVariable &variable = ProjectVariables[gone.variable];
        // Substitutions are removed in step with Values, each only when its list reaches that
        // position.
        if (gone.position < variable.Values.size()) variable.Values.removeAt(gone.position);
        if (gone.position < variable.Substitutions.size()) variable.Substitutions.removeAt(gone.position);
        // The later values of that variable moved down one place, in every row.
        for (ChooserRow &other : rows_)
            for (ChooserEntry &entry : other.entries)
                if (entry.variable == gone.variable && entry.position > gone.position) --entry.position;
    }
    ValuesChanged = true;
    ProjectChanged = true;
    return true;
}

QString VariableChooser::ChoiceText(QString &parameters) const {
    QString text;
    for (int k = 0; k < rows_.size(); ++k) {
        const ChooserRow &row = rows_[k];
        const QString value = ChosenValue(k);
        QString substitution = value;
        if (row.chosen >= 0) {
            const ChooserEntry &entry = row.entries[row.chosen];
            if (entry.variable >= 0 && entry.variable < ProjectVariables.size()) {
                // QList::value gives an empty text for a position past the end, so the chosen
                // value then stands as its own substitution.
                const QString stored = ProjectVariables[entry.variable].Substitutions.value(entry.position);
                if (!stored.isEmpty()) substitution = stored;
            }
        }
        if (!text.isEmpty()) text += u',';
        text += u' ' + row.name + u'=' + value + u'=' + substitution;
        const QString placeholder = u'%' + row.name + u'%';
        // The search resumes after the inserted text, so a substitution that itself contains the
        // placeholder is not replaced again.
        for (qsizetype at = parameters.indexOf(placeholder); at >= 0;
             at = parameters.indexOf(placeholder, at + substitution.size()))
            parameters.replace(at, placeholder.size(), substitution);
    }
    return text;
}
