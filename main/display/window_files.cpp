#include "display/window_files.h"

#include "display/bitmap_paint.h"
#include "display/gif_writer.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/picture_box.h"
#include "display/table_lines.h"
#include "display/text_document.h"
#include "display/window_owner.h"

#include "core/error_reporter.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "core/text_file.h"
#include "core/whole_file.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTextCursor>

#include <algorithm>
#include <vector>

namespace {

constexpr qint16 kTextPictureNotWritten = 8467;  // "The picture could not be written"

// The hourglass pointer while a routine works; the default pointer and the
// pending messages again when it ends, also before its error report.
class Hourglass {
public:
    Hourglass() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    ~Hourglass() { end(); }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
    void end() {
        if (ended_) return;
        ended_ = true;
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
    }

private:
    bool ended_ = false;
};

qint16 clamp16(int v) { return static_cast<qint16>(std::clamp(v, -32768, 32767)); }

// The document's text with LF between its lines, every character as typed
// (the plain-text form would turn no-break spaces into blanks).
QString textOf(const QPlainTextEdit &box) {
    QString text = box.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// Writes the text `bytes` to `file` whole or not at all; false with
// `error` set. A text a window shows is what a text window edits.
bool saveWhole(const QString &file, const QByteArray &bytes, QString &error) {
    return SaveFileWhole(file, bytes, &error, {.writes = {QStringLiteral("TxtName")}});
}

}  // namespace

// ---------------------------------------------------------------------------
// Pictures

void WindowFiles::resizeToBitmap(int width, int height) {
    // Only a window in its normal state: a minimized or maximized window
    // keeps its size.
    if (window_.isMinimized() || window_.isMaximized()) return;
    const QPoint place = window_.pos();
    owner_.SetClientSize(QSize(width + Preferences.SubWinX1 + Preferences.SubWinX2,
                               height + Preferences.SubWinY1 + Preferences.SubWinY2));
    window_.move(place);
}

bool WindowFiles::BitmapLoad(qint16 x, qint16 y, Paint paint) {
    const QString routine = QStringLiteral("FormSub.BitmapLoad");
    Hourglass hourglass;
    const QPoint at(x < 0 ? Preferences.SubWinX1 : x, y < 0 ? Preferences.SubWinY1 : y);
    QString error;
    const QImage picture = ReadPictureFile(BmpName, &error);
    if (picture.isNull()) {
        hourglass.end();
        NoteDisplayFailure();
        ErrorMessage(error, routine);
        return false;
    }
    const BitmapWindow window = CompleteBitmapWindow({BmpX1, BmpY1, BmpX2, BmpY2}, picture.size());
    BmpX1 = clamp16(window.x1);
    BmpY1 = clamp16(window.y1);
    BmpX2 = clamp16(window.x2);
    BmpY2 = clamp16(window.y2);
    // The window's pixels, its last column and row included.
    const int w = window.width();
    const int h = window.height();
    const bool opening = paint == Paint::Open;
    if (opening) resizeToBitmap(w, h);
    PaintPicture(picture_.Picture(), picture, window, at);
    picture_.update();
    if (opening) {
        // The georeference places maps and answers coordinate queries; a
        // bitmap without one (corners alike) leaves the window unplaced.
        if (BmpGeoX1 != BmpGeoX2 && BmpGeoY1 != BmpGeoY2) MVD5(DisplayWindowInitBitmap)
        (BmpX1, BmpY1, BmpX2, BmpY2, clamp16(w), clamp16(h), BmpGeoX1, BmpGeoY1, BmpGeoX2, BmpGeoY2);
        else if (identity_.DisplayId > 0) MVD5(DisplayWindowClearScale)();
    }
    return true;
}

bool WindowFiles::BitmapSize() {
    QString error;
    const QImage picture = ReadPictureFile(BmpName, &error);
    if (picture.isNull()) {
        NoteDisplayFailure();
        ErrorMessage(error, QStringLiteral("FormSub.BitmapSize"), 0);
        return false;
    }
    drawing_.PlaceWidth = clamp16(picture.width());
    drawing_.PlaceHeight = clamp16(picture.height());
    return true;
}

// A picture save writes pictures: a picture that a window shows (File Open
// Bitmap, Draw Bitmap) is what the user saves anew, no input of it, while an
// image or a map a window shows stays refused.
const SaveInputs kPictureSave{.writes = {QStringLiteral("BmpName")}};

bool WindowFiles::BitmapSave() {
    Hourglass hourglass;
    const QImage &picture = picture_.Picture();
    if (GifOutput && BmpName.right(4).toUpper() == QLatin1String(".GIF")) {
        // The writer reports its own failure.
        return clsGIF().SaveGIF(picture, BmpName, kPictureSave);
    }
    WholeFile out(BmpName, kPictureSave);
    QString error;
    bool saved = out.open(&error);
    if (saved) {
        if (!picture.convertToFormat(QImage::Format_RGB32).save(out.device(), "BMP"))
            out.fail(GetTextOr(kTextPictureNotWritten, "The picture could not be written"));
        saved = out.commit(&error);
    }
    if (!saved) {
        hourglass.end();
        ErrorMessage(WithReason(ShownName(BmpName), error), QStringLiteral("FormSub.BitmapSave"), 0);
    }
    return saved;
}

// ---------------------------------------------------------------------------
// Text

bool WindowFiles::TextLoad(QWidget *pictureBox, const QString &file) {
    QPlainTextEdit &box = text_;
    // An endless input or a line no text holds never reaches the text box.
    if (QString error; !CheckWindowTextFile(file, &error)) {
        NoteDisplayFailure();
        ErrorMessage(error, QStringLiteral("FormSub.TextLoad"));
        return false;
    }
    QFile in(file);
    const bool read = in.open(QIODevice::ReadOnly);
    const QByteArray bytes = read ? in.readAll() : QByteArray();
    if (!read || in.error() != QFileDevice::NoError) {
        NoteDisplayFailure();
        ErrorMessage(WithReason(ShownName(file), in.errorString()), QStringLiteral("FormSub.TextLoad"));
        return false;
    }
    const DecodedText decoded = DecodeTextFile(bytes);
    if (pictureBox != nullptr) pictureBox->hide();
    grid_.hide();
    box.hide();
    const bool heldText = !box.document()->isEmpty();
    if (heldText) {
        // In place of the selection; the file's encoding counts as well.
        QTextCursor cursor = box.textCursor();
        cursor.insertText(decoded.text);
        box.setTextCursor(cursor);
        textLatin1_ = textLatin1_ && decoded.latin1;
    } else {
        box.setPlainText(decoded.text);
        textLatin1_ = decoded.latin1;
        textFile_ = file;
    }
    box.show();
    textChanged_ = heldText;
    return true;
}

bool WindowFiles::TextSave() {
    QString error;
    if (!saveWhole(TxtName, EncodeTextFile(textOf(text_), textLatin1_), error)) {
        ErrorMessage(WithReason(ShownName(TxtName), error), QStringLiteral("FormSub.TextSave"));
        return false;
    }
    textChanged_ = false;
    textFile_ = TxtName;
    return true;
}

// ---------------------------------------------------------------------------
// Tables

void WindowFiles::GridLoad() {
    QTableWidget &grid = grid_;
    picture_.hide();
    text_.hide();
    grid.show();
    // An endless input or a line no table holds never reaches the grid.
    if (QString error; !CheckWindowTextFile(DatName, &error)) {
        NoteDisplayFailure();
        ErrorMessage(error, QStringLiteral("FormSub.GridLoad"));
        return;
    }
    TextFileIn in;
    if (!FileOpen(DatName, in)) {
        NoteDisplayFailure();
        return;
    }
    Hourglass hourglass;
    grid.clear();
    grid.setRowCount(0);
    grid.setColumnCount(0);
    grid.horizontalHeader()->hide();
    const QFontMetrics metrics(grid.font());
    std::vector<int> widths;
    bool header = false;
    int r = 0;
    QString line;
    try {
        while (in.readLine(line)) {
            if (line.isEmpty()) continue;
            if (r == 0) header = IsTableHeaderLine(line);
            const QStringList items = TableLineItems(line);
            const int row = header ? r - 1 : r;
            if (row >= grid.rowCount()) grid.setRowCount(row + 1);
            if (items.size() > grid.columnCount()) grid.setColumnCount(int(items.size()));
            widths.resize(size_t(grid.columnCount()), 0);
            for (int j = 0; j < items.size(); ++j) {
                if (row < 0)
                    grid.setHorizontalHeaderItem(j, new QTableWidgetItem(items[j]));
                else
                    grid.setItem(row, j, new QTableWidgetItem(items[j]));
                const int width = metrics.horizontalAdvance(QLatin1Char(' ') + items[j]);
                if (width > widths[size_t(j)]) {
                    widths[size_t(j)] = width;
                    if (width > grid.columnWidth(j)) grid.setColumnWidth(j, width);
                }
            }
            if (row < 0) {
                grid.setRowCount(0);
                grid.horizontalHeader()->show();
            } else if (grid.visualRect(grid.model()->index(row, 0)).intersects(grid.viewport()->rect())) {
                // The first rows show while the rest loads.
                QCoreApplication::processEvents();
            }
            ++r;
        }
    } catch (const std::exception &e) {
        hourglass.end();
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormSub.GridLoad"));
        return;
    }
    in.close();
    if (grid.rowCount() > 0 && grid.columnCount() > 0) grid.setCurrentCell(0, 0);
}
