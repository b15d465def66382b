// FormOpts, the parameter dialog window: eight rows of prompt, value box,
// drop-down list and browse button, and the buttons "Save parameters",
// "Help", "OK" and "Cancel". It shows the dialog state of options_form.h and
// hands every button to the logic there (a browse button and the OK button's
// pickers to BrowseField); it keeps no values of its own. The dialog runner,
// through which GetOptions shows the dialog, stands here too: it shows this
// window unless a test has put its own runner in place.
#pragma once

#include "options_form.h"

#include "core/seam.h"

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace veldra::commands {

class FormOptsWindow : public QDialog {
public:
    explicit FormOptsWindow(QWidget *parent = nullptr);

    // Shows the rows of the dialog state, checked and coloured, and lays the
    // window out for them.
    void loadRows();

    QLineEdit *valueBox(int row) const { return text_[std::size_t(row)]; }
    QComboBox *dropDown(int row) const { return list_[std::size_t(row)]; }
    QPushButton *browseButton(int row) const { return browse_[std::size_t(row)]; }
    QLabel *promptLabel(int row) const { return label_[std::size_t(row)]; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *helpButton() const { return help_; }
    QPushButton *okButton() const { return ok_; }
    QPushButton *cancelButton() const { return cancel_; }

    void reject() override;  // Escape and the Cancel button

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshRow(int row);
    void validateRow(int row);
    void onTextChanged(int row, const QString &text);
    void onListChanged(int row, const QString &text);
    void onBrowse(int row);
    void onOk();
    void layoutRows();

    std::array<QLabel *, kOptionRows> label_{};
    std::array<QLineEdit *, kOptionRows> text_{};
    std::array<QComboBox *, kOptionRows> list_{};
    std::array<QPushButton *, kOptionRows> browse_{};
    QPushButton *save_ = nullptr;
    QPushButton *help_ = nullptr;
    QPushButton *ok_ = nullptr;
    QPushButton *cancel_ = nullptr;
    bool loading_ = false;
};

// The window of the current showing, created at its first use; it goes
// when the showing ends.
FormOptsWindow &formOptsWindow();

// Shows the window modally over the dialog state and returns OptionsOK. The
// window closes for good at the end: each showing is a new window that
// takes its place from the settings store, as the first one after a start.
bool showFormOpts(OptionsForm &form);

// Shows the dialog modally and returns when it is hidden; the result is
// OptionsOK. While the runner is empty the FormOpts window shows; tests
// replace it. While a request is served nobody is there to answer: the
// dialog counts as cancelled (pressCancel) and shows nothing.
using OptionsDialogRunner = std::function<bool(OptionsForm &)>;
inline Seam<OptionsDialogRunner> optionsDialogRunner{kCallersOwnPart};
bool runOptionsDialog();

// Opens the help viewer at a help context; the program binds it.
inline Seam<std::function<void(int helpContext)>> optionsHelpHandler;

}  // namespace veldra::commands
