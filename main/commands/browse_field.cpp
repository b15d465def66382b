/*
 * Gives the option dialog's browse button its action for each row type. ProgramRowPickers binds
 * the picker seam to the program's dialogs: style pickers, the field form, and the font and file
 * dialogs. For colour, style and field rows, BrowseField copies the row's text into a shared
 * choice variable, runs the matching picker, and copies the choice back into the row. The font,
 * file and data-range pickers return an optional value instead, and getting nothing back leaves
 * the row's text unchanged.
 */
#include "browse_field.h"

#include "form_crop.h"
#include "options_form.h"
#include "param_ref.h"
#include "parameter_lookup.h"
#include "picker_choices.h"
#include "style_pickers.h"

#include "core/file_dialog.h"
#include "core/file_names.h"
#include "core/fonts.h"
#include "core/numbers.h"
#include "core/parameters.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>

namespace veldra::commands {

namespace {

// The stored font text is decoded into a QFont to start the dialog from, and the chosen font is
// encoded back the same way.
std::optional<QString> chooseFont(const QString &startFont) {
    QString name;
    qint16 size = 8;
    bool strike = false, underline = false, italic = false, bold = false;
    FontFromText(startFont, name, size, strike, underline, italic, bold);
    QFont start(name, size);
    start.setStrikeOut(strike);
    start.setUnderline(underline);
    start.setItalic(italic);
    start.setBold(bold);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, start, QApplication::activeWindow());
    if (!ok) return std::nullopt;
    // A font given in pixels reports a point size of -1, so the size falls back to 8.
    return FontToText(font.family(),
                      qint16(font.pointSize() > 0 ? font.pointSize() : 8),
                      font.strikeOut(),
                      font.underline(),
                      font.italic(),
                      font.bold());
}

// A single-file row uses AnyFile so the user can also type a name that does not exist yet.
// filterIndex counts from 1, and a value out of range keeps the dialog's default filter.
std::optional<QStringList> chooseFiles(const RowFileRequest &request) {
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.directory);
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(request.filters);
    if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.filterIndex - 1));
    // A cancelled dialog, or one with nothing selected, gives nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles();
}

// Writes the text into the named parameter variable when one exists; any conversion error is
// collected and then ignored.
void setShared(const char *key, const QString &text) {
    if (const auto ref = parameterVariable(QString::fromLatin1(key))) {
        QString error;
        assignFromText(*ref, text, &error);
    }
}

// Gives an empty text when no parameter of that name exists.
QString sharedText(const char *key) {
    const auto ref = parameterVariable(QString::fromLatin1(key));
    return ref ? paramText(*ref) : QString();
}

// The table whose fields the field picker lists: the text of the dialog's
// row FieldSourceRow, empty when that is no row.
QString fieldSourceTable() {
    // BrowseField sets FieldSourceRow to the row just above the field row before it runs the field
    // picker.
    const int source = FieldSourceRow;
    if (source < 0 || source >= kOptionRows) return QString();
    return FormOpts().rows[std::size_t(source)].text;
}

void browseFile(OptionRow &row) {
    QString drive, directory, name, extension;
    ParseFileName(row.text, drive, directory, name, extension);
    // With no extension the search is for ".*", so filterIndexFor looks for the all-files pattern.
    if (extension.isEmpty()) extension = QStringLiteral(".*");
    RowFileRequest request;
    request.title = row.prompt;
    request.directory = drive + directory;
    request.filters = FileDialogFilters(FileTypeFilter);
    request.filterIndex = filterIndexFor(extension, FileTypeFilter);
    request.multiple = row.type == MultiFileType;
    const RowPickers &pickers = *rowPickers;
    // An unset files picker behaves like a cancelled dialog.
    const auto chosen = pickers.files ? pickers.files(request) : std::nullopt;
    // A cancelled dialog keeps the text already in the row.
    if (!chosen) return;
    if (row.type == MultiFileType)
        row.text = multiFileText(*chosen);
    else if (!chosen->isEmpty())
        row.text = chosen->first();
}

}  // namespace

RowPickers ProgramRowPickers() {
    RowPickers p;
    p.colour = [] { showStylePicker(PickerKind::Colour); };
    p.line = [] { showStylePicker(PickerKind::Line); };
    p.fill = [] { showStylePicker(PickerKind::Fill); };
    p.point = [] { showStylePicker(PickerKind::Point); };
    p.field = [] { showFormCrop(fieldSourceTable()); };
    p.font = chooseFont;
    p.files = chooseFiles;
    return p;
}

