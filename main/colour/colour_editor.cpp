/*
 * Holds the grid of the colour table being edited, with the actions of the editor's menus and of
 * its swatch. The file named by ClrName is loaded into rows, and rows are saved only after every
 * number and colour cell passes its check. The changed flag is set by editing actions and read by
 * queryClose to decide whether to ask about saving. newTable and titleSuffix_ record whether the
 * rows belong to a file on disk. Range commands go through ranges, which asks for options and
 * adjusts ColorTableNumColors, and then runRange, which loads the inputs, calls the class-range
 * functions and shows a message for each refusal. Failures inside actions are reported with a
 * "FormEditor." routine name.
 */
#include "colour/colour_editor.h"

#include "colour/colour_ramps.h"
#include "colour/colour_table_save.h"
#include "colour/editor_questions.h"
#include "colour/editor_seams.h"
#include "commands/browse_field.h"
#include "commands/colour_table_options.h"
#include "commands/picker_choices.h"
#include "core/error_reporter.h"
#include "core/file_dialog.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/shown_name.h"
#include "display/legend_range.h"
#include "display/mvd_dll.h"
#include "display/palette16.h"
#include "formats/colour_table.h"

#include <QCoreApplication>

#include <cmath>
#include <exception>

namespace colour {

namespace {

constexpr qint16 kTextHeaderFrom = 7600;  // to 7604
constexpr qint16 kTextSelectRows = 8225;
constexpr qint16 kTextNotOneNumber = 8229;
constexpr qint16 kTextNotAColour = 8230;
constexpr qint16 kTextColourCount = 8231;
constexpr qint16 kTextLogRange = 8232;
constexpr qint16 kTextTooFewValues = 8233;
constexpr qint16 kTextCategories255 = 8365;
constexpr qint16 kTextCategories100 = 8366;

// A legend definition file is replaced by this many zero rows.
constexpr int kLegendFileRows = 10;

// Builds the routine name passed with each error report.
QString routine(const char *name) { return QStringLiteral("FormEditor.") + QLatin1String(name); }

void showMessage(qint16 textId) {
    ShowMessage(QCoreApplication::applicationName(), GetText(textId), MessageIcon::None);
}

bool hasWildcard(const QString &name) { return name.contains(u'*') || name.contains(u'?'); }

// A colour cell's content as a file must hold it: a whole number 0..255.
bool isColourText(const QString &text) {
    // "12" passes, while "12.5" and "256" fail. The same rule is applied to every colour cell
    // before saving.
    double value = 0;
    return textToDouble(text, value) == NumberError::None && value == std::floor(value) && value >= 0 && value <= 255;
}

struct RangeInfo {
    RangeMethod method;
    const char *command;
    const char *procedure;
};

// infoOf indexes this table by the enumerator's value, so rows must stay in RangeMethod order.
// Quartiles shares the percentiles procedure name.
constexpr RangeInfo kRanges[] = {
    {RangeMethod::ImagesIntervals, "Ranges Images Equal Intervals", "RangesImagesIntervals"},
    {RangeMethod::ImagesQuantiles, "Ranges Images Equal Quantiles", "RangesImagesQuantiles"},
    {RangeMethod::ImagesValues, "Ranges Images Unique Values", "RangesImagesValues"},
    {RangeMethod::MapsIntervals, "Ranges Maps Equal Intervals", "RangesMapsIntervals"},
    {RangeMethod::MapsValues, "Ranges Maps Unique Values", "RangesMapsValues"},
    {RangeMethod::MapsPercentiles, "Ranges Maps Percentiles", "RangesMapsPercentiles"},
    {RangeMethod::MapsQuartiles, "Ranges Maps Quartiles", "RangesMapsPercentiles"},
    {RangeMethod::MapsLogarithmic, "Ranges Maps Logarithmic", "RangesMapsLogLinear"},
    {RangeMethod::UserIntervals, "Ranges User Equal Intervals", "RangesUserIntervals"},
    {RangeMethod::UserValues, "Ranges User Unique Values", "RangesUserValues"},
};

const RangeInfo &infoOf(RangeMethod method) { return kRanges[static_cast<int>(method)]; }

const char *rampProcedure(ColourScheme scheme) {
    switch (scheme) {
        case ColourScheme::BlackToWhite:
            return "ColorsBlackToWhite";
        case ColourScheme::WhiteToBlack:
            return "ColorsWhiteToBlack";
        case ColourScheme::RedToGreen:
            return "ColorsRedToGreen";
        case ColourScheme::RedToBlue:
            return "ColorsRedToBlue";
        case ColourScheme::RedAndBlue:
            return "ColorsRedAndBlue";
        case ColourScheme::BrightRedAndBlue:
            return "ColorsBrightRedAndBlue";
        case ColourScheme::BlueToGreenToRed:
            return "ColorsBlueToGreenToRed";
        case ColourScheme::MixedPalette:
            break;
    }
    // MixedPalette, and any value not listed, name the mixed-palette procedure.
    return "ColorsMixedPalette";
}

}  // namespace

QString RangeCommandName(RangeMethod method) { return QLatin1String(infoOf(method).command); }

int PickerPreselection(const QString &red, const QString &green, const QString &blue) {
    const double r = leadingNumber(red), g = leadingNumber(green), b = leadingNumber(blue);
    // Grey is judged on the texts, so "0" and "00" do not count as equal. A grey colour maps by
    // level: below 64 gives 0, below 160 gives 8, below 224 gives 7, and the rest gives 15.
    if (red == green && green == blue) {
        if (r < 64) return 0;
        if (r < 160) return 8;
        if (r < 224) return 7;
        return 15;
    }
    // Otherwise the bits are blue 1, green 2 and red 4, each set above 95, plus 8 when any channel
    // exceeds 191. Example: (200, 0, 0) gives 4 + 8 = 12.
    int choice = 0;
    if (b > 95) choice += 1;
    if (g > 95) choice += 2;
    if (r > 95) choice += 4;
    if (r > 191 || g > 191 || b > 191) choice += 8;
    return choice;
}

ColourTableEditor::ColourTableEditor() {
    Load_ColorTable();
    // Leaves the current cell and the selection on the header's top-left cell.
    grid.setCurrent(0, 0);
    grid.select(0, 0, 0, 0);
}

QString ColourTableEditor::title() const { return GetText(kTextEditorTitle) + titleSuffix_; }

void ColourTableEditor::setRowReporting(int row, const GridRowTexts &t) {
    try {
        grid.GridSetRow(row, t[0], t[1], t[2], t[3], t[4], t[5]);
    } catch (const EditorError &e) {
        // The row keeps its texts; its swatch stays as it was.
        ErrorMessage(QString::fromUtf8(e.what()), routine("SetColor"));
    }
}

// Row 0 is the header, so the classes occupy rows 1 to classes.
void ColourTableEditor::makeZeroRows(int classes) {
    grid.setRows(classes + 1);
    for (int row = 1; row <= classes; ++row) grid.setZeroRow(row);
}

bool ColourTableEditor::Load_ColorTable() {
    // An empty name or a pattern names no table: nothing is read.
    if (ClrName.isEmpty() || hasWildcard(ClrName) || !FileExists(ClrName)) return false;
    try {
        engine::ColourTableText text;
        std::string error;
        const bool read = engine::ReadColourTableFile(LocalPath(ClrName).toStdString(), text, error);
        if (!read) {
            ErrorMessage(QString::fromStdString(error), routine("Load_ColorTable"));
            return false;
        }
        // A header starting with "Type" marks a legend definition file.
        if (text.header.rfind("Type", 0) == 0) {
            // A legend definition file is no colour table: the editor offers a
            // new table instead, which is never saved over that file.
            makeZeroRows(kLegendFileRows);
            newTable = true;
            titleSuffix_ = GetText(kTextNewTable);
            return true;
        }
        // The grid is cut to its header, then grows by one row per line, and each line fills the
        // row just added. A row whose swatch fails is reported, and loading goes on.
        grid.setRows(1);
        for (const std::string &line : text.lines) {
            const engine::ColourTableLine fields = engine::SplitColourTableLine(line);
            const int row = grid.rows();
            grid.setRows(row + 1);
            setRowReporting(row,
                            {QString::fromStdString(fields.fields[0]),
                             QString::fromStdString(fields.fields[1]),
                             QString::fromStdString(fields.fields[2]),
                             QString::fromStdString(fields.fields[3]),
                             QString::fromStdString(fields.fields[4]),
                             QString::fromStdString(fields.legend)});
        }
        titleSuffix_ = ShownCaption(QStringLiteral(" - "), ParseFileNameFor(QStringLiteral("FILE"), ClrName));
        newTable = false;
        return true;
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("Load_ColorTable"));
        return false;
    }
}

