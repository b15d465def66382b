// The bitmap, text and table files of a child window: pictures painted from
// files into the window's picture and saved from it, the text of text
// windows loaded and saved (with whether it changed since), and tables
// shown in the grid.
//
// A window holds one of these over its controls (FormSub::files()).
#pragma once

#include "display/form_sub_state.h"

#include <QString>
#include <QtGlobal>

class PictureBox;
class QPlainTextEdit;
class QTableWidget;
class QWidget;
class WindowOwner;

class WindowFiles {
public:
    // `window` is the child window itself, whose place and state a
    // bitmap's opening reads; `owner` sizes its client area.
    WindowFiles(QWidget &window, WindowOwner &owner, PictureBox &picture, QPlainTextEdit &text, QTableWidget &grid,
                const WindowIdentity &identity, DrawingState &drawing)
        : window_(window),
          owner_(owner),
          picture_(picture),
          text_(text),
          grid_(grid),
          identity_(identity),
          drawing_(drawing) {}
    WindowFiles(const WindowFiles &) = delete;
    WindowFiles &operator=(const WindowFiles &) = delete;

    // --- Pictures ------------------------------------------------------------
    // Paints the bitmap window BmpX1..BmpY2 of the picture file BmpName
    // into the picture with its top left corner at (x, y); a negative x or
    // y stands for the left or top display margin. The window is completed
    // and ordered first (bitmap_paint.h) and written back, so BmpX2 and
    // BmpY2 hold the last column and row painted. Opening the picture
    // ("File Open Bitmap") also sizes a window in its normal state to the
    // picture and its margins, and the display engine georeferences the
    // picture by BmpGeoX1..BmpGeoY2. False when the file could not be read
    // (reported; nothing painted).
    enum class Paint { Into, Open };
    bool BitmapLoad(qint16 x, qint16 y, Paint paint = Paint::Into);
    // PlaceWidth and PlaceHeight := the size of the picture in BmpName.
    bool BitmapSize();
    // Saves the picture to BmpName: a GIF file when the name ends in ".GIF"
    // (any letter case), a BMP file otherwise; written whole or not at all.
    bool BitmapSave();

    // --- Text ----------------------------------------------------------------
    // Hides `pictureBox` and loads the text file into the text box: the
    // whole text of an empty box, else in place of the selection (which
    // then counts as a change).
    bool TextLoad(QWidget *pictureBox, const QString &file);
    // Writes the text to TxtName, lines ending in CR LF; the text counts as
    // unchanged then.
    bool TextSave();
    // The text of a text window changed since it was loaded or saved.
    bool textChanged() const { return textChanged_; }
    void setTextChanged(bool changed) { textChanged_ = changed; }
    // The file of the text's last fresh load or save.
    const QString &textFile() const { return textFile_; }

    // --- Tables --------------------------------------------------------------
    // Shows the comma-separated table DatName in GridBox; a first line with
    // three or more double quotes is the header row.
    void GridLoad();

private:
    // Sizes a window in its normal state to a picture and its margins.
    void resizeToBitmap(int width, int height);

    QWidget &window_;
    WindowOwner &owner_;
    PictureBox &picture_;
    QPlainTextEdit &text_;
    QTableWidget &grid_;
    const WindowIdentity &identity_;
    DrawingState &drawing_;
    bool textChanged_ = false;
    // The text was read as Latin-1 (it was not valid UTF-8): saved so again.
    bool textLatin1_ = false;
    QString textFile_;
};
