/*
 * Holds a colour table as editable rows of calibrated bounds, colours and legends, and runs the
 * editor's file, row and cell commands on them. Opening first reads the image's calibration.
 * Load_ColorTable then turns each line's class numbers into values through V = intercept + slope *
 * C and keeps the classes it read beside the shown text. SaveColorTable converts back, reusing a
 * read class wherever a bound's text is unchanged. Cell and bar edits pass through the shared
 * entry record into EvaluateMainGridChange. Commands set changed and rebuildDue so that the window
 * redraws, and people are asked through seams.
 */
#include "colour/lut_editor.h"

#include "colour/colour_bar.h"
#include "colour/colour_table_save.h"
#include "colour/editor_questions.h"
#include "colour/editor_seams.h"
#include "commands/colour_table_options.h"
#include "commands/process_options.h"
#include "core/error_reporter.h"
#include "core/file_dialog.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/settings_store.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "formats/colour_table.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace colour {

namespace {

constexpr qint16 kTextDisplayUnits = 9135;  // "Display Units"
constexpr qint16 kTextLegendFill = 9136;    // " Legend Fill"
constexpr qint16 kTextSelectColour = 9134;  // "Select color"

constexpr int kLegendFileRows = 10;
constexpr qint32 kWhite = 0xFFFFFF;

const char *const kFromBelowPrevious =
    "Incorrect starting value (From-Value is can not be smaller than From-Value of previous row.)";
const char *const kFromAboveTo = "Incorrect starting value (From-Value is higher than To-Value of same row.)";
const char *const kToAboveNext = "Incorrect Value (To Value can not be larger than To-Value of next row.";
const char *const kNoCalibration =
    "The image's calibration has no usable slope (zero or not a number): its values cannot be edited as "
    "calibrated values.";

QString routine(const char *name) { return QStringLiteral("FormLutEditor.") + QLatin1String(name); }

// Components from the file are rounded half to even and then clamped, so 255.5 gives 255 and -3
// gives 0.
int component(double value) { return int(std::clamp(roundHalfEven(value), 0.0, 255.0)); }

// A legend stays on its line of the file.
QString oneLine(QString text) {
    // "\r\n" is replaced first so that a Windows line end becomes one space rather than two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

}  // namespace

// Red sits in the lowest byte: red 1, green 2 and blue 3 give 1 + 512 + 196608 = 197121. The three
// getters take the bytes back out.
qint32 ColourOf(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }
int RedOf(qint32 colour) { return colour & 255; }
int GreenOf(qint32 colour) { return (colour / 256) & 255; }
int BlueOf(qint32 colour) { return (colour / 65536) & 255; }

LutEditor::LutEditor(QChar point) : point_(point) {}

void LutEditor::message(const QString &text) const {
    ShowMessage(QCoreApplication::applicationName(), text, MessageIcon::None);
}

bool LutEditor::LoadImageCalibration(const QString &image) {
    // Without a bound reader, the image counts as unreadable. The reader reports its own failures,
    // so this editor's message appears only for an unusable slope or an intercept that is not
    // finite.
    if (!calibrationReader) return false;
    const std::optional<Calibration> read = calibrationReader(image);
    if (!read) return false;
    if (!UsableSlope(read->slope) || !std::isfinite(read->intercept)) {
        message(QLatin1String(kNoCalibration));
        return false;
    }
    // The calibration, its step and the calibrated flag change together and only on success. A
    // failed read keeps any calibration loaded earlier.
    calibration_ = *read;
    step_ = DisplayStepFor(read->slope);
    calibrated_ = true;
    return true;
}

bool LutEditor::requireCalibration() const {
    if (calibrated_) return true;
    message(QLatin1String(kNoCalibration));
    return false;
}

QString LutEditor::FormatValue(double value) const { return colour::FormatValue(value, step_, point_); }

QString LutEditor::functionLabel() const { return FunctionLabel(calibration_, step_, point_); }

QString LutEditor::title() const { return GetText(kTextEditorTitle) + titleSuffix_; }

bool LutEditor::open() {
    bool chosen = false;
    const std::optional<QString> image =
        veldra::commands::spreadActiveWindowFile ? veldra::commands::spreadActiveWindowFile() : std::nullopt;
    const std::optional<QString> table = veldra::commands::spreadActiveWindowColorTable
                                             ? veldra::commands::spreadActiveWindowColorTable()
                                             : std::nullopt;
    // The active window's image and table are used when both exist as files and the image has a
    // usable calibration. Otherwise the options dialog chooses, and cancelling it or an unusable
    // image ends the open with false.
    if (image && table) {
        ImgName = *image;
        ClrName = *table;
        chosen = FileExists(ImgName) && FileExists(ClrName) && LoadImageCalibration(ImgName);
    }
    if (!chosen) {
        if (!SelectColorTableOptions(QStringLiteral("File Open Color Table"))) return false;
        if (!LoadImageCalibration(ImgName)) return false;
    }
    if (!Load_ColorTable(ClrName)) return false;
    // Load_ColorTable leaves currentRow at the row count, so it is reset here.
    currentRow = 0;
    rangeError = false;
    return true;
}

double LutEditor::GetGridDoubleX(int r, int column) const {
    const LutRow &cells = row(r);
    // Column 1 reads From and any other column reads To. An empty cell reads as 0, and unparsable
    // text is reported and also reads as 0.
    QString text = (column == 1 ? cells.from : cells.to).trimmed();
    if (text.isEmpty()) return 0;
    // The local decimal mark becomes a point, so with a comma as the mark, "1,5" reads as 1.5.
    if (point_ != u'.') text.replace(point_, u'.');
    double value = 0;
    const NumberError error = textToDouble(text, value);
    if (error != NumberError::None) {
        ErrorMessage(numberErrorText(error), routine("GetGridDoubleX"));
        return 0;
    }
    return value;
}

void LutEditor::setBound(LutRow &r, int column, double value) { (column == 1 ? r.from : r.to) = FormatValue(value); }

void LutEditor::fillNew(LutRow &r) const {
    // A fresh row shows From and To as 0 in the display format, is white, and has no legend and no
    // read classes, so a save converts its bounds from the shown text.
    r = LutRow{};
    r.from = FormatValue(0);
    r.to = FormatValue(0);
    r.colour = kWhite;
}

bool LutEditor::Load_ColorTable(const QString &file) {
    // ClrName takes the name even when the file is missing, so a later save writes there.
    ClrName = file;
    if (file.isEmpty() || !FileExists(file)) return false;
    try {
        engine::ColourTableText text;
        std::string error;
        if (!engine::ReadColourTableFile(LocalPath(file).toStdString(), text, error)) {
            ErrorMessage(QString::fromStdString(error), routine("Load_ColorTable"));
            return false;
        }
        if (text.header.rfind("Type", 0) == 0) {
            // A legend definition file holds no classes: the editor offers a
            // new table of ten rows instead, which is never saved over it.
            rows.assign(kLegendFileRows, LutRow{});
            for (LutRow &r : rows) {
                fillNew(r);
                // These ten rows are black, unlike the white rows of File New.
                r.colour = 0;
            }
            newTable = true;
            titleSuffix_ = GetText(kTextNewTable);
            // false reports that no table was read, while the ten rows and the new-table title
            // stay in place.
            return false;
        }
        rows.clear();
        for (const std::string &line : text.lines) {
            const engine::ColourTableLine fields = engine::SplitColourTableLine(line);
            // Each line gives From class, To class, red, green and blue. The first field that does
            // not parse is reported and stops the load, keeping the rows read so far.
            std::array<double, 5> numbers{};
            for (std::size_t i = 0; i < numbers.size(); ++i) {
                const NumberError failure = textToDouble(QString::fromStdString(fields.fields[i]), numbers[i]);
                if (failure != NumberError::None) {
                    ErrorMessage(numberErrorText(failure), routine("Load_ColorTable"));
                    return false;
                }
            }
            LutRow r;
            // The classes are kept so that an unchanged bound saves its exact class. With slope
            // 0.5, intercept 10 and step 0.1, class 3 shows as "11.5".
            r.fromClass = numbers[0];
            r.toClass = numbers[1];
            setBound(r, 1, numbers[0] * calibration_.slope + calibration_.intercept);
            setBound(r, 2, numbers[1] * calibration_.slope + calibration_.intercept);
            r.fromRead = r.from;
            r.toRead = r.to;
            r.colour = ColourOf(component(numbers[2]), component(numbers[3]), component(numbers[4]));
            r.legend = QString::fromStdString(fields.legend);
            rows.push_back(r);
            currentRow = int(rows.size());
        }
        titleSuffix_ = ShownCaption(QStringLiteral(" - "), ParseFileNameFor(QStringLiteral("FILE"), ClrName));
        newTable = false;
        // A table file without lines counts as not read.
        return !rows.empty();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("Load_ColorTable"));
        return false;
    }
}