bool ColourTableEditor::SaveColorTable() {
    try {
        // A table without class rows is answered as saved without writing anything. newTable and
        // the title then stay as they were.
        if (grid.rows() < 2) return true;
        std::vector<engine::ColourTableRow> rows;
        for (int row = 1; row < grid.rows(); ++row) {
            const GridRowTexts t = grid.GridGetRow(row);
            // From and To must each be a number, and each colour cell a whole number 0..255. The
            // first bad cell stops the save before anything is written, and its message names the
            // row and the column header.
            for (int column = kColumnFrom; column <= kColumnBlue; ++column) {
                const QString &cell = t[std::size_t(column - 1)];
                double value = 0;
                const bool number = textToDouble(cell, value) == NumberError::None;
                const bool colour = column >= kColumnRed;
                if (colour ? !isColourText(cell) : !number) {
                    ErrorMessage(GetText(colour ? kTextNotAColour : kTextNotOneNumber)
                                     .arg(row)
                                     .arg(GetText(qint16(kTextHeaderFrom + column - 1))),
                                 routine("SaveColorTable"));
                    return false;
                }
            }
            engine::ColourTableRow line;
            // The six texts are written exactly as they stand, without reformatting.
            for (std::size_t i = 0; i < 6; ++i) line[i] = t[i].toStdString();
            rows.push_back(line);
        }
        // The editor's ranges read the image and its difference image, or
        // a data table.
        if (QString error; !SaveColourTableFile(ClrName, rows, {ImgName, DifName, DatName}, &error)) {
            ErrorMessage(error, routine("SaveColorTable"));
            return false;
        }
        // Once the table is saved, it counts as a file on disk, so later saves stop asking for a
        // name.
        titleSuffix_ = ShownCaption(QStringLiteral(" - "), ParseFileNameFor(QStringLiteral("FILE"), ClrName));
        newTable = false;
        return true;
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("SaveColorTable"));
        return false;
    }
}

