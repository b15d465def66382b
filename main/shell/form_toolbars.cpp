/*
 * Builds the toolbar dialog in code and fills it from Preferences: two checkable list items choose
 * the main and the process toolbar, and a check box shows both. OK writes the three Y/N values
 * into Preferences, saves each as its own parameter and closes. An exception is shown in a message
 * and leaves the dialog open. Cancel closes without writing anything.
 */
#include "shell/form_toolbars.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "core/preferences.h"
#include "core/settings_store.h"
#include "dialogs/form_placement.h"
#include "shell/language_captions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kFormName = QStringLiteral("FormToolbars");
constexpr qint16 kTextMainTools = 4533;
constexpr qint16 kTextProcessTools = 4534;

// The item text of the language, or the designed English text where the
// language has none (the dialog has no texts of its own in French and
// Spanish).
QString itemText(qint16 id, const char *english) {
    // Only LanguageError falls back to the English text; any other exception reaches the caller.
    try {
        return GetText(id);
    } catch (const LanguageError &) {
        return QString::fromLatin1(english);
    }
}

QListWidgetItem *checkItem(QListWidget *list, const QString &text, bool checked) {
    auto *item = new QListWidgetItem(text, list);
    // Without the checkable flag the user could not toggle the state set on the next line.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

}  // namespace

FormToolbars::FormToolbars(QWidget *parent) : PlacedDialog(parent) {
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Toolbars"));
    setModal(true);

    lblTools = new QLabel(QStringLiteral("Toolbars"), this);
    lblTools->setObjectName(QStringLiteral("lblTools"));
    lstTools = new QListWidget(this);
    lstTools->setObjectName(QStringLiteral("lstTools"));
    chkHideTools = new QCheckBox(QStringLiteral("Show Toolbars"), this);
    chkHideTools->setObjectName(QStringLiteral("chkHideTools"));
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
    layout->addWidget(lblTools);
    layout->addWidget(lstTools);
    layout->addWidget(chkHideTools);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &FormToolbars::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Load: captions, stored place, then the current choices.
    LoadFormToolbars(*this);
    adjustSize();
    LoadFormSettings(*this);
    // The items are appended in call order, so cmdOK_Click reads the main toolbar as item 0 and
    // the process toolbar as item 1.
    checkItem(lstTools, itemText(kTextMainTools, "Main Tools"), Preferences.ShowToolIcons == QLatin1String("Y"));
    checkItem(
        lstTools, itemText(kTextProcessTools, "Process Tools"), Preferences.ShowToolProcess == QLatin1String("Y"));
    SetCheckFromYN(*chkHideTools, Preferences.ShowButtonBar);
    // The list is as tall as its two items.
    lstTools->setFixedHeight(2 * lstTools->sizeHintForRow(0) + 2 * lstTools->frameWidth() + 4);
    lstTools->setMinimumWidth(220);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

FormToolbars::~FormToolbars() = default;

void FormToolbars::cmdOK_Click() {
    try {
        Preferences.ShowToolIcons = YNFromBool(lstTools->item(0)->checkState() == Qt::Checked);
        Preferences.ShowToolProcess = YNFromBool(lstTools->item(1)->checkState() == Qt::Checked);
        // A checked box stores "Y", which matches its caption "Show Toolbars".
        Preferences.ShowButtonBar = GetYNFromCheck(*chkHideTools);
        // All three values are put in Preferences before any is saved, so an exception from a
        // later save leaves Preferences holding the new values.
        SaveParameter(QStringLiteral("ShowToolProcess"), Preferences.ShowToolProcess);
        SaveParameter(QStringLiteral("ShowToolIcons"), Preferences.ShowToolIcons);
        SaveParameter(QStringLiteral("ShowButtonBar"), Preferences.ShowButtonBar);
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("FormToolbars.cmdOK_Click"), QString::fromUtf8(e.what()), MessageIcon::None);
        return;
    }
    Confirm();
}
