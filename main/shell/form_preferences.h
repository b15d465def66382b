// FormPreferences: the preferences dialog of Tools > Options.
//
// Five tabs of check boxes and text boxes, one per preference of the
// shared Preferences record (the two toolbar choices of Tools > Toolbars
// excepted, which pass through unchanged). The dialog edits a working
// copy: OK checks the statistics viewer and the number boxes, copies the
// working copy into the shared record and saves all preferences; Cancel
// (or Escape, or the close box) drops it. The language box (filled by the
// caption loader: each language named in the interface language, holding
// the name it is stored by) shows the stored language and cannot be
// changed.
#pragma once

#include "core/preferences.h"
#include "dialogs/placed_dialog.h"
#include "shell/preference_table.h"

#include <QHash>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The value of a number box: a whole number within 16 bits, blanks around
// it allowed; nothing for any other text, the empty one included.
std::optional<qint16> PreferenceNumber(const QString &text);

// The program that a statistics viewer text names and that cannot be found:
// empty when the text (trimmed) is empty or starts the way the viewer is
// started (SplitProgramText) with an existing file or a program of the
// search path named by its bare name, arguments allowed.
QString MissingViewerProgram(const QString &text);

class FormPreferences : public PlacedDialog {
    Q_OBJECT
public:
    explicit FormPreferences(QWidget *parent = nullptr);
    ~FormPreferences() override;

    QTabWidget *tabPreferences = nullptr;
    QComboBox *cmbLanguage = nullptr;
    QLineEdit *txtEditor = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The control (check box, text box, label, language box) named `name`.
    QWidget *Control(const QString &name) const { return controls_.value(name); }
    QCheckBox *CheckBox(const QString &name) const;
    QLineEdit *TextBox(const QString &name) const;

    // The OK button's work; the dialog closes when it succeeds.
    void cmdOK_Click();

private:
    void PreferencesToControls();
    void ControlsToPreferences();
    // Shows the tab of `box`, selects its text and gives it the focus.
    void selectBox(QLineEdit *box);

    PreferencesRecord working_;
    QHash<QString, QWidget *> controls_;
};
