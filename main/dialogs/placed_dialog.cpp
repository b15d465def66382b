/*
 * Reports confirmation through a flag that only Confirm sets and Execute clears first. Every way
 * of closing passes through done, which stores the place once.
 */
#include "dialogs/placed_dialog.h"

#include "dialogs/form_placement.h"

PlacedDialog::PlacedDialog(QWidget *parent) : QDialog(parent) {}

PlacedDialog::~PlacedDialog() = default;

bool PlacedDialog::Execute() {
    confirmed_ = false;
    exec();
    return confirmed_;
}

void PlacedDialog::Confirm() {
    confirmed_ = true;
    accept();
}

void PlacedDialog::done(int result) {
    if (!saved_) {
        saved_ = true;
        SaveFormSettings(*this);
    }
    QDialog::done(result);
}