bool LutEditor::SaveColorTable() {
    // An empty table writes nothing and still counts as saved.
    if (rows.empty()) return true;
    if (!requireCalibration()) return false;
    try {
        std::vector<engine::ColourTableRow> lines;
        std::vector<std::pair<qint64, qint64>> classes;
        for (int r = 1; r <= classCount(); ++r) {
            const LutRow &cells = row(r);
            auto classOf = [&](int column) -> std::optional<qint64> {
                const std::optional<double> &kept = column == 1 ? cells.fromClass : cells.toClass;
                const QString &shown = column == 1 ? cells.from : cells.to;
                const QString &read = column == 1 ? cells.fromRead : cells.toRead;
                // A bound whose text still matches what was read or last saved reuses its kept
                // class. An edited or new bound is parsed and converted with ClassOfValue, and an
                // out-of-range value is reported as overflow before anything is written.
                if (kept && shown == read) {
                    const double whole = roundHalfEven(*kept);
                    if (std::isfinite(whole) && std::fabs(whole) < 9.0e15) return qint64(whole);
                    return std::nullopt;
                }
                return ClassOfValue(GetGridDoubleX(r, column), calibration_);
            };
            const std::optional<qint64> from = classOf(1), to = classOf(2);
            if (!from || !to) {
                ErrorMessage(numberErrorText(NumberError::Overflow), routine("SaveColorTable"));
                return false;
            }
            classes.emplace_back(*from, *to);
            lines.push_back({std::to_string(*from),
                             std::to_string(*to),
                             std::to_string(RedOf(cells.colour)),
                             std::to_string(GreenOf(cells.colour)),
                             std::to_string(BlueOf(cells.colour)),
                             oneLine(cells.legend).toStdString()});
        }
        // The editor read the image's calibration and histogram.
        if (QString error; !SaveColourTableFile(ClrName, lines, {ImgName}, &error)) {
            ErrorMessage(error, routine("SaveColorTable"));
            return false;
        }
        // What was written is what the next unchanged save writes again.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].fromClass = double(classes[i].first);
            rows[i].toClass = double(classes[i].second);
            rows[i].fromRead = rows[i].from;
            rows[i].toRead = rows[i].to;
        }
        titleSuffix_ = ShownCaption(QStringLiteral(" - "), ParseFileNameFor(QStringLiteral("FILE"), ClrName));
        newTable = false;
        return true;
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine("SaveColorTable"));
        return false;
    }
}

