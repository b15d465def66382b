/*
 * Builds and runs the modal variable chooser for one item. The constructor makes one label and one
 * fixed drop-down per row of the VariableChooser built from `parameters`, then presets them from
 * `stored`. Each pick is handed back to the chooser, which also decides whether OK is enabled. The
 * Delete key in a list removes the chosen value after a yes/no question. OK turns the choices into
 * the choice text and may offer to save the project; Cancel leaves that text empty.
 * ChooseVariables uses the dialog set in variableChooserDialog, or otherwise runs FormSel at a
 * given screen place and returns its choice text.
 */
#include "projects/form_sel.h"

#include "commands/command_seams.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/shown_name.h"
#include "dialogs/form_placement.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr qint16 kTextSelect = 7409;         // "Select"
constexpr qint16 kTextOk = 7420;             // "&OK"
constexpr qint16 kTextCancel = 7421;         // "&Cancel"
constexpr qint16 kTextDeleteValue = 8340;    // "Delete item from list?'"
constexpr qint16 kTextProjectSave = 8043;    // "Project Save"
constexpr qint16 kTextValuesChanged = 8341;  // "Variable values have changed. ..."
constexpr qint16 kTextSaveChanges = 8240;    // "Save changes?"

}  // namespace

FormSel::FormSel(const QString &descriptor, const QString &parameters, const QString &stored,
                 std::function<void()> saveProject, QWidget *parent)
    : QDialog(parent), chooser_(parameters), parameters_(parameters), saveProject_(std::move(saveProject)) {
    setObjectName(QStringLiteral("FormSel"));
    // A title bar without the window's own buttons, so the dialog is meant to be left through OK
    // or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(GetText(kTextSelect));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(descriptor, this);
    heading->setObjectName(QStringLiteral("lblDescriptor"));
    layout->addWidget(heading);
    // List k shows row k, and that index is shared by the activated handler, eventFilter and
    // DeleteKey, so lists_ must stay parallel to the chooser's rows.
    for (int k = 0; k < chooser_.Rows().size(); ++k) {
        const ChooserRow &row = chooser_.Rows()[k];
        layout->addWidget(new QLabel(row.name, this));
        auto *list = new QComboBox(this);
        list->setEditable(false);
        for (const ChooserEntry &entry : row.entries) list->addItem(entry.value);
        // Each list starts with nothing chosen; the preset below sets the choice.
        list->setCurrentIndex(-1);
        // Routes the list's key presses through eventFilter, so the Delete key can be caught
        // there.
        list->installEventFilter(this);
        // activated is emitted only for the user's own choice, so the programmatic preset below
        // does not go through Choose.
        connect(list, &QComboBox::activated, this, [this, k](int index) {
            chooser_.Choose(k, index);
            UpdateOkEnabled();
        });
        lists_.append(list);
        layout->addWidget(list);
    }
    auto *buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(GetText(kTextOk), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(GetText(kTextCancel), QDialogButtonBox::RejectRole);
    ok_->setEnabled(false);
    connect(ok_, &QPushButton::clicked, this, &FormSel::OkClick);
    connect(cancel_, &QPushButton::clicked, this, &FormSel::CancelClick);
    layout->addWidget(buttons);
    // The preset runs only once the lists exist, and each row's chosen index is then copied into
    // its list; an index of -1 leaves the list empty.
    chooser_.Preset(stored);
    for (int k = 0; k < lists_.size(); ++k) lists_[k]->setCurrentIndex(chooser_.Rows()[k].chosen);
    UpdateOkEnabled();
    // Cleared so that nothing done while presetting counts as a change the user made.
    chooser_.ValuesChanged = false;
    LoadFormSettings(*this);
}

FormSel::~FormSel() { SaveFormSettings(*this); }

void FormSel::UpdateOkEnabled() { ok_->setEnabled(chooser_.OkEnabled()); }

// Takes a Delete key press only in one of this dialog's lists and consumes it there; every other
// event goes to QDialog.
bool FormSel::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // indexOf gives -1 for any watched object that is not one of lists_.
        const int row = static_cast<int>(lists_.indexOf(static_cast<QComboBox *>(watched)));
        if (row >= 0) {
            DeleteKey(row);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The question is asked only when the row has a chosen entry. The index is read before
// DeleteChosen, so the same position is then removed from the list, keeping the list in step with
// the row's entries. Any exception from the chooser is reported instead of being passed on.
void FormSel::DeleteKey(int row) {
    try {
        const QString value = chooser_.ChosenValue(row);
        if (chooser_.Rows()[row].chosen >= 0 &&
            veldra::commands::askYesNo(GetText(kTextDeleteValue) + ShownName(value), GetText(kTextSelect))) {
            const int index = chooser_.Rows()[row].chosen;
            chooser_.DeleteChosen(row);
            lists_[row]->removeItem(index);
            lists_[row]->setCurrentIndex(-1);
        }
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormSel.cboSelect.KeyDown"));
    }
    // OK is re-evaluated whether the value was deleted, the question was declined, or an error was
    // reported.
    UpdateOkEnabled();
}

// This guard also covers direct calls made while OK is disabled.
void FormSel::OkClick() {
    if (!chooser_.OkEnabled()) return;
    // ChoiceText works on a copy, so parameters_ stays as it was given.
    QString parameters = parameters_;
    lblVariables_ = chooser_.ChoiceText(parameters);
    if (chooser_.ValuesChanged) {
        // The flag is cleared before asking, so the save question comes at most once for these
        // changes.
        chooser_.ValuesChanged = false;
        // The project is saved only on Yes and only when a save function was given. The dialog
        // accepts either way.
        if (veldra::commands::askYesNo(GetText(kTextValuesChanged) + NewLine() + GetText(kTextSaveChanges),
                                       GetText(kTextProjectSave)) &&
            saveProject_)
            saveProject_();
    }
    accept();
}

// Clearing the text is what makes lblVariables give "" after Cancel.
void FormSel::CancelClick() {
    lblVariables_.clear();
    reject();
}

QString ChooseVariables(QWidget *parent, const QString &descriptor, const QString &parameters, const QString &stored,
                        const std::function<void()> &saveProject, const QPoint &place) {
    // A dialog set in the seam replaces FormSel completely and is not given `place`.
    if (const VariableChooserDialog &dialog = *variableChooserDialog)
        return dialog(parent, descriptor, parameters, stored, saveProject);
    FormSel form(descriptor, parameters, stored, saveProject, parent);
    // The move comes after the constructor's LoadFormSettings, so `place` wins over the remembered
    // position.
    form.move(place);
    form.exec();
    return form.lblVariables();
}
