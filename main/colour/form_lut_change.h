// FormLUTchange: the small modal dialog in which one row of the calibrated
// colour-table editor is edited: its From and To values, its colour (a
// number whose box is painted in that colour, with a colour-dialog button)
// and its legend. The caller fills LUTEntryFrom, LUTEntryTo, LUTEntryColor
// and LUTEntryLegend (colour/lut_entry.h), calls FormLUTchange::Execute()
// and, when it answers true, reads them back and judges the row itself.
// ChangeLutEntry() is that caller for the calibrated editor's seam
// lutChangeDialog.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace colour {

class FormLUTchange : public QDialog {
    Q_OBJECT
public:
    // Captions the dialog in the user's language and fills its boxes from
    // the exchange values.
    explicit FormLUTchange(QWidget *parent = nullptr);

    // Shows the dialog modally over the active window; true when the user
    // confirmed with OK and the four exchange values hold the boxes, false
    // after Cancel, Esc or the close box (the values as the caller set them).
    static bool Execute();

    // True once OK has converted every box.
    bool confirmed() const { return confirmed_; }

    QLabel *lblFrom = nullptr;
    QLabel *lblTo = nullptr;
    QLabel *lblColor = nullptr;
    QLabel *lblLegend = nullptr;
    QLineEdit *txtValFrom = nullptr;
    QLineEdit *txtValTo = nullptr;
    QLineEdit *txtColor = nullptr;
    QPlainTextEdit *txtLegend = nullptr;
    QPushButton *cmdColor = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The colour button: the colour dialog (the seam colourChooser of
    // colour/lut_editor.h) from the row's starting colour; its choice, or
    // the starting colour when cancelled, goes into the box.
    void cmdColor_Click();
    // OK: converts the boxes into the exchange values and closes; a box that
    // does not convert is reported, selected and the dialog stays open.
    void cmdOK_Click();

protected:
    void done(int result) override;

private:
    void txtColor_Change(const QString &text);

    bool confirmed_ = false;
    QChar decimalPoint_;
};

struct LutEntry;

// The row dialog of the calibrated colour-table editor: hands the entry
// over in the exchange values, runs Execute() and, when confirmed, takes
// the values back into the entry.
bool ChangeLutEntry(LutEntry &entry);

}  // namespace colour
