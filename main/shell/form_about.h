// FormAbout: the splash box at start-up and the About box of the Help menu.
//
// A fixed window with a picture that fills it and the release label in its
// lower right corner. Shown while SplashDone is false (the start-up) it
// closes itself after 5000 ms; otherwise it stays until clicked. A click
// anywhere closes it.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;
class QTimer;

class FormAbout : public QDialog {
    Q_OBJECT
public:
    // `programDirectory`: where the language pictures splash_f.bmp and
    // splash_s.bmp are looked for.
    FormAbout(QWidget *mainWindow, const QString &programDirectory);
    ~FormAbout() override;

    QLabel *Label1 = nullptr;  // "Release 5.12"
    QTimer *Timer1 = nullptr;

    // The language picture in use, or a null pixmap for the built-in one.
    const QPixmap &picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void done(int result) override;

private:
    QPixmap picture_;
    bool saved_ = false;
};
