// FormLUTeditor: the modal window of the calibrated colour-table editor.
// The class grid (row number, From, To, colour swatch, Legend) over the
// editor's logic (colour/lut_editor.h), the calibration function, the
// image's histogram with the class borders, and under it the colour bar
// whose column borders the user drags to move a class's To. Geometry is
// designed in twips and drawn at 15 twips to a pixel.
#pragma once

#include "colour/lut_editor.h"

#include <QColor>
#include <QDialog>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QTableWidget;

namespace colour {

class FormLUTeditor;

// The histogram picture: 256 bars and the class borders, or nothing.
class HistogramBox : public QWidget {
public:
    explicit HistogramBox(QWidget *parent) : QWidget(parent) {}
    std::vector<QRectF> bars;  // in twips
    std::vector<int> borders;  // x of each class border, in twips
    QColor barColour;
    void clear();

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The colour bar: one column per class, its borders draggable.
class ColourBar : public QWidget {
public:
    ColourBar(FormLUTeditor &form, QWidget *parent);
    std::vector<qint16> lastWidths;  // twips, from the last rebuild
    std::vector<int> widths;         // twips, as the user left them
    std::vector<QColor> colours;
    bool mouseDown = false;
    int downX = 0;  // twips

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    FormLUTeditor &form_;
    int dragged_ = -1;  // the column whose right border follows the pointer
};

class FormLUTeditor : public QDialog {
    Q_OBJECT
public:
    explicit FormLUTeditor(QWidget *parent = nullptr);
    ~FormLUTeditor() override;

    LutEditor editor;

    QMenuBar *menuBar = nullptr;
    QTableWidget *GridMain = nullptr;
    QLabel *lblFunction = nullptr;
    QLabel *lblCurrentV = nullptr;
    QLabel *txtCurrentV = nullptr;
    HistogramBox *HistoBox = nullptr;
    QLabel *lblError = nullptr;
    ColourBar *GridSel = nullptr;
    QCheckBox *chkLUTentry = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdCancel = nullptr;

    // Draws the grid and title from the editor's state.
    void refresh();
    // Rebuilds the histogram and the colour bar, or shows the notice.
    void SetSelectionGrid();
    // Shows the class and value under the pointer (x in twips).
    void showReadout(double x);
    void clearReadout();
    // A released or double-clicked colour bar.
    void barReleased(double x);
    void barDoubleClicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void run(const std::function<void()> &command);
    void takeSelection();
    void editCell(int tableRow, int tableColumn);
    // The bar's borders as the user left them, taken into the table.
    void barMoved(double x);
    void showHelp();
    void afterCommand();
};

// Tools > Color Table and the "ColorTable" button: shows the editor
// modally over the active window until it closes.
void MenuToolsEditLUT();

}  // namespace colour
