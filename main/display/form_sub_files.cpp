// The child window's bitmap, text and table routines: pictures painted from
// files and saved, the text of text windows loaded and saved, and tables
// shown in the grid.
#include "display/bitmap_paint.h"
#include "display/form_sub.h"
#include "display/gif_writer.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/table_lines.h"
#include "display/text_document.h"

#include "core/error_reporter.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/save_file.h"
#include "core/text_file.h"

#include "commands/current_command.h"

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

// Writes `bytes` to `file` whole or not at all; false with `error` set.
bool saveWhole(const QString &file, const QByteArray &bytes, QString &error) {
    return SaveFileWhole(file, bytes, &error);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pictures

void FormSub::resizeToBitmap(int width, int height) {
    // Only a window in its normal state: a minimized or maximized window
    // keeps its size.
    if (isMinimized() || isMaximized()) return;
    const QPoint place = pos();
    SetClientSize(QSize(width + Preferences.SubWinX1 + Preferences.SubWinX2,
                        height + Preferences.SubWinY1 + Preferences.SubWinY2));
    move(place);
}

bool FormSub::BitmapLoad(qint16 x, qint16 y) {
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
    const bool opening = RunningCall().name() == QLatin1String("File Open Bitmap");
    if (opening) resizeToBitmap(w, h);
    PaintPicture(mapBox_->Picture(), picture, window, at);
    mapBox_->update();
    if (opening) {
        // The georeference places maps and answers coordinate queries; a
        // bitmap without one (corners alike) leaves the window unplaced.
        if (BmpGeoX1 != BmpGeoX2 && BmpGeoY1 != BmpGeoY2) MVD5(DisplayWindowInitBitmap)
        (BmpX1, BmpY1, BmpX2, BmpY2, clamp16(w), clamp16(h), BmpGeoX1, BmpGeoY1, BmpGeoX2, BmpGeoY2);
        else if (displayId_ > 0) MVD5(DisplayWindowClearScale)();
    }
    return true;
}

bool FormSub::BitmapSize() {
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

bool FormSub::BitmapSave() {
    Hourglass hourglass;
    const QImage &picture = mapBox_->Picture();
    if (GifOutput && BmpName.right(4).toUpper() == QLatin1String(".GIF")) {
        // The writer reports its own failure.
        return clsGIF().SaveGIF(picture, BmpName);
    }
    WholeFile out(BmpName);
    QString error;
    bool saved = out.open(&error);
    if (saved) {
        if (!picture.convertToFormat(QImage::Format_RGB32).save(out.device(), "BMP"))
            out.fail(QStringLiteral("The picture could not be written"));
        saved = out.commit(&error);
    }
    if (!saved) {
        hourglass.end();
        ErrorMessage(BmpName + QStringLiteral(": ") + error, QStringLiteral("FormSub.BitmapSave"), 0);
    }
    return saved;
}

// ---------------------------------------------------------------------------
// Text

bool FormSub::TextLoad(QWidget *pictureBox, const QString &file) {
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
        ErrorMessage(file + QStringLiteral(": ") + in.errorString(), QStringLiteral("FormSub.TextLoad"));
        return false;
    }
    const DecodedText decoded = DecodeTextFile(bytes);
    if (pictureBox != nullptr) pictureBox->hide();
    gridBox_->hide();
    textBox_->hide();
    const bool heldText = !textBox_->document()->isEmpty();
    if (heldText) {
        // In place of the selection; the file's encoding counts as well.
        QTextCursor cursor = textBox_->textCursor();
        cursor.insertText(decoded.text);
        textBox_->setTextCursor(cursor);
        textLatin1_ = textLatin1_ && decoded.latin1;
    } else {
        textBox_->setPlainText(decoded.text);
        textLatin1_ = decoded.latin1;
        textFile_ = file;
    }
    textBox_->show();
    TextChanged = heldText;
    return true;
}

bool FormSub::TextSave() {
    QString error;
    if (!saveWhole(TxtName, EncodeTextFile(textOf(*textBox_), textLatin1_), error)) {
        ErrorMessage(TxtName + QStringLiteral(": ") + error, QStringLiteral("FormSub.TextSave"));
        return false;
    }
    TextChanged = false;
    textFile_ = TxtName;
    return true;
}

// ---------------------------------------------------------------------------
// Tables

void FormSub::GridLoad() {
    mapBox_->hide();
    textBox_->hide();
    gridBox_->show();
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
    gridBox_->clear();
    gridBox_->setRowCount(0);
    gridBox_->setColumnCount(0);
    gridBox_->horizontalHeader()->hide();
    const QFontMetrics metrics(gridBox_->font());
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
            if (row >= gridBox_->rowCount()) gridBox_->setRowCount(row + 1);
            if (items.size() > gridBox_->columnCount()) gridBox_->setColumnCount(int(items.size()));
            widths.resize(size_t(gridBox_->columnCount()), 0);
            for (int j = 0; j < items.size(); ++j) {
                if (row < 0)
                    gridBox_->setHorizontalHeaderItem(j, new QTableWidgetItem(items[j]));
                else
                    gridBox_->setItem(row, j, new QTableWidgetItem(items[j]));
                const int width = metrics.horizontalAdvance(QLatin1Char(' ') + items[j]);
                if (width > widths[size_t(j)]) {
                    widths[size_t(j)] = width;
                    if (width > gridBox_->columnWidth(j)) gridBox_->setColumnWidth(j, width);
                }
            }
            if (row < 0) {
                gridBox_->setRowCount(0);
                gridBox_->horizontalHeader()->show();
            } else if (gridBox_->visualRect(gridBox_->model()->index(row, 0))
                           .intersects(gridBox_->viewport()->rect())) {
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
    if (gridBox_->rowCount() > 0 && gridBox_->columnCount() > 0) gridBox_->setCurrentCell(0, 0);
}
