// FormToolbars: the toolbar dialog of Tools > Toolbars.
//
// Two check items choose the main and the processing toolbar, a check box
// shows or hides both. OK stores the three preferences and answers true;
// Cancel (or Escape) stores nothing and answers false.
#pragma once

#include "dialogs/placed_dialog.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class FormToolbars : public PlacedDialog {
    Q_OBJECT
public:
    explicit FormToolbars(QWidget *parent = nullptr);
    ~FormToolbars() override;

    QLabel *lblTools = nullptr;
    QListWidget *lstTools = nullptr;
    QCheckBox *chkHideTools = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The OK button's work; the dialog closes when it succeeds.
    void cmdOK_Click();
};
