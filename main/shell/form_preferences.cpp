/*
 * Builds the preferences dialog from the shared tab and row tables: each row yields one control,
 * plus a label for boxes, registered by name in controls_. The dialog works on working_, a copy of
 * Preferences taken in the constructor. PreferencesToControls fills the controls from that copy.
 * On OK, the viewer text and every number box are checked first, then ControlsToPreferences writes
 * the controls back, the copy replaces Preferences and all preferences are saved. Cancel goes
 * straight to reject, so Preferences is left as it was.
 */
#include "shell/form_preferences.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/settings_store.h"
#include "core/shown_name.h"
#include "dialogs/form_placement.h"
#include "shell/language_captions.h"
#include "shell/side_programs.h"
#include "shell/viewer_watch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

using K = PreferenceControl;

constexpr qint16 kTextInvalidInteger = 8624;  // "Invalid integer number"
constexpr qint16 kTextNotFound = 8711;        // " not found"

const QString kFormName = QStringLiteral("FormPreferences");

}  // namespace

// Text that does not parse, or that has a fractional part, is refused before rounding, so "12.5"
// gives nothing rather than a rounded 12 or 13; roundToInteger16 then gets the last say on the
// range.
std::optional<qint16> PreferenceNumber(const QString &text) {
    double value = 0;
    if (textToDouble(text, value) != NumberError::None || value != std::floor(value)) return std::nullopt;
    qint16 number = 0;
    if (roundToInteger16(value, number) != NumberError::None) return std::nullopt;
    return number;
}

// Only the program part that SplitProgramText takes from the trimmed text is checked. An existing
// file passes, and so does a bare name with no slash that is found on the search path. Anything
// else, such as "bin/viewer" when that is not a file, is returned as missing.
QString MissingViewerProgram(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    const QString program = SplitProgramText(trimmed).first;
    if (QFileInfo(program).isFile()) return {};
    if (!program.contains(QLatin1Char('/')) && !QStandardPaths::findExecutable(program).isEmpty()) return {};
    return program;
}

FormPreferences::FormPreferences(QWidget *parent) : PlacedDialog(parent) {
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    tabPreferences = new QTabWidget(this);
    tabPreferences->setObjectName(QStringLiteral("tabPreferences"));
    QList<QGridLayout *> grids;
    QList<int> nextLine;  // the first free line of each tab's grid
    // Tabs are added in table order, so a row's tab number indexes tabPreferences, grids and
    // nextLine alike.
    for (const PreferenceTab &tab : PreferenceTabs()) {
        auto *page = new QWidget(tabPreferences);
        auto *grid = new QGridLayout(page);
        grid->setColumnStretch(1, 1);
        grids.append(grid);
        nextLine.append(0);
        tabPreferences->addTab(page, QString::fromLatin1(tab.caption));
    }
    for (const PreferenceRow &row : PreferenceRows()) {
        QGridLayout *grid = grids[row.tab];
        const int at = nextLine[row.tab];
        nextLine[row.tab] += row.kind == K::Text ? 2 : 1;
        const QString name = QString::fromLatin1(row.control);
        const QString caption = QString::fromLatin1(row.caption);
        QWidget *control = nullptr;
        switch (row.kind) {
            case K::Check: {
                auto *box = new QCheckBox(caption);
                grid->addWidget(box, at, 0, 1, 2);
                control = box;
                break;
            }
            case K::Text:
            case K::Number:
            case K::Language: {
                auto *label = new QLabel(caption);
                label->setObjectName(QString::fromLatin1(row.label));
                // Labels are registered under their own names as well, so LoadFormPreferences can
                // find them through Control to set translated captions.
                controls_.insert(label->objectName(), label);
                if (row.kind == K::Language) {
                    auto *box = new QComboBox;
                    // Disabled, so the stored language is shown but cannot be picked.
                    box->setEnabled(false);
                    cmbLanguage = box;
                    control = box;
                } else {
                    auto *box = new QLineEdit;
                    if (row.kind == K::Number) box->setMaximumWidth(90);
                    control = box;
                }
                label->setBuddy(control);
                if (row.kind == K::Text) {
                    // A long text (a program and its arguments, a directory)
                    // takes the whole width below its label.
                    grid->addWidget(label, at, 0, 1, 2);
                    grid->addWidget(control, at + 1, 0, 1, 2);
                } else {
                    grid->addWidget(label, at, 0);
                    grid->addWidget(control, at, 1, Qt::AlignLeft);
                }
                break;
            }
        }
        // Control, CheckBox and TextBox find the control through this name, and they give null for
        // a name that is not registered.
        control->setObjectName(name);
        controls_.insert(name, control);
    }
    // The controls stand at the top of their tabs.
    for (qsizetype tab = 0; tab < grids.size(); ++tab) grids[tab]->setRowStretch(nextLine[tab], 1);
    // The statistics viewer's box is looked up only after the rows are built; cmdOK_Click checks
    // its text before anything is stored.
    txtEditor = TextBox(QStringLiteral("txtEditor"));
    txtEditor->setMinimumWidth(360);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabPreferences);
    layout->addLayout(buttons);
    // The dialog cannot be resized and keeps the size its layout needs.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &FormPreferences::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Load: the General tab in front, the working copy, the captions, the
    // stored place, then the controls.
    tabPreferences->setCurrentIndex(0);
    // The order matters. LoadFormPreferences fills cmbLanguage, which PreferencesToControls
    // searches, and adjustSize measures the translated captions before the stored place is
    // applied.
    CopyPreferences(Preferences, working_);
    LoadFormPreferences(*this);
    adjustSize();
    LoadFormSettings(*this);
    PreferencesToControls();
}