bool ColourTableEditor::needsName() const {
    return newTable || ClrName.isEmpty() || hasWildcard(ClrName) || !FileExists(ClrName);
}

bool ColourTableEditor::askName() { return AskTableName(ClrName); }

bool ColourTableEditor::askCount(qint16 prompt, qint16 titleId, const QString &proposed, const char *name, int &count) {
    return AskRowCount(prompt, titleId, proposed, routine(name), count);
}

void ColourTableEditor::fileNew() {
    int count = 0;
    // Cancelling the count prompt leaves the grid and changed as they were.
    if (!askCount(kTextNewPrompt, kTextNewTitle, QStringLiteral("5"), "mnuFileNew_Click", count)) return;
    makeZeroRows(count);
    // A fresh table counts as unchanged, yet newTable makes needsName ask for a name on its first
    // save.
    changed = false;
    newTable = true;
    titleSuffix_ = GetText(kTextNewTable);
}

void ColourTableEditor::fileOpen() {
    if (!SelectColorTableOptions(QStringLiteral("File Open Color Table"))) return;
    // changed is cleared only when the table was read.
    if (Load_ColorTable()) changed = false;
}

bool ColourTableEditor::fileSave() {
    // A name is asked for only when needed. Cancelling it returns false without saving.
    if (needsName() && !askName()) return false;
    if (!SaveColorTable()) return false;
    changed = false;
    return true;
}

