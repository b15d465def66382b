// The state of the parameter dialog FormOpts: eight rows of prompt, field
// type, value text and drop-down items, the first-row-is-a-file flag, the
// caption and the help context, and what its buttons do to it. Option sets
// fill it with SetupOptionField, GetOptions shows it through the dialog
// runner (form_opts.h) and reads the rows back. Nothing here opens a window:
// what the OK button needs of one (focus, beep, colour, the row's picker)
// the caller hands in, so tests drive the state without a window.
#pragma once

#include "commands/field_types.h"
#include "commands/param_ref.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace veldra::commands {

constexpr int kOptionRows = 8;

struct OptionRow {
    QString prompt;
    OptionTypeCode type = StringType;
    QString text;           // the value box's text, what GetOptions reads
    QStringList listItems;  // the drop-down items of a YesNoType or ListType row
    bool visible = false;
    bool multiValue = false;      // the row may hold commas (see field_types.h)
    bool coordinatePair = false;  // the row holds "x,y" or nothing
    // The kind (settings key) of the file a row names that the program
    // saves whole: a file a display window shows other than as one of this
    // kind is refused at OK (core/whole_file.h, ShownFileRefusal). Empty:
    // the row's file is not checked so.
    QString savedKind;
};

struct OptionsForm {
    std::array<OptionRow, kOptionRows> rows;
    bool field1isFile = false;
    int helpContext = 1110;
    QString caption = QStringLiteral("Options");
};

// The one parameter dialog's state, kept from one command to the next.
OptionsForm &FormOpts();

// Sets the first-row-is-a-file flag of the dialog.
void SetField1isFile(bool flag);

// Marks a row (already set up) as one that may hold commas, or as one that
// holds a coordinate pair "x,y".
void SetOptionRowMultiValue(int row, bool multiValue);
void SetOptionRowCoordinatePair(int row, bool pair);
// Marks a row as naming a file of the kind `kind` that the program saves
// whole (OptionRow::savedKind).
void SetOptionRowSavedKind(int row, const QString &kind);

// What the dialog does for the OK button besides the model: take the focus to
// a row, beep, colour a row (row 0 red when it must name a file) and open a
// row's picker (the window hands in BrowseField of browse_field.h). An empty
// hook does nothing.
struct OkHooks {
    std::function<void(int row)> focus;
    std::function<void()> beep;
    std::function<void(int row, FieldColour colour)> mark;
    std::function<void(int row)> browse;
};

// The OK button: checks the first-row-is-a-file rule and then every row in
// order; a visible row that fails beeps, takes the focus and, by its type,
// opens its picker (the browse hook), reports its message (routine: the dialog's caption), asks
// before overwriting or only stays. Returns true (and sets OptionsOK) when
// the dialog may close; an empty coordinate-pair row then becomes "0,0" so
// that the parameter text keeps one value per coordinate.
bool pressOk(const OkHooks &hooks);

// The Cancel button: OptionsOK false; a playing or debugged batch is halted.
void pressCancel();

// The Save button: the option set saves its keys after the dialog.
void pressSave();

// The check context of one row: the file test of the application core, the
// yes and no letters of the interface language, the row's items and whether
// it may hold commas.
FieldCheckContext checkContextOf(const OptionRow &row);

}  // namespace veldra::commands

// Sets up row `row` (0 to 7): prompt, field type, the value's text (a real or
// colour row shows a number in the general format) and, for a ListType row,
// the items of `list` (comma-separated, trimmed, up to the first empty item).
// A YesNoType row offers the yes and no letters of the interface language.
void SetupOptionField(int row, const QString &prompt, veldra::commands::ParamRef value, int type, const QString &list);

// Sets `v` from the text of row k converted to v's kind. On a failed
// conversion `v` is unchanged, the result is false and `error` holds the
// failure text.
bool ReadOptionRow(int k, veldra::commands::ParamRef v, QString *error);