// filterText holds pairs of "description|pattern". Each pair is joined with a closing "|" and
// uppercased, and the last pair that contains the extension wins; 8 is returned when no pair
// matches. Example: ".txt" against "Text (*.txt)|*.txt|All (*.*)|*.*" gives 1, while ".*" gives 2.
int filterIndexFor(const QString &extension, const QString &filterText) {
    const QString wanted = extension.toUpper();
    const QStringList parts = filterText.split(QLatin1Char('|'));
    int index = 8;
    for (qsizetype pair = 0; pair * 2 < parts.size(); ++pair) {
        const QString text =
            (parts.at(pair * 2) + QLatin1Char('|') + parts.value(pair * 2 + 1) + QLatin1Char('|')).toUpper();
        if (!wanted.isEmpty() && text.contains(wanted)) index = int(pair) + 1;
    }
    return index;
}

// Example: paths a and b give "LIST, A, 1, a, 2, b". Empty paths are skipped and do not advance
// the count.
QString multiFileText(const QStringList &paths) {
    QString text = QStringLiteral("LIST, A");
    int count = 0;
    for (const QString &path : paths) {
        if (path.isEmpty()) continue;
        text += QStringLiteral(", ") + QString::number(++count) + QStringLiteral(", ") + path;
    }
    return text;
}

}  // namespace veldra::commands

using namespace veldra::commands;

void BrowseField(int k) {
    // An index outside the dialog's rows does nothing.
    if (k < 0 || k >= kOptionRows) return;
    OptionRow &row = FormOpts().rows[std::size_t(k)];
    const RowPickers &pickers = *rowPickers;
    auto runPicker = [](const std::function<void()> &picker) {
        if (picker) picker();
    };
    switch (row.type) {
        case EGAtype: {
            quint8 colour = 0;
            // A text that is not a byte value leaves the picker closed and the row unchanged.
            if (textToByte(row.text, colour) != NumberError::None) return;
            ColorChoice = colour;
            runPicker(pickers.colour);
            row.text = QString::number(ColorChoice);
            break;
        }
        case CropType: {
            // Row 0 has no row above it to name the table, so nothing happens.
            if (k == 0) return;
            FieldChoice = row.text;
            FieldSourceRow = int16_t(k - 1);
            runPicker(pickers.field);
            row.text = FieldChoice;
            // The table and its field change at once, whatever the dialog's outcome.
            setShared("DatName", FormOpts().rows[std::size_t(k - 1)].text);
            setShared("DatField", row.text);
            break;
        }
        case FillType:
        case LineType:
        case PointType: {
            qint16 value = 0;
            if (textToInteger16(row.text, value) != NumberError::None) return;
            // Binds to the shared choice variable of this row's style, so the picker and the
            // write-back use the same value.
            int16_t &choice = row.type == FillType ? FillChoice : row.type == LineType ? LineChoice : PointChoice;
            choice = value;
            runPicker(row.type == FillType ? pickers.fill : row.type == LineType ? pickers.line : pickers.point);
            row.text = QString::number(choice);
            break;
        }
        case ListFileType:
            // Without the list builder the button still lets the user pick an
            // existing list file, instead of doing nothing.
            if (pickers.listBuilder)
                row.text = pickers.listBuilder(row.text);
            else
                browseFile(row);
            break;
        case FontType: {
            if (!pickers.font) return;
            // The dialog starts from the TextFont parameter, not from the row's text; a cancelled
            // dialog keeps the row as it was.
            if (const auto font = pickers.font(sharedText("TextFont"))) row.text = *font;
            break;
        }
        case YesNoType:
            break;
        case ColorTableType:
            runPicker(pickers.colourTableEditor);
            break;
        case DataMinType:
        case DataMaxType: {
            if (!pickers.dataRange) return;
            // The range is looked up for the current DatName and DatField; the row takes its
            // minimum or its maximum, formatted as a float parameter.
            if (const auto range = pickers.dataRange(sharedText("DatName"), sharedText("DatField"))) {
                float value = row.type == DataMinType ? range->first : range->second;
                row.text = paramText(&value);
            }
            break;
        }
        default:
            browseFile(row);
            break;
    }
}
