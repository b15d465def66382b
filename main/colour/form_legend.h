// FormLegend: the window of the legend definition editor. Three editable
// lists (type, colour scheme, range), the category box with its hint, the
// title, data bounds, font and text colour boxes with their browse buttons,
// and the File and Help menus, over the editor's logic
// (colour/legend_editor.h). The window is a single instance, shown without
// blocking by "Options Edit Legend File".
#pragma once

#include "colour/legend_editor.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace colour {

class FormLegend : public QDialog {
    Q_OBJECT
public:
    explicit FormLegend(QWidget *parent = nullptr);
    ~FormLegend() override;

    LegendEditor editor;

    QMenuBar *menuBar = nullptr;
    QComboBox *LegendTypeCombo = nullptr;
    QLineEdit *NrOfCategoriesBox = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *ColorSchemeCombo = nullptr;
    QComboBox *LegendRangeCombo = nullptr;
    QLineEdit *LegendTitleBox = nullptr;
    QLineEdit *DataMinBox = nullptr;
    QLineEdit *DataMaxBox = nullptr;
    QLineEdit *TextColorBox = nullptr;
    QPushButton *BrowseText = nullptr;
    QLineEdit *FontBox = nullptr;
    QPushButton *BrowseFont = nullptr;

    // The nine boxes' texts, in the order of the file's entries.
    LegendFileValues boxTexts() const;
    // Shows the editor's boxes and title.
    void refresh();

    // The one window, while it is open.
    static FormLegend *instance();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // The controls in their grid, with their captions' labels (made here, returned
    // for their texts), buddies and tab order.
    std::array<QLabel *, 9> arrangeControls();
    void buildMenus();
    // Runs a command on the editor: takes the boxes, runs with the hourglass,
    // shows the result.
    void run(const std::function<void()> &command);
    void LegendTypeCombo_Click(int index);
    void setBoxText(int box, const QString &text);

    static QPointer<FormLegend> instance_;
};

// Shows the editor without blocking ("Options Edit Legend File"); an open
// editor is brought forward.
void OptionsEditLegendFile();

}  // namespace colour
