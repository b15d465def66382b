// FormCrop, the table field or row picker: lists the field names (or, when
// FieldListKind is "Rows", the row names) of the data table it is given and
// puts the chosen name into FieldChoice. The parameter dialog's browse
// (browse_field.h) hands it the table named in the row FieldSourceRow.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace veldra::commands {

class FormCropWindow : public QDialog {
public:
    explicit FormCropWindow(QWidget *parent = nullptr);

    // Fills the list from the table. False when the dialog is not to show:
    // the name is empty (no message) or names no file (reported).
    bool loadNames(const QString &table);

    QListWidget *list() const { return list_; }
    QPushButton *okButton() const { return ok_; }
    QPushButton *cancelButton() const { return cancel_; }

    void done(int result) override;

private:
    void onOk();

    QListWidget *list_ = nullptr;
    QPushButton *ok_ = nullptr;
    QPushButton *cancel_ = nullptr;
};

// Shows the picker of the table modally (when it has a table to show).
void showFormCrop(const QString &table);

}  // namespace veldra::commands
