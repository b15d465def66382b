// FormEditor: the window of the colour-table editor. A grid of eight
// columns (row number, From, To, Red, Green, Blue, colour swatch, Legend)
// over the editor's logic (colour/colour_editor.h), the File, Rows, Ranges,
// Colors and Help menus, and a cell editor with a 0..255 scroll bar that
// opens over a clicked cell. The window is a single instance: shown without
// blocking by "Options Edit Color Table", modally by the browse button of a
// colour-table field.
#pragma once

#include "colour/colour_editor.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QMenu;
class QMenuBar;
class QScrollBar;
class QTableWidget;

namespace colour {

class FormEditor : public QDialog {
    Q_OBJECT
public:
    explicit FormEditor(QWidget *parent = nullptr);
    ~FormEditor() override;

    ColourTableEditor editor;

    QMenuBar *menuBar = nullptr;
    QTableWidget *GridMain = nullptr;
    QLineEdit *txtEdit = nullptr;
    QScrollBar *vscrEdit = nullptr;

    // Draws the grid, the title and the cell editor from the editor's state.
    void refresh();
    // Places the cell editor over (row, column) of the grid model, or hides
    // it (row or column 0, a swatch, or more than one cell selected).
    void TextBoxMove(int row, int column);

    // The one window, while it is open.
    static FormEditor *instance();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildMenus();
    // Runs a menu command on the grid: takes the selection from the widget,
    // hides the cell editor, runs, redraws and gives the grid the focus.
    void run(const std::function<void()> &command);
    void takeSelection();
    void takeFocus();
    // A click on a cell, through the gate: its editor opens, or for a
    // swatch the colour picker (cellChosen).
    void cellClicked(int tableRow, int tableColumn);
    void cellChosen(int tableRow, int tableColumn);
    void editorTextChanged(const QString &text);
    void scrollBarChanged(int value);
    void moveTo(int row, int column);
    void selectAllClassRows();
    void fitLegendColumn();

    bool placing_ = false;
    bool refreshing_ = false;
    static QPointer<FormEditor> instance_;
};

// Shows the editor without blocking ("Options Edit Color Table"); an open
// editor is brought forward.
void OptionsEditColorTable();

// Shows the editor modally over the active window until it closes (the
// browse button of a colour-table field); an open editor is brought forward.
void EditColourTableModal();

}  // namespace colour
