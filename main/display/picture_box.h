// PictureBox: a picture that keeps what was drawn into it (white
// background), with a screen overlay above it, handed to the display engine
// as its canvas.
//
// The picture and the overlay are two QImages of the widget's size in the
// pixel layout that interfaces/mvd5.h asks for; Canvas() is the engine's
// view of them and stays at one address for the widget's life, its
// surfaces following every change of size. Painting only copies the two
// images to the screen: nothing is re-read or re-drawn to show the picture
// again.
//
// The box also keeps the drawing settings with which annotations are drawn
// into the picture (text colour, fill style and colour, dash style, pen
// width, the widget's font) and the print position, where Print puts the
// next text and which it moves down by one line. Coordinates are pixels
// of the picture, origin top left.
#pragma once

#include "mvd5.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // The engine's canvas over the picture and the overlay, its surfaces
    // bound afresh (an image that was shared is made the widget's own
    // first). Called before every engine call that may draw.
    Mvd5Canvas *Canvas() {
        fitImages(size());
        bindCanvas();
        return &canvas_;
    }

    // What was drawn (persistent) and the screen overlay (transparent where
    // empty). Drawing into them is shown at the next repaint (update()).
    // Both have the widget's size, also while it is hidden (when Qt holds
    // its resize events back), except while the surfaces are held.
    QImage &Picture() {
        fitImages(size());
        return picture_;
    }
    QImage &Screen() {
        fitImages(size());
        return screen_;
    }

    // Clears the picture to white and the overlay to transparent.
    void Cls();

    // While the display engine draws into the surfaces (it lets events run
    // as it draws, a resize among them), they keep their pixels and their
    // size: from the first HoldSurfaces to the last ReleaseSurfaces the
    // picture and the overlay are not made anew, and a change of size
    // meanwhile takes effect at the release. The first hold gives them the
    // widget's size first. Which engine calls hold them: display/mvd_dll.h.
    void HoldSurfaces();
    void ReleaseSurfaces();

    // --- Drawing settings (kept until changed) ------------------------------
    // The colours and styles the next figure and text are drawn with, and
    // the print position; callers set them through pen().
    struct PenState {
        QColor ForeColor = Qt::black;  // colour of printed text
        QColor FillColor = Qt::black;  // colour of fills
        qint16 FillStyle = 1;          // 0 solid, 1 transparent, 2..7 hatch (core/draw_styles.h)
        qint16 DrawStyle = 0;          // dash style 0..4 (core/draw_styles.h)
        qint16 DrawWidth = 1;          // pen width in pixels
        // The print position: top left of the next printed text.
        double CurrentX = 0;
        double CurrentY = 0;
    };
    PenState &pen() { return pen_; }
    const PenState &pen() const { return pen_; }

    // The fill style and colour, dash style and pen width as one value, for
    // a routine that changes them and puts them back when it is done.
    struct DrawSettings {
        qint16 fillStyle;
        QColor fillColor;
        qint16 drawStyle;
        qint16 drawWidth;
    };
    DrawSettings SaveDrawSettings() const { return {pen_.FillStyle, pen_.FillColor, pen_.DrawStyle, pen_.DrawWidth}; }
    void RestoreDrawSettings(const DrawSettings &saved);

    // --- Drawing into the picture (each shown at the next repaint) ---------
    // A segment from `from` to `to` in `colour` with the dash style and pen
    // width; the print position moves to `to`.
    void Line(QPointF from, QPointF to, const QColor &colour);
    // A rectangle with opposite corners `a` and `b` (both on its outline),
    // outlined in `colour` with the dash style and pen width and filled by
    // the fill style and colour (transparent leaves the inside as it was).
    void Box(QPointF a, QPointF b, const QColor &colour);
    // A rectangle with opposite corners `a` and `b`, every pixel from one
    // corner to the other (both included) in `colour`, without outline.
    void FilledBox(QPointF a, QPointF b, const QColor &colour);
    // Prints `text` with its top left at the print position, in the font
    // and ForeColor, on a transparent ground; then the print position goes
    // to the start of the next line (x 0, y one text height further down).
    void Print(const QString &text);
    // Width and height of `text` in the font as the picture measures it
    // (the widest line; the line height times the number of lines).
    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text) const;
    // The border flood fill around `at`, up to pixels of the colour
    // `border`, with the fill style and colour. False when `at` lies
    // outside the picture or on the border colour.
    bool FloodFill(QPoint at, const QColor &border);

    // --- The invert pen on the screen overlay --------------------------------
    // A segment, or a rectangle's outline with corners `a` and `b`, with the
    // dash style and pen width, shown inverted over the picture: every pixel
    // it touches toggles between the inverse of the picture and clear, so
    // drawing the same figure twice restores what was shown.
    void InvertLine(QPointF from, QPointF to);
    void InvertBox(QPointF a, QPointF b);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitImages(const QSize &size);
    void bindCanvas();
    // Toggles the overlay pixels that `draw` paints.
    void invertFigure(const QRectF &bounds, const std::function<void(QPainter &)> &draw);

    QImage picture_;
    QImage screen_;
    Mvd5Canvas canvas_{};
    PenState pen_;
    int held_ = 0;
};
