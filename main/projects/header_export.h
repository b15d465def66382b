// The export of an image's header: the header stored in the image file, as
// 20 rows of a key and a value, written to a text file ("key TAB value"
// lines, CR LF) or to a workbook (labels in column A, values as text cells in
// column B), as the user chooses in the file dialog.
#pragma once

#include "mvp5.h"

#include "core/seam.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

struct HeaderExportRow {
    QString key;    // of the text file ("Title:", "LowerLimit")
    QString label;  // of the workbook's column A ("Title")
    QString value;  // the same in both
};
using HeaderExportRows = std::array<HeaderExportRow, 20>;

// The rows of `header`, read from the image `imageName`: the path, the title,
// the type's and the projection's entry texts ("0, Generic" and "0, None"
// for codes the lists lack), then the numbers in the header's order, the
// parallels only for the conic projections and the six values only for the
// user-defined types 200 and 216 ("NA" otherwise). Reals with "." as decimal
// mark, whatever the locale.
HeaderExportRows HeaderExportTable(const QString &imageName, const ImageHeader &header);

// The text file: each row's key, a TAB and its value, ended by CR LF, in
// UTF-8.
QByteArray HeaderExportText(const HeaderExportRows &rows);

// The workbook file: one sheet whose row r holds row r's label in column A
// and its value in column B, both as text cells; each column as wide as its
// longest text and a margin (the writer cannot fit columns itself). False
// with the writer's reason in `error`.
bool HeaderExportWorkbook(const HeaderExportRows &rows, QByteArray &bytes, QString &error);

// True when the name ends in ".xls" or ".xlsx" (any case): the workbook
// route. Everything else, whatever its directories are called, is text.
bool IsWorkbookName(const QString &path);

// The file an export writes for the name chosen in the dialog: ".txt" added
// to a name without an extension; a name ending in ".xls" becomes the
// ".xlsx" beside it (the x in the case of the s).
QString ExportFilePath(const QString &chosen);

// Starts the statistics viewer on a file (the program's binding starts none
// while a request is served and reports a failure under `routine`).
using StatisticsViewer = std::function<void(const QString &file, const QString &routine)>;
inline Seam<StatisticsViewer> statisticsViewer;

// The Export button: asks for the file ("Select Header File"; Cancel writes
// nothing), asks before replacing an existing one (No writes nothing), reads
// the header of `imageName` through the processing library and writes the
// file whole or not at all. A workbook opens in the statistics viewer when
// the preference OpenStatsAppl is "Y". Failures are reported through
// ErrorMessage: the engine's own message when the header cannot be read,
// otherwise under "FormHeader.btnExport_Click". True when a file was
// written.
bool ExportImageHeader(const QString &imageName);