bool ColourTableEditor::fileSaveAs() {
    if (!askName()) return false;
    if (!SaveColorTable()) return false;
    changed = false;
    return true;
}

void ColourTableEditor::rowsInsert() {
    try {
        grid.insertSelectedRows();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("GridRowAdd"));
    }
    // changed is set even when the insertion raised an error.
    changed = true;
}

void ColourTableEditor::rowsRemove() {
    try {
        grid.removeSelectedRows();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("GridRowRemove"));
    }
    changed = true;
}

void ColourTableEditor::rowsAppend() {
    int count = 0;
    if (askCount(kTextAppendPrompt, kTextAppendTitle, QStringLiteral("1"), "mnuRowsAppend", count))
        grid.appendZeroRows(count);
    // changed is set whether or not a count was given.
    changed = true;
}

void ColourTableEditor::rowsDefine() {
    int count = 0;
    if (askCount(kTextDefinePrompt, kTextDefineTitle, QStringLiteral("10"), "mnuRowsDefine", count))
        makeZeroRows(count);
    changed = true;
}

void ColourTableEditor::rowsClear() {
    try {
        grid.clearSelectedRows();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("mnuRowsClear_Click"));
    }
    changed = true;
}

void ColourTableEditor::colours(ColourScheme scheme) {
    try {
        if (ColourSelectedRows(grid, scheme) == RampResult::TooFewRows) showMessage(kTextSelectRows);
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine(rampProcedure(scheme)));
    }
    // The grid is enabled again after every ramp, whether it succeeded or not.
    grid.enabled = true;
    changed = true;
}

void ColourTableEditor::coloursClear() {
    try {
        ClearColours(grid);
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("mnuColorsClear_Click"));
    }
    changed = true;
}

void ColourTableEditor::rangesClear() {
    ClearRanges(grid);
    changed = true;
}

bool ColourTableEditor::loadMapData() {
    qint32 count = 0;
    if (!DataLoad(DatName, DatField, dataNames, dataValues, count)) return false;
    while (dataValues.size() > count) dataValues.removeLast();
    return LegendMaxMinOK();
}

void ColourTableEditor::ranges(RangeMethod method) {
    if (!SelectColorTableOptions(RangeCommandName(method))) return;
    switch (method) {
        case RangeMethod::MapsIntervals:
            // An out-of-range count is reported and replaced by 10, which is used without asking
            // again. Intervals accept 4..255, percentiles only 5, 10 or 20, logarithmic 5..255,
            // and quartiles always use 4.
            if (ColorTableNumColors < 4 || ColorTableNumColors > 255) {
                showMessage(kTextCategories255);
                ColorTableNumColors = 10;
            }
            break;
        case RangeMethod::MapsPercentiles:
            if (ColorTableNumColors != 5 && ColorTableNumColors != 10 && ColorTableNumColors != 20) {
                showMessage(kTextCategories100);
                ColorTableNumColors = 10;
            }
            break;
        case RangeMethod::MapsQuartiles:
            ColorTableNumColors = 4;
            break;
        case RangeMethod::MapsLogarithmic:
            if (ColorTableNumColors < 5 || ColorTableNumColors > 255) {
                showMessage(kTextCategories255);
                ColorTableNumColors = 10;
            }
            break;
        default:
            break;
    }
    runRange(method);
}

