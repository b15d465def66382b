// The calibrated colour-table editor without its window. It edits one
// colour-table file (ClrName) for one image (ImgName) in the image's
// calibrated values: each class shows its bounds as V = intercept + slope *
// class in the display step (colour/lut_calibration.h), and saving turns
// them back into class numbers. A bound left as it was read is saved as the
// class number it was read as; only bounds the user changed are converted.
// The colour list holds each class's colour as red + 256 * green + 65536 *
// blue. Questions to the person go through seams (input box, yes/no, file
// dialog, colour dialog, parameter dialog, the row dialog), so the whole
// editor runs in tests without a window. Failures are reported through
// ErrorMessage under "FormLutEditor.<routine>".
#pragma once

#include "colour/class_ranges.h"
#include "colour/lut_calibration.h"
#include "core/seam.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace colour {

// The four values the row dialog shows and hands back.
struct LutEntry {
    double From = 0;
    double To = 0;
    qint32 Color = 0;
    QString Legend;
};

// The row dialog: edits the entry; true when the person confirmed it.
using LutChangeDialog = std::function<bool(LutEntry &entry)>;
inline Seam<LutChangeDialog> lutChangeDialog;

// The colour dialog ("Select color"), opened on a colour number; the chosen
// colour number, or nothing when cancelled.
using ColourChooser = std::function<std::optional<qint32>(qint32 colour, const QString &title)>;
inline Seam<ColourChooser> colourChooser;

// One class row as the grid shows it.
struct LutRow {
    QString from;  // the bounds as shown, in the display format
    QString to;
    qint32 colour = 0;
    QString legend;
    // The class numbers a bound was read as, with the text it was shown as;
    // while the cell still shows that text the bound saves as that class.
    std::optional<double> fromClass, toClass;
    QString fromRead, toRead;
};

// The colour number of red, green and blue, and back.
qint32 ColourOf(int red, int green, int blue);
int RedOf(qint32 colour);
int GreenOf(qint32 colour);
int BlueOf(qint32 colour);

class LutEditor {
public:
    // The decimal mark shown on screen (the user's); files always use ".".
    explicit LutEditor(QChar point = u'.');

    // The window's opening steps: choose the image and table (the active
    // display window's, else the "File Open Color Table" dialog), read the
    // calibration and load the table. True when a table was loaded; the
    // window then draws the histogram and colour bar.
    bool open();

    // Reads slope and intercept of an image and chooses the display step.
    // A header that does not load gives false (reported by the reader); a
    // zero or non-finite slope is refused with a message. Nothing changes
    // then.
    bool LoadImageCalibration(const QString &image);
    bool calibrated() const { return calibrated_; }
    const Calibration &calibration() const { return calibration_; }
    double step() const { return step_; }
    QChar point() const { return point_; }
    QString FormatValue(double value) const;
    // The calibration function for lblFunction.
    QString functionLabel() const;

    // The class rows (row r of the grid is rows[r - 1]).
    std::vector<LutRow> rows;
    int classCount() const { return int(rows.size()); }
    const LutRow &row(int r) const { return rows.at(std::size_t(r - 1)); }

    // The grid's current class row and the selected rows (first <= last).
    int currentRow = 0;
    int selFirst = 1, selLast = 1;

    bool changed = false;
    bool newTable = false;
    bool rangeError = false;
    // "Color Table Editor" with " - " and the file's name, or " - [new]".
    QString title() const;

    // A bound's cell read as a number in the display's number format; an
    // empty cell reads 0, a text that is no number is reported and reads 0.
    double GetGridDoubleX(int r, int column) const;

    // Reads a colour-table file (it becomes ClrName) in calibrated values.
    // A legend definition file (first line beginning "Type") gives a new
    // table of ten empty black rows and false. A missing file gives false
    // and changes nothing else.
    bool Load_ColorTable(const QString &file);
    // Writes the rows to ClrName in class numbers (whole or not at all).
    // False, with the failure reported and the title kept, when it fails.
    bool SaveColorTable();

    // File menu. Save and Save As answer whether the table was written.
    void fileNew();
    void fileOpen();
    bool fileSave();
    bool fileSaveAs();
    // Rows menu, on the selected rows.
    void rowsInsert();
    void rowsAppend();
    void rowsRemove();
    void rowsDefine();
    void rowsClear();
    void fillLegend();

    // The exchange values of the row dialog.
    LutEntry entry;
    void CopyRowToChangeDialog(int r);
    // Applies the entry to row r with the range rules (checking on when
    // CheckLUTRangeValidity is yes).
    void EvaluateMainGridChange(int r);
    // A double-click on the grid: the colour dialog in the Color column,
    // the row dialog in any other. True when the row changed.
    bool editRow(int r, int column);
    // A double-click on the colour bar over class r.
    bool editClass(int r);
    // A dragged border of the colour bar: the class whose right border
    // moved gets the value at `position` twips as its new To.
    void moveClassBorder(int r, double position, int barWidth);
    // The mouse-up on the colour bar after a press at `downX` twips: the
    // dragged class (judged by the widths of the last rebuild) gets as its
    // To the value at its right border as the user left the columns
    // (`currentWidths`). The table counts as changed in any case.
    void barReleased(int downX, double x, const std::vector<qint16> &lastWidths, const std::vector<int> &currentWidths,
                     int barWidth);
    // The check box writes the preference.
    static void setRangeChecking(bool on);
    static bool rangeChecking();

    // The To values of the class rows, as shown.
    std::vector<double> toValues() const;

    // The closing check: true when the window may close. With unsaved
    // changes the person is asked; Yes saves, and a cancelled name dialog
    // or a failed write keeps the window open; Escape keeps it open with
    // the table as edited.
    bool queryClose();

    // Set when a row command has made the rows differ from what the colour
    // bar shows; the window rebuilds it and clears this.
    bool rebuildDue = false;

    // The histogram, read once per opening.
    Histogram histogram{};
    bool histogramLoaded = false;
    bool histogramReadable = false;
    // Reads the histogram of ImgName unless already read.
    void loadHistogram();

private:
    bool requireCalibration() const;
    void setBound(LutRow &r, int column, double value);
    void fillNew(LutRow &r) const;
    bool needsName() const;
    bool askName();
    void message(const QString &text) const;

    QChar point_;
    Calibration calibration_{0, 0};
    double step_ = 0.001;
    bool calibrated_ = false;
    QString titleSuffix_;
};

}  // namespace colour
