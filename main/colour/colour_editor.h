// The colour-table editor without its window: the grid, the changed and
// new-table flags, the title, the file load and save, the File, Rows,
// Colors and Ranges commands, the swatch click and the closing check. The
// table is always the file named by ClrName. Questions to the person go
// through the program's seams (input box, yes/no, file dialog, colour
// picker, parameter dialog), so the whole editor runs in tests without a
// window. Failures are reported through ErrorMessage under
// "FormEditor.<routine>".
#pragma once

#include "colour/class_ranges.h"
#include "colour/colour_grid.h"
#include "display/colour_schemes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace colour {

// The methods of the Ranges menu, in menu order.
enum class RangeMethod {
    ImagesIntervals,
    ImagesQuantiles,
    ImagesValues,
    MapsIntervals,
    MapsValues,
    MapsPercentiles,
    MapsQuartiles,
    MapsLogarithmic,
    UserIntervals,
    UserValues,
};

// The command name that a method gives the parameter dialog.
QString RangeCommandName(RangeMethod method);

// The colour picker's preselection for a row's Red, Green and Blue texts:
// for a grey (three identical texts) 0, 8, 7 or 15 by its level; otherwise
// 1 for blue, 2 for green and 4 for red above 95, plus 8 when any is above
// 191. A text that is no number counts as 0.
int PickerPreselection(const QString &red, const QString &green, const QString &blue);

class ColourTableEditor {
public:
    // Loads the table that ClrName names (no file: one empty class row).
    ColourTableEditor();

    ColourGrid grid;
    bool changed = false;
    bool newTable = false;
    // "Color Table Editor", " - " and the file's name, or " - [new]".
    QString title() const;

    // Reads ClrName into the grid. An empty name, a name with wildcards or
    // a missing file leaves everything as it is. A legend definition file
    // (first line beginning "Type") becomes a new table of ten zero rows.
    // True when the grid now holds a table from the file (or the new one).
    bool Load_ColorTable();
    // Writes the grid to ClrName. Refuses (reported, nothing written) a row
    // whose From or To is not one number or whose colour is not a whole
    // number 0..255. True when written or when there was no class row.
    bool SaveColorTable();

    // File menu. Open replaces the table only when it reads one (the edits
    // stay flagged otherwise). Save and Save As answer whether the table was
    // written.
    void fileNew();
    void fileOpen();
    bool fileSave();
    bool fileSaveAs();

    // Rows menu, on the selected rows.
    void rowsInsert();
    void rowsRemove();
    void rowsAppend();
    void rowsDefine();
    void rowsClear();

    // Colors menu.
    void colours(ColourScheme scheme);
    void coloursClear();

    // Ranges menu.
    void ranges(RangeMethod method);
    void rangesClear();

    // A click on the swatch of the current row: the colour picker.
    void swatchClicked();

    // The closing check: true when the window may close. With unsaved
    // changes the person is asked; Yes saves, and a cancelled name dialog or
    // a failed write keeps the window open; Escape keeps it open with the
    // table as edited.
    bool queryClose();

    // The values loaded by the last map method.
    QStringList dataNames;
    QList<float> dataValues;

private:
    void setRowReporting(int row, const GridRowTexts &texts);
    void makeZeroRows(int classes);
    bool needsName() const;
    bool askName();
    bool askCount(qint16 prompt, qint16 titleId, const QString &proposed, const char *routine, int &count);
    void runRange(RangeMethod method);
    bool loadMapData();

    QString titleSuffix_;
};

}  // namespace colour
