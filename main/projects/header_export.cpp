/*
 * Exports one image's header as a two-column table, written either as a text file or as a
 * workbook. ExportImageHeader asks for a file name, settles its extension and confirms replacing
 * an existing file. It then checks and reads the header through header_engine and builds rows with
 * HeaderExportTable. The rows are turned into bytes, a workbook that another program has open is
 * refused, and the file is written whole. Each failure is reported with ErrorMessage under
 * kExportRoutine and gives false; declining a question gives false without a report.
 */
#include "projects/header_export.h"

#include "commands/command_seams.h"
#include "core/error_reporter.h"
#include "core/file_dialog.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/reason_text.h"
#include "core/settings_store.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "core/whole_file.h"
#include "projects/header_engine.h"
#include "projects/header_fields.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "workbook/workbook.h"
#include "workbook/workbook_lock.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

constexpr qint16 kTextSelectHeaderFile = 9138;  // "Select Header File"
constexpr qint16 kTextReplaceFile = 9139;       // "The file %1 already exists. Do you want to replace ..."

// Every report of the export is made under this routine name.
const QString kExportRoutine = QStringLiteral("FormHeader.btnExport_Click");
// Written in place of values that do not apply to the header's projection or image type.
const QString kNotAvailable = QStringLiteral("NA");
// Characters a workbook column has beyond its longest text.
constexpr double kColumnMargin = 2;
constexpr qint16 kTextCannotWriteFile = 8483;      // "Unable to write file %1"
constexpr qint16 kTextCannotWriteWorkbook = 8484;  // "Unable to write workbook %1"

QString cannotWriteWorkbook(const QString &path) {
    return GetTextOr(kTextCannotWriteWorkbook, "Unable to write workbook %1").arg(ShownName(path));
}

QString real(double value) { return HeaderRealText(value, u'.'); }
QString integer(qint16 value) { return HeaderIntegerText(value); }

// A file written whole or not at all: an existing one keeps its content
// until the new one is complete.
bool writeWhole(const QString &path, const QByteArray &bytes, const QString &image, QString &error) {
    QString reason;
    if (!SaveFileWhole(path, bytes, &reason, {.read = {image}})) {
        // The message names the file and carries SaveFileWhole's reason.
        error = WithReason(GetTextOr(kTextCannotWriteFile, "Unable to write file %1").arg(ShownName(path)), reason);
        return false;
    }
    return true;
}

}  // namespace

// Parallels are written only when the projection uses them, and the limits, slope, intercept and
// decimals only for listed user image types; otherwise each shows "NA". For a projection without
// parallels, for example, both Parallel1 and Parallel2 read "NA". A type or projection with no
// entry text falls back to the text of entry 0.
HeaderExportRows HeaderExportTable(const QString &imageName, const ImageHeader &h) {
    const bool parallels = UsesParallels(h.Projection);
    const bool values = IsListedUserType(h.ImageType);
    auto parallel = [&](double v) { return parallels ? real(v) : kNotAvailable; };
    auto whole = [&](qint16 v) { return values ? integer(v) : kNotAvailable; };
    auto fraction = [&](double v) { return values ? real(v) : kNotAvailable; };
    QString type = EntryTextOf(ImageTypeEntries(), h.ImageType);
    if (type.isEmpty()) type = EntryTextOf(ImageTypeEntries(), 0);
    QString projection = EntryTextOf(ProjectionEntries(), h.Projection);
    if (projection.isEmpty()) projection = EntryTextOf(ProjectionEntries(), 0);
    // The key is the label plus its separator and is used by the text export; the workbook uses
    // the bare label.
    auto row = [](const char *label, const char *separator, QString value) {
        const QString name = QString::fromLatin1(label);
        return HeaderExportRow{name + QString::fromLatin1(separator), name, std::move(value)};
    };
    return {
        row("Image name", ":", imageName),
        row("Title", ":", HeaderTitle(h)),
        row("ImageType", ":", type),
        row("Projection", ":", projection),
        row("Height", ":", integer(h.Height)),
        row("Width", ":", integer(h.Width)),
        row("LatCenter", ":", real(h.LatCenter)),
        row("LongCenter", ":", real(h.LongCenter)),
        row("XCenter", ":", real(h.XCenter)),
        row("YCenter", ":", real(h.YCenter)),
        row("DX", ":", real(h.DX)),
        row("DY", ":", real(h.DY)),
        row("Parallel1", ":", parallel(h.Parallel1)),
        row("Parallel2", ":", parallel(h.Parallel2)),
        // The keys of the three limits carry no colon.
        row("LowerLimit", "", whole(h.LowerLimit)),
        row("UpperLimit", "", whole(h.UpperLimit)),
        row("MissingValue", "", whole(h.MissingValue)),
        row("Slope", ":", fraction(h.Slope)),
        row("Intercept", ":", fraction(h.Intercept)),
        row("Decimals", ":", whole(h.Decimals)),
    };
}

