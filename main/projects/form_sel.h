// FormSel: the variable chooser, a small modal window titled "Select" with
// the item's descriptor, a label and a drop-down list per placeholder, OK
// and Cancel. The rows and the choice text come from VariableChooser; the
// window only shows them.
#pragma once

#include "core/seam.h"
#include "projects/variable_chooser.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

class FormSel : public QDialog {
    Q_OBJECT
public:
    // `parameters`: the parameter texts whose placeholders make the rows;
    // `stored`: the item's choice text in the window, which presets them.
    FormSel(const QString &descriptor, const QString &parameters, const QString &stored,
            std::function<void()> saveProject, QWidget *parent = nullptr);
    ~FormSel() override;

    // The choice text after OK; "" after Cancel.
    const QString &lblVariables() const { return lblVariables_; }

    QComboBox *cboSelect(int row) const { return lists_.value(row); }
    QPushButton *cmdOK() const { return ok_; }
    QPushButton *cmdCancel() const { return cancel_; }
    // The Delete key in list `row`.
    void DeleteKey(int row);
    void OkClick();
    void CancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateOkEnabled();

    VariableChooser chooser_;
    QString parameters_;
    std::function<void()> saveProject_;
    QString lblVariables_;
    QList<QComboBox *> lists_;
    QPushButton *ok_ = nullptr;
    QPushButton *cancel_ = nullptr;
};

// Shows the chooser modally over `parent`; gives the choice text, "" when
// the user cancelled. `saveProject` writes the project file when the user
// deleted values and then agrees to save.
using VariableChooserDialog =
    std::function<QString(QWidget *parent, const QString &descriptor, const QString &parameters, const QString &stored,
                          const std::function<void()> &saveProject)>;
// The dialog in use; while it is empty FormSel shows.
inline Seam<VariableChooserDialog> variableChooserDialog{kCallersOwnPart};
// FormSel opens with its top left corner at `place` (screen pixels), beside
// the item panel that asked, whatever place it had last time.
QString ChooseVariables(QWidget *parent, const QString &descriptor, const QString &parameters, const QString &stored,
                        const std::function<void()> &saveProject, const QPoint &place);
