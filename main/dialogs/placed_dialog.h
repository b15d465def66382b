// A modal dialog that answers whether the user confirmed it and keeps its
// place: the settings dialogs of the Tools menu build on it.
//
// The derived dialog builds its controls, names itself (the settings
// section) and calls LoadFormSettings at the end of its constructor; its OK
// button calls Confirm() once its work succeeded. However the dialog
// closes (OK, Cancel, Escape, the window's close button), its place is
// stored once under its object name.
#pragma once

#include <QDialog>

class PlacedDialog : public QDialog {
    Q_OBJECT
public:
    explicit PlacedDialog(QWidget *parent = nullptr);
    ~PlacedDialog() override;

    // Shows the dialog modal; true when it was confirmed.
    bool Execute();

protected:
    // Marks the dialog confirmed and closes it.
    void Confirm();
    void done(int result) override;

private:
    bool confirmed_ = false;
    bool saved_ = false;
};