bool LutEditor::needsName() const { return newTable || ClrName.isEmpty() || !FileExists(ClrName); }

bool LutEditor::askName() { return AskTableName(ClrName); }

void LutEditor::fileNew() {
    int count = 0;
    // The new rows all have bounds of 0, so they start flagged as a range error. changed stays
    // false, so an untouched new table closes without a question.
    if (!AskRowCount(kTextNewPrompt, kTextNewTitle, QStringLiteral("5"), routine("mnuFileNew_Click"), count)) return;
    rows.assign(std::size_t(count), LutRow{});
    for (LutRow &r : rows) fillNew(r);
    rangeError = true;
    rebuildDue = true;
    changed = false;
    newTable = true;
    titleSuffix_ = GetText(kTextNewTable);
}

void LutEditor::fileOpen() {
    if (!SelectColorTableOptions(QStringLiteral("File Open Color Table"))) return;
    // A window opened without a usable image takes the calibration of the
    // image chosen now; otherwise it keeps the one it opened with.
    if (!calibrated_ && !LoadImageCalibration(ImgName)) return;
    rangeError = false;
    // The result is not checked. After a legend file or a failed read, rebuildDue still makes the
    // window redraw whatever the rows hold.
    Load_ColorTable(ClrName);
    rebuildDue = true;
    changed = false;
}

