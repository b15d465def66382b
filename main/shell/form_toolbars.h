// FormToolbars: the toolbar dialog of Tools > Toolbars.
//
// Two check items choose the main and the processing toolbar, a check box
// shows or hides both. OK stores the three preferences and answers true;
// Cancel (or Escape) stores nothing and answers false.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class FormToolbars : public QDialog {
    Q_OBJECT
public:
    explicit FormToolbars(QWidget *parent = nullptr);
    ~FormToolbars() override;

    // Shows the dialog modal; true when the user pressed OK.
    bool Execute();

    QLabel *lblTools = nullptr;
    QListWidget *lstTools = nullptr;
    QCheckBox *chkHideTools = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The OK button's work; the dialog closes when it succeeds.
    void cmdOK_Click();

protected:
    void done(int result) override;

private:
    bool result_ = false;
    bool saved_ = false;
};