// Builds one sheet with labels in column 0 and values in column 1. Each column is as wide as its
// longest text plus kColumnMargin, so a longest text such as "MissingValue" (12 characters) gives
// a width of 14. On failure only `error` is set and `bytes` is left untouched.
bool HeaderExportWorkbook(const HeaderExportRows &rows, QByteArray &bytes, QString &error) {
    engine::Workbook book;
    engine::Worksheet &sheet = book.sheets.emplace_back();
    sheet.column_widths.assign(2, 0.0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QString texts[] = {rows[r].label, rows[r].value};
        for (std::size_t c = 0; c < std::size(texts); ++c) {
            sheet.set(r, c, engine::WorkbookCell::of_text(texts[c].toStdString()));
            sheet.column_widths[c] = std::max(sheet.column_widths[c], double(texts[c].size()) + kColumnMargin);
        }
    }
    std::string written, reason;
    if (!engine::workbook_bytes(book, written, reason)) {
        error = QString::fromStdString(reason);
        return false;
    }
    bytes = QByteArray::fromStdString(written);
    return true;
}

QByteArray HeaderExportText(const HeaderExportRows &rows) {
    QByteArray text;
    // Each row becomes a line of the key, a tab and the value, encoded in UTF-8.
    for (const HeaderExportRow &row : rows) text += (row.key + u'\t' + row.value + NewLine()).toUtf8();
    return text;
}

bool IsWorkbookName(const QString &path) {
    return path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

// Only the file name part is searched for a dot, so dots in folder names do not count:
// "C:/a.b/hdr" becomes "C:/a.b/hdr.txt". An ".xls" name gets an x in matching case, so "A.XLS"
// becomes "A.XLSX" and "a.xls" becomes "a.xlsx". Because of this, an ".xls" workbook is never
// written.
QString ExportFilePath(const QString &chosen) {
    if (!QFileInfo(chosen).fileName().contains(u'.')) return chosen + QStringLiteral(".txt");
    if (chosen.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return chosen + (chosen.endsWith(u'S') ? u'X' : u'x');
    return chosen;
}

bool ExportImageHeader(const QString &imageName) {
    FileDialogRequest request;
    request.action = kFileDialogSave;
    request.title = GetTextOr(kTextSelectHeaderFile, "Select Header File");
    request.fileName = QStringLiteral("*.txt;*.xls");
    request.filters = FileDialogFilters(FileTypeFilter);
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = false;  // asked below, of the file really written
    const FileChooser &chooser = *fileChooser;
    // Without a file chooser the export is reported and given up before anything is asked.
    if (!chooser) {
        ErrorMessage(QStringLiteral("No file dialog available"), kExportRoutine);
        return false;
    }
    const std::optional<QString> chosen = chooser(request);
    // Both a missing answer and an empty name count as a cancel and give false without a report.
    if (!chosen || chosen->isEmpty()) return false;

    const QString path = ExportFilePath(*chosen);
    // Anything of that name counts, hidden files too: it would be replaced.
    if (QFileInfo::exists(path)) {
        const QString question =
            GetTextOr(kTextReplaceFile, "The file %1 already exists. Do you want to replace the existing file?")
                .arg(ShownName(path));
        if (!veldra::commands::askYesNo(question, QCoreApplication::applicationName())) return false;
    }

    ImageHeader header{};
    // The image is checked and read only once the target name is settled; CheckImageFile and
    // LoadImageHeader have already reported their failure.
    if (!CheckImageFile(imageName, kExportRoutine) || !LoadImageHeader(imageName, header, kExportRoutine)) return false;
    const HeaderExportRows rows = HeaderExportTable(imageName, header);

    const bool workbook = IsWorkbookName(path);
    QByteArray bytes;
    QString error;
    // Workbook bytes are built before any file is touched, so a failure here leaves an existing
    // file as it was.
    if (workbook && !HeaderExportWorkbook(rows, bytes, error)) {
        ErrorMessage(WithReason(cannotWriteWorkbook(path), error), kExportRoutine);
        return false;
    }
    if (!workbook) bytes = HeaderExportText(rows);
    // A workbook that a spreadsheet program has open would lose the export
    // at the program's next save.
    std::string inUse;
    // Only a file that already exists is checked, and the engine's reason is folded onto one line
    // of the report.
    if (workbook && QFileInfo::exists(path) && engine::workbook_in_use(QFile::encodeName(path).toStdString(), inUse)) {
        ErrorMessage(WithReason(cannotWriteWorkbook(path), OneLine(QString::fromStdString(inUse))), kExportRoutine);
        return false;
    }
    if (!writeWhole(path, bytes, imageName, error)) {
        ErrorMessage(error, kExportRoutine);
        return false;
    }
    // Only a workbook is opened afterwards, and only when the preference says yes and a statistics
    // viewer is set.
    if (workbook && IsYes(Preferences.OpenStatsAppl) && statisticsViewer) statisticsViewer(path, kExportRoutine);
    return true;
}