FormPreferences::~FormPreferences() = default;

QCheckBox *FormPreferences::CheckBox(const QString &name) const { return qobject_cast<QCheckBox *>(Control(name)); }
QLineEdit *FormPreferences::TextBox(const QString &name) const { return qobject_cast<QLineEdit *>(Control(name)); }

// Each row reaches its value in working_ through the member pointer it carries: row.number for
// number rows, row.text for the others.
void FormPreferences::PreferencesToControls() {
    for (const PreferenceRow &row : PreferenceRows()) {
        const QString name = QString::fromLatin1(row.control);
        switch (row.kind) {
            case K::Check:
                SetCheckFromYN(*CheckBox(name), working_.*row.text);
                break;
            case K::Text:
                TextBox(name)->setText(working_.*row.text);
                break;
            case K::Number:
                TextBox(name)->setText(QString::number(working_.*row.number));
                break;
            case K::Language:
                // A stored name that is none of the three (in any letter
                // case) shows an empty box.
                cmbLanguage->setCurrentIndex(-1);
                // Should two items match, the later one stays selected.
                for (int k = 0; k < cmbLanguage->count(); ++k)
                    if (cmbLanguage->itemData(k).toString().compare(working_.*row.text, Qt::CaseInsensitive) == 0)
                        cmbLanguage->setCurrentIndex(k);
                break;
        }
    }
}

// Walks the same rows as PreferencesToControls and writes each control back into working_, never
// into Preferences directly.
void FormPreferences::ControlsToPreferences() {
    for (const PreferenceRow &row : PreferenceRows()) {
        const QString name = QString::fromLatin1(row.control);
        switch (row.kind) {
            case K::Check:
                working_.*row.text = GetYNFromCheck(*CheckBox(name));
                break;
            case K::Text:
                // The viewer is stored trimmed, the directories as typed.
                working_.*row.text =
                    name == QLatin1String("txtEditor") ? TextBox(name)->text().trimmed() : TextBox(name)->text();
                break;
            case K::Number:
                // A box whose text is not a valid number keeps the value already in working_
                // instead of writing zero.
                working_.*row.number = PreferenceNumber(TextBox(name)->text()).value_or(working_.*row.number);
                break;
            case K::Language:
                // Stored by its English name; left as stored when it is
                // none of the three.
                if (cmbLanguage->currentIndex() >= 0) working_.*row.text = cmbLanguage->currentData().toString();
                break;
        }
    }
}

void FormPreferences::selectBox(QLineEdit *box) {
    for (const PreferenceRow &row : PreferenceRows())
        if (Control(QString::fromLatin1(row.control)) == box) tabPreferences->setCurrentIndex(row.tab);
    box->setFocus();
    box->selectAll();
}

// Every check returns before anything is written, so a refused OK leaves working_, Preferences and
// the dialog as they were. Only the first failing box is selected and reported.
void FormPreferences::cmdOK_Click() {
    // The viewer is checked as it will be stored and started.
    const QString missing = MissingViewerProgram(txtEditor->text());
    if (!missing.isEmpty()) {
        selectBox(txtEditor);
        ShowMessage(windowTitle(), ShownName(missing) + GetText(kTextNotFound), MessageIcon::Warning);
        return;
    }
    for (const PreferenceRow &row : PreferenceRows()) {
        if (row.kind != K::Number) continue;
        QLineEdit *box = TextBox(QString::fromLatin1(row.control));
        if (PreferenceNumber(box->text())) continue;
        selectBox(box);
        ShowMessage(windowTitle(), GetText(kTextInvalidInteger), MessageIcon::Warning);
        return;
    }
    try {
        ControlsToPreferences();
        // Compared before the copy, because afterwards the two records are equal.
        const bool viewerChanged = working_.StatsApplication != Preferences.StatsApplication ||
                                   working_.OpenStatsAppl != Preferences.OpenStatsAppl;
        CopyPreferences(working_, Preferences);
        SavePreferences();
        // A viewer told of once is told again after its settings changed.
        if (viewerChanged) ForgetToldViewers();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormPreferences.cmdOK_Click"));
        return;
    }
    // Reached only when copying and saving threw nothing; after an exception the message is shown
    // and the dialog stays open.
    Confirm();
}
