// The browse button of a parameter-dialog row: by the row's field type it
// opens a style picker, the table field picker, the list builder, the
// colour-table editor, the font dialog, the data range of a table field or
// the file dialog, and writes the choice back into the row. Each picker sits
// behind a replaceable function, so tests drive the browse without a person;
// the pickers of other areas (list builder, colour-table editor, data range)
// are bound by those areas.
#pragma once

#include "core/seam.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace veldra::commands {

// What the file dialog of a row is asked.
struct RowFileRequest {
    QString title;          // the row's prompt
    QString directory;      // empty: the dialog's own
    QStringList filters;    // the Qt form of FileTypeFilter
    int filterIndex = 8;    // 1-based pair of FileTypeFilter to select
    bool multiple = false;  // several files may be chosen
};

struct RowPickers {
    // The style pickers and the table field picker: each shows its dialog
    // modally over the parameter dialog and works on its shared value
    // (ColorChoice, LineChoice, FillChoice, PointChoice, FieldChoice).
    std::function<void()> colour, line, fill, point, field;
    // The list builder: given the row's list file, the list file it last showed.
    std::function<QString(const QString &listFile)> listBuilder;
    // The colour-table editor, shown modally.
    std::function<void()> colourTableEditor;
    // The smallest and largest value of a data table's field; nothing when the
    // table could not be read (the loader has reported why).
    std::function<std::optional<std::pair<float, float>>(const QString &table, const QString &field)> dataRange;
    // The font dialog, starting from a font description; the chosen font's
    // description, or nothing when the user cancels.
    std::function<std::optional<QString>(const QString &startFont)> font;
    // The file dialog: the chosen paths, or nothing when the user cancels.
    std::function<std::optional<QStringList>(const RowFileRequest &request)> files;
};

// The pickers in use. The program's own: the dialogs of this area, the Qt
// font and file dialogs; the list builder, colour-table editor and data range
// are empty until their areas bind them (an empty one leaves the row as is).
RowPickers ProgramRowPickers();
inline Seam<RowPickers> rowPickers{ProgramRowPickers()};

// The pair of the "|"-separated filter text (description, pattern) whose text
// holds the extension (upper-cased comparison); the last such pair wins, 8
// when none does.
int filterIndexFor(const QString &extension, const QString &filterText);

// The text of a multi-file row for the chosen paths: "LIST, A" followed, for
// each path, by ", ", its number from 1, ", " and the path as chosen.
QString multiFileText(const QStringList &paths);

}  // namespace veldra::commands

// Opens the picker of row `row` of the parameter dialog and writes the choice
// into the row. A value the picker cannot start from (a colour row that is not
// a number from 0 to 255, for instance) ends the browse silently, the row
// keeping its text; a cancelled file or font dialog keeps the row's text.
void BrowseField(int row);