void ColourTableEditor::runRange(RangeMethod method) {
    const QString where = routine(infoOf(method).procedure);
    try {
        RangeRefusal refusal = RangeRefusal::None;
        switch (method) {
            case RangeMethod::ImagesIntervals:
            case RangeMethod::ImagesQuantiles:
            case RangeMethod::ImagesValues: {
                const bool counted = method != RangeMethod::ImagesValues;
                // The count is checked before the histogram is read, so a bad count reads no
                // image. Unique values take no count.
                if (counted && (ColorTableNumColors < 1 || ColorTableNumColors > 255)) {
                    refusal = RangeRefusal::ClassCount;
                    break;
                }
                Histogram counts{};
                // When the histogram cannot be read, the action ends without setting changed.
                if (!ReadImageHistogram(ImgName, DifName, counts)) return;
                if (method == RangeMethod::ImagesIntervals)
                    refusal = RangesImagesIntervals(grid, counts, ColorTableNumColors);
                else if (method == RangeMethod::ImagesQuantiles)
                    refusal = RangesImagesQuantiles(grid, counts, ColorTableNumColors);
                else
                    RangesImagesValues(grid, counts);
                break;
            }
            case RangeMethod::MapsIntervals:
                if (!loadMapData()) return;
                RangesMapsIntervals(grid);
                break;
            case RangeMethod::MapsValues:
                if (!loadMapData()) return;
                RangesMapsValues(grid, dataValues);
                break;
            case RangeMethod::MapsPercentiles:
            case RangeMethod::MapsQuartiles:
                if (!loadMapData()) return;
                refusal = RangesMapsPercentiles(grid, dataValues);
                break;
            case RangeMethod::MapsLogarithmic:
                if (!loadMapData()) return;
                refusal = RangesMapsLogLinear(grid);
                break;
            case RangeMethod::UserIntervals:
                RangesUserIntervals(grid, ColorTableDataMin, ColorTableDataMax, ColorTableInterval);
                break;
            case RangeMethod::UserValues:
                RangesUserValues(grid, ColorTableDataMin, ColorTableDataMax, ColorTableInterval);
                break;
        }
        // A refusal shows its message and returns, so changed is not set. The grid is left
        // unchanged in that case.
        switch (refusal) {
            case RangeRefusal::None:
                break;
            case RangeRefusal::ClassCount:
                showMessage(kTextColourCount);
                return;
            case RangeRefusal::LogarithmRange:
                showMessage(kTextLogRange);
                return;
            case RangeRefusal::TooFewValues:
                showMessage(kTextTooFewValues);
                return;
        }
    } catch (const std::exception &e) {
        // After an exception, changed is still set, because the grid may already be partly
        // rewritten.
        ErrorMessage(QString::fromUtf8(e.what()), where);
    }
    changed = true;
}

void ColourTableEditor::swatchClicked() {
    const int row = grid.row();
    // Row 0 is the header and has no swatch.
    if (row < 1) return;
    const GridRowTexts t = grid.GridGetRow(row);
    ColorChoice = uint8_t(PickerPreselection(t[2], t[3], t[4]));
    // The cancel flag is cleared first, so only a cancel from this picker counts.
    EGACancelled = false;
    const auto &pickers = *veldra::commands::rowPickers;
    if (!pickers.colour) return;
    pickers.colour();
    if (EGACancelled) return;
    const QColor c = PaletteColor(ColorChoice);
    const QString red = QString::number(c.red()), green = QString::number(c.green()), blue = QString::number(c.blue());
    // The cells take the palette colour before the swatch is painted. A failure in SetColor is
    // reported, but the new texts remain and changed is set.
    grid.GridSetText(row, kColumnRed, red);
    grid.GridSetText(row, kColumnGreen, green);
    grid.GridSetText(row, kColumnBlue, blue);
    try {
        grid.SetColor(red, green, blue);
    } catch (const EditorError &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("SetColor"));
    }
    changed = true;
}

bool ColourTableEditor::queryClose() {
    if (!changed) return true;
    // An unchanged table closes at once. Otherwise the save callback asks for a name only when
    // needed, and answers false when that prompt is cancelled or the save fails.
    return CloseAfterSaveQuestion(
        NewLine(), routine("Form_QueryUnload"), [this] { return (!needsName() || askName()) && SaveColorTable(); });
}

}  // namespace colour
