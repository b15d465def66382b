/*
 * Carries out the legend editor's commands on the nine box texts. Loading and File Open read a
 * legend file through LoadLegendFile and then copy the shared legend parameters into the boxes,
 * while saving writes the boxes themselves with WriteLegendFile. Each command keeps `saved` as the
 * reference copy of the boxes and sets or clears the changed and new flags. The close check
 * compares the boxes with `saved` before it asks anything. Questions go through the file dialog,
 * the options dialog, the close question and the row pickers, and each caught exception is
 * reported under the name of the routine that the command stands for.
 */
#include "colour/legend_editor.h"

#include "commands/browse_field.h"
#include "commands/close_question.h"
#include "commands/colour_table_options.h"
#include "commands/picker_choices.h"
#include "core/error_reporter.h"
#include "core/file_dialog.h"
#include "core/file_names.h"
#include "core/fonts.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/shown_name.h"

#include <exception>

namespace colour {

namespace {

constexpr qint16 kTextTitle = 7399;
constexpr qint16 kTextNew = 6401;
constexpr qint16 kTextSaveAs = 5300;
constexpr qint16 kTextChanged = 8250;
constexpr qint16 kTextExitTitle = 8251;
constexpr qint16 kTextWishToSave = 8223;
constexpr qint16 kTextLegendFile = 1515;  // "&Legend File"

// The legend files that the save dialog shows first: "*.leg", and those of
// the extension of the legend `name` where it has another.
QString legendFilter(const QString &name) {
    // "*.leg" always comes first. The name's own extension is added only when it is more than the
    // dot, holds no wildcard and is not .leg in any letter case, so a name ending in ".txt" gives
    // "*.leg;*.txt".
    QString patterns = QStringLiteral("*.leg");
    QString drive, directory, file, extension;
    ParseFileName(name, drive, directory, file, extension);
    if (extension.size() > 1 && !extension.contains(u'*') && !extension.contains(u'?') &&
        extension.compare(QLatin1String(".leg"), Qt::CaseInsensitive) != 0)
        patterns += QStringLiteral(";*") + extension;
    // The menu text, with its accelerator ampersand removed, becomes the filter's description
    // before the '|' that separates it from the patterns.
    return GetText(kTextLegendFile).remove(u'&') + u'|' + patterns;
}

QString routine(const char *name) { return QStringLiteral("FormLegend.") + QLatin1String(name); }

// Every exception caught in this file is shown with its what() text under "FormLegend." followed
// by the routine name.
void report(const std::exception &e, const char *name) { ErrorMessage(QString::fromUtf8(e.what()), routine(name)); }

// A font description as the font dialog would give it back unchanged.
QString fontDescription(const QString &text) {
    QString name;
    // These are the values that FontToText receives for any part of the description that
    // FontFromText leaves unset.
    qint16 size = 8;
    bool strike = false, underline = false, italic = false, bold = false;
    FontFromText(text, name, size, strike, underline, italic, bold);
    return FontToText(name, size, strike, underline, italic, bold);
}

}  // namespace

// Entries 1 and 5 allow 2 to 255 categories and entry 3 allows 2 to 100; in each of these the hint
// is shown and the box keeps its text. Entry 4 hides the hint and writes "4" into the box. Entry 2
// and any other number hide the hint and empty the box.
CategoryHint LegendTypeHint(int entry) {
    switch (entry) {
        case 1:
        case 5:
            return {QStringLiteral("[2 - 255]"), true, std::nullopt};
        case 3:
            return {QStringLiteral("[2 - 100]"), true, std::nullopt};
        case 4:
            return {QStringLiteral("[4]"), false, QStringLiteral("4")};
        default:  // 2 Unique Values, or no entry chosen
            return {QString(), false, QString()};
    }
}

int LegendTypeEntry(const QString &typeText) {
    // Only the first character decides, so "3 ..." gives 3. digitValue gives -1 for a non-digit,
    // and the range test turns that, 0, or a digit past the list into 0.
    const int digit = typeText.isEmpty() ? -1 : typeText.at(0).digitValue();
    return digit >= 1 && digit <= kLegendTypeCount ? digit : 0;
}

QString LegendEditor::title() const { return GetText(kTextTitle) + titleSuffix_; }

void LegendEditor::load() {
    try {
        // The flags are cleared before the read, so a file that fails to read leaves an editor
        // that is neither changed nor new.
        changed = false;
        newLegend = false;
        if (!LoadLegendFile(LegName)) return;
        FillOptionBoxes();
        // The saved copy is taken after the boxes are filled, so an untouched legend compares
        // equal and closing asks nothing.
        saved = boxes;
    } catch (const std::exception &e) {
        report(e, "FormLoad");
    }
}

void LegendEditor::FillOptionBoxes() {
    try {
        int type = LegendTypeEntry(LegType);
        // A type text that names no list entry is shown as entry 1, so the type box starts with a
        // number and a name.
        if (type == 0) type = 1;
        boxes[kLegendType] = QString::number(type) + u' ' + LegendTypeName(type);
        boxes[kLegendCategories] = QString::number(NrOfCategories);
        boxes[kLegendScheme] = ClrScheme;
        boxes[kLegendRange] = LegRange;
        boxes[kLegendTitle] = LegTitle;
        boxes[kLegendDataMin] = LegDataMin;
        boxes[kLegendDataMax] = LegDataMax;
        boxes[kLegendFont] = TextFont;
        boxes[kLegendTextColor] = QString::number(TextColor);
        titleSuffix_ = ShownCaption(QStringLiteral(" - "), ParseFileNameFor(QStringLiteral("FILE"), LegName));
    } catch (const std::exception &e) {
        report(e, "FillOptionBoxes");
    }
}

bool LegendEditor::SaveLegendFile() {
    try {
        QString error;
        // On failure the writer's error text is reported and nothing below runs. The title, the
        // saved copy and the flags keep their old values, so the close check still sees the
        // changes.
        if (!WriteLegendFile(LegName, boxes, error)) {
            ErrorMessage(error, routine("SaveLegendFile"));
            return false;
        }
        titleSuffix_ = ShownCaption(QStringLiteral(" - "), ParseFileNameFor(QStringLiteral("FILE"), LegName));
        saved = boxes;
        changed = false;
        newLegend = false;
        return true;
    } catch (const std::exception &e) {
        report(e, "SaveLegendFile");
        return false;
    }
}

void LegendEditor::fileNew() {
    try {
        // The boxes and the saved copy are both emptied, so an empty new legend counts as
        // unchanged. LegName is kept, and newLegend makes the next save ask for a name.
        boxes = {};
        saved = {};
        newLegend = true;
        changed = false;
        titleSuffix_ = GetText(kTextNew);
    } catch (const std::exception &e) {
        report(e, "mnuFileNew_Click");
    }
}

void LegendEditor::fileOpen() {
    try {
        if (!SelectLegendFileOptions(QStringLiteral("File Open Legend File"))) return;
        // A file that does not read leaves the boxes as they are; LegName
        // already names it, so a later save writes there.
        if (!LoadLegendFile(LegName)) return;
        FillOptionBoxes();
        // The loaded texts become the reference for later comparisons.
        saved = boxes;
        newLegend = false;
        changed = false;
    } catch (const std::exception &e) {
        report(e, "mnuFileOpen_Click");
    }
}

bool LegendEditor::askName() {
    try {
        // The dialog starts at the current name, and its filter follows that name's extension. A
        // cancelled dialog or an empty answer leaves LegName untouched and returns false.
        QString name = LegName;
        if (!GetFileName(name, kFileDialogSave, GetText(kTextSaveAs), legendFilter(name)) || name.isEmpty())
            return false;
        LegName = name;
        return true;
    } catch (const std::exception &e) {
        report(e, "mnuFileSaveAs_Click");
        return false;
    }
}

// Unlike fileSave, this test also asks for a name when the file no longer exists on disk.
bool LegendEditor::needsName() const { return newLegend || LegName.isEmpty() || !FileExists(LegName); }

bool LegendEditor::fileSave() {
    // A legend begun with File New is never saved over the file opened
    // before it, and a legend without a file name asks for one.
    if ((newLegend || LegName.isEmpty()) && !askName()) return false;
    return SaveLegendFile();
}

// The name is always asked for. After a failed write, LegName still holds the newly chosen name.
bool LegendEditor::fileSaveAs() { return askName() && SaveLegendFile(); }

void LegendEditor::compareBoxes() {
    // This only ever sets the flag. A change once seen stays recorded even if the boxes are later
    // edited back.
    if (boxes != saved) changed = true;
}

bool LegendEditor::queryClose() {
    compareBoxes();
    if (!changed) return true;
    // The lambda is the Yes branch: a legend without a usable file is asked for a name first, and
    // false keeps the window open.
    return veldra::commands::CloseAfterQuestion({.text = GetText(kTextChanged) + NewLine() + GetText(kTextWishToSave),
                                                 .title = GetText(kTextExitTitle),
                                                 .routine = routine("Form_QueryUnload")},
                                                [this] { return (!needsName() || askName()) && SaveLegendFile(); });
}

void LegendEditor::browseText() {
    try {
        // An unbound colour picker makes the button do nothing.
        const auto &pickers = *veldra::commands::rowPickers;
        if (!pickers.colour) return;
        // The flag is reset before the picker runs so that a value from an earlier use cannot hide
        // this choice. The picker reports through EGACancelled and ColorChoice.
        EGACancelled = false;
        pickers.colour();
        if (!EGACancelled) boxes[kLegendTextColor] = QString::number(ColorChoice);
    } catch (const std::exception &e) {
        report(e, "BrowseText_Click");
    }
}

void LegendEditor::browseFont() {
    try {
        const QString start = boxes[kLegendFont].isEmpty() ? lastFont_ : boxes[kLegendFont];
        const auto &pickers = *veldra::commands::rowPickers;
        std::optional<QString> chosen;
        // Without a font picker, chosen stays empty and the box receives the start font in its
        // normalized form.
        if (pickers.font) chosen = pickers.font(start);
        // A cancelled dialog still hands back the font it showed.
        lastFont_ = chosen ? *chosen : fontDescription(start);
        boxes[kLegendFont] = lastFont_;
    } catch (const std::exception &e) {
        report(e, "BrowseFont_Click");
    }
}

}  // namespace colour