bool LutEditor::fileSave() {
    if (needsName() && !askName()) return false;
    if (!SaveColorTable()) return false;
    changed = false;
    return true;
}

bool LutEditor::fileSaveAs() {
    if (!askName()) return false;
    if (!SaveColorTable()) return false;
    changed = false;
    return true;
}

void LutEditor::rowsInsert() {
    // selFirst and selLast count rows from 1. The insert point is clamped so that a selection past
    // the end appends, and at least one row is inserted. Selecting rows 2 to 4 inserts three fresh
    // rows before row 2.
    const int first = std::clamp(selFirst, 1, classCount() + 1);
    const int n = std::max(1, selLast - selFirst + 1);
    LutRow fresh;
    fillNew(fresh);
    rows.insert(rows.begin() + (first - 1), std::size_t(n), fresh);
    changed = true;
    rebuildDue = true;
}

void LutEditor::rowsAppend() {
    int count = 0;
    if (!AskRowCount(kTextAppendPrompt, kTextAppendTitle, QStringLiteral("1"), routine("mnuRowsAppend"), count)) return;
    LutRow fresh;
    fillNew(fresh);
    rows.insert(rows.end(), std::size_t(count), fresh);
    changed = true;
    rebuildDue = true;
}

void LutEditor::rowsRemove() {
    // The selection is clipped to existing rows. An empty or out-of-range selection removes
    // nothing but still marks the table changed.
    const int first = std::max(selFirst, 1), last = std::min(selLast, classCount());
    if (first <= last) rows.erase(rows.begin() + (first - 1), rows.begin() + last);
    currentRow = std::min(currentRow, classCount());
    changed = true;
    rebuildDue = true;
}

void LutEditor::rowsDefine() {
    int count = 0;
    if (!AskRowCount(kTextDefinePrompt, kTextDefineTitle, QStringLiteral("10"), routine("mnuRowsDefine"), count))
        return;
    // Every existing row is replaced, not only the selected ones.
    rows.assign(std::size_t(count), LutRow{});
    for (LutRow &r : rows) fillNew(r);
    currentRow = std::min(currentRow, classCount());
    rangeError = true;
    changed = true;
    rebuildDue = true;
}

void LutEditor::rowsClear() {
    const int first = std::max(selFirst, 1), last = std::min(selLast, classCount());
    for (int r = first; r <= last; ++r) fillNew(rows[std::size_t(r - 1)]);
    changed = true;
    rebuildDue = true;
}

void LutEditor::fillLegend() {
    if (!inputAsker) return;
    const std::optional<QString> answer = inputAsker(
        GetTextOr(kTextDisplayUnits, "Display Units"), GetTextOr(kTextLegendFill, " Legend Fill"), QString());
    // A cancelled or empty answer leaves every legend as it was. Otherwise From 0.5, To 1.0 and
    // unit mm give "0.5 - 1.0 mm".
    if (!answer || answer->isEmpty()) return;
    const QString unit = oneLine(answer->trimmed());
    for (LutRow &r : rows) r.legend = r.from + QStringLiteral(" - ") + r.to + u' ' + unit;
    changed = true;
}

void LutEditor::CopyRowToChangeDialog(int r) {
    // entry is the record that the change dialog edits and that EvaluateMainGridChange reads back.
    if (r < 1 || r > classCount()) return;
    entry.From = GetGridDoubleX(r, 1);
    entry.To = GetGridDoubleX(r, 2);
    entry.Color = row(r).colour;
    entry.Legend = row(r).legend;
}

void LutEditor::setRangeChecking(bool on) {
    // The setting lives in the shared preferences as "Y" or "N", so it holds for later editors
    // too.
    Preferences.CheckLUTRangeValidity = on ? QStringLiteral("Y") : QStringLiteral("N");
}

bool LutEditor::rangeChecking() { return IsYes(Preferences.CheckLUTRangeValidity); }

