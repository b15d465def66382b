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
#pragma once

#include "mvd5.h"

#include <QImage>
#include <QWidget>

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
    // Both always have the widget's size, also while it is hidden (when Qt
    // holds its resize events back).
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

    // The picture as shown: the overlay over the picture.
    QImage Composed() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitImages(const QSize &size);
    void bindCanvas();

    QImage picture_;
    QImage screen_;
    Mvd5Canvas canvas_{};
};
