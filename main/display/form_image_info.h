// FormImageInfo: the modal box that shows the file of the active child
// window's picture and the four bounds (pixel X1, line Y1, pixel X2, line
// Y2) of the part the display engine shows, or "-" in all five places when
// no child window is active; bounds the engine cannot give stay "-".
#pragma once

#include <QDialog>

#include <array>
#include <functional>

class FormSub;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class FormImageInfo : public QDialog {
    Q_OBJECT
public:
    // `windowCurrent` answers the number of the active child window (0 or
    // less: none) and `subWinList` the window of a number.
    FormImageInfo(std::function<qint16()> windowCurrent, std::function<FormSub *(qint16)> subWinList,
                  QWidget *parent = nullptr);

    QPlainTextEdit *lblFilename1 = nullptr;
    std::array<QLabel *, 4> lblSize{};
    QPushButton *cmdOK = nullptr;

protected:
    void done(int result) override;

private:
    void Form_Load();
    void LoadFormImageInfoLang();

    std::function<qint16()> windowCurrent_;
    std::function<FormSub *(qint16)> subWinList_;
    QLabel *lblFilename = nullptr;
    QGroupBox *Frame = nullptr;
    std::array<QLabel *, 4> lblLegend{};
};