void LutEditor::EvaluateMainGridChange(int r) {
    // With range checking on, a broken rule shows its message and stops the change, leaving any
    // bound already written in place. With it off, rangeError is set and the change goes on.
    if (r < 1 || r > classCount()) return;
    const bool checking = rangeChecking();
    const int last = classCount();
    // Neighbouring bounds lie one display step apart, and at least one
    // pixel class, so that they never fall into the same class.
    const double gap = std::max(step_, std::fabs(calibration_.slope));
    rangeError = false;
    auto broken = [&](const char *text) {
        if (checking) {
            message(QLatin1String(text));
            return true;
        }
        rangeError = true;
        return false;
    };
    // The not-greater form also counts equal bounds as broken.
    if (r > 1 && !(entry.From > GetGridDoubleX(r - 1, 1)) && broken(kFromBelowPrevious)) return;
    if (!(entry.To > entry.From) && broken(kFromAboveTo)) return;
    setBound(rows[std::size_t(r - 1)], 1, entry.From);
    if (r > 1 && GetGridDoubleX(r, 1) != entry.From) setBound(rows[std::size_t(r - 2)], 2, entry.From - gap);
    if (r < last && !(entry.To < GetGridDoubleX(r + 1, 2)) && broken(kToAboveNext)) return;
    setBound(rows[std::size_t(r - 1)], 2, entry.To);
    if (r < last && entry.To != GetGridDoubleX(r, 1)) setBound(rows[std::size_t(r)], 1, entry.To + gap);
    LutRow &changedRow = rows[std::size_t(r - 1)];
    changedRow.colour = entry.Color;
    changedRow.legend = oneLine(entry.Legend);
    changed = true;
}

// Column 3 is the swatch and goes to the colour chooser. Any other column opens the change dialog
// for the whole row. A missing seam or a cancelled dialog returns false with only currentRow and
// entry altered.
bool LutEditor::editRow(int r, int column) {
    if (r < 1 || r > classCount()) return false;
    currentRow = r;
    CopyRowToChangeDialog(r);
    if (column == 3) {
        if (!colourChooser) return false;
        const std::optional<qint32> chosen = colourChooser(row(r).colour, GetTextOr(kTextSelectColour, "Select color"));
        if (!chosen) return false;
        rows[std::size_t(r - 1)].colour = *chosen;
    } else {
        if (!lutChangeDialog || !lutChangeDialog(entry)) return false;
        EvaluateMainGridChange(r);
    }
    changed = true;
    rebuildDue = true;
    return true;
}

bool LutEditor::editClass(int r) { return editRow(r, 1); }

void LutEditor::moveClassBorder(int r, double position, int barWidth) {
    if (r < 1 || r > classCount()) return;
    currentRow = r;
    CopyRowToChangeDialog(r);
    // The last class has no right-hand border to drag, so its To stays as it is.
    if (r == classCount()) return;
    // position is in twips along a bar that is barWidth twips wide.
    entry.To = BarPositionToValue(position, barWidth, calibration_);
    EvaluateMainGridChange(r);
    rebuildDue = true;
}

void LutEditor::barReleased(int downX, double x, const std::vector<qint16> &lastWidths,
                            const std::vector<int> &currentWidths, int barWidth) {
    // changed is set even when no border moved.
    changed = true;
    // DraggedClass compares the press and release positions against the widths of the last
    // rebuild.
    const std::optional<int> moved = DraggedClass(downX, x, lastWidths);
    if (!moved) return;
    double border = 0;
    // The border is the sum of the current widths up to and including the moved class. Widths 300
    // and 450 with class 2 give 750.
    for (int c = 0; c < *moved && c < int(currentWidths.size()); ++c) border += currentWidths[std::size_t(c)];
    moveClassBorder(*moved, border, barWidth);
}

std::vector<double> LutEditor::toValues() const {
    std::vector<double> values;
    for (int r = 1; r <= classCount(); ++r) values.push_back(GetGridDoubleX(r, 2));
    return values;
}

void LutEditor::loadHistogram() {
    // The histogram is read once per editor. A failed read is not retried, and histogramReadable
    // records the outcome.
    if (histogramLoaded) return;
    histogramLoaded = true;
    histogramReadable = ReadImageHistogram(ImgName, QString(), histogram);
}

bool LutEditor::queryClose() {
    // An untouched table closes without asking. With changes, Yes saves, first asking for a name
    // when the table is new or its file is gone.
    if (!changed) return true;
    return CloseAfterSaveQuestion(
        QString(), routine("Form_QueryUnload"), [this] { return (!needsName() || askName()) && SaveColorTable(); });
}

}  // namespace colour
