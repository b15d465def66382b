/*
 * Applies the current language's texts to the main window, the About box, the toolbar dialog and
 * the preferences dialog, finding each control by the names in the shared menu, toolbar,
 * status-panel and preference tables. The main-window and About loaders put everything under one
 * try and report the first LanguageError through ErrorMessage. The dialog loaders go through
 * setIfPresent, so a missing text keeps its designed caption while the rest still load. A name
 * that a table lists but the form does not have is skipped.
 */
#include "shell/language_captions.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "shell/form_about.h"
#include "shell/form_main.h"
#include "shell/form_preferences.h"
#include "shell/form_toolbars.h"
#include "shell/menu_table.h"
#include "shell/preference_table.h"
#include "shell/status_bar.h"
#include "shell/toolbar_table.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

constexpr qint16 kTextAbout = 7400;
constexpr qint16 kTextMainTools = 4533;
constexpr qint16 kTextProcessTools = 4534;
constexpr qint16 kTextToolbars = 4535;
constexpr qint16 kTextShowToolbars = 4536;
constexpr qint16 kTextPreferences = 3550;
constexpr qint16 kTextOK = 7420;
constexpr qint16 kTextCancel = 7421;

// Sets one text when the language has it; keeps the designed one otherwise.
void setIfPresent(qint16 id, const std::function<void(const QString &)> &set) {
    // Only LanguageError is swallowed; other exceptions from GetText or from the setter reach the
    // caller.
    try {
        set(GetText(id));
    } catch (const LanguageError &) {}
}

}  // namespace

void LoadFormMainMenu(FormMain &form) {
    // A single try covers all the tables, so the first missing text stops the rest: earlier
    // controls stay translated and later ones keep their previous captions.
    try {
        for (const MenuItemDef &row : MainMenuItems()) {
            // Rows without a text and separators have no caption to set.
            if (row.textId == 0 || (row.flags & kMenuSeparator)) continue;
            if (QAction *action = form.MenuAction(QString::fromLatin1(row.name))) action->setText(GetText(row.textId));
        }
        for (const MainToolButtonDef &row : MainToolButtons())
            if (QAction *action = form.ToolButtonAction(QString::fromLatin1(row.key)))
                action->setToolTip(WithoutAccessKey(GetText(row.tooltipId)));
        for (const ProcessToolButtonDef &row : ProcessToolButtons()) {
            if (QToolButton *button = form.ProcessButton(QString::fromLatin1(row.key))) {
                button->setText(GetText(row.captionId));
                // The caption's access-key marker makes no shortcut here: Alt
                // and its letter stay with the menu bar ("S&tats" would take
                // Alt+T from "&Tools", "&Header" Alt+H from "&Help").
                button->setShortcut(QKeySequence());
            }
            for (const ProcessToolItemDef &item : row.items)
                if (QAction *action = form.ProcessItemAction(QString::fromLatin1(item.key)))
                    action->setText(GetText(item.textId));
        }
        for (const StatusPanelTip &tip : StatusPanelTips())
            if (QLabel *panel = form.StatusPanel(QString::fromLatin1(tip.key)))
                panel->setToolTip(GetText(tip.tooltipId));
        // The toolbars' names, which the main window's context menu lists.
        if (form.Toolbar1()) form.Toolbar1()->setWindowTitle(GetText(kTextMainTools));
        if (form.Toolbar2()) form.Toolbar2()->setWindowTitle(GetText(kTextProcessTools));
    } catch (const LanguageError &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("Language.LoadFormMainMenu"));
    }
}

void LoadFormAbout(FormAbout &form) {
    try {
        form.setWindowTitle(GetText(kTextAbout));
    } catch (const LanguageError &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("Language.LoadFormAbout"));
    }
}

void LoadFormToolbars(FormToolbars &form) {
    setIfPresent(kTextToolbars, [&](const QString &t) { form.setWindowTitle(t); });
    // The title and the label share one text.
    setIfPresent(kTextToolbars, [&](const QString &t) { form.lblTools->setText(t); });
    setIfPresent(kTextShowToolbars, [&](const QString &t) { form.chkHideTools->setText(t); });
    setIfPresent(kTextOK, [&](const QString &t) { form.cmdOK->setText(t); });
    setIfPresent(kTextCancel, [&](const QString &t) { form.cmdCancel->setText(t); });
}

void LoadFormPreferences(FormPreferences &form) {
    setIfPresent(kTextPreferences, [&](const QString &t) { form.setWindowTitle(t); });
    // Follows the table order, which is also the order in which the constructor added the tabs.
    int index = 0;
    for (const PreferenceTab &tab : PreferenceTabs()) {
        setIfPresent(tab.captionId, [&](const QString &t) { form.tabPreferences->setTabText(index, t); });
        ++index;
    }
    for (const PreferenceRow &row : PreferenceRows()) {
        // A check box carries its caption; a box has a label that does.
        QWidget *captioned = form.Control(QString::fromLatin1(row.label ? row.label : row.control));
        if (auto *button = qobject_cast<QAbstractButton *>(captioned))
            setIfPresent(row.captionId, [&](const QString &t) { button->setText(t); });
        else if (auto *label = qobject_cast<QLabel *>(captioned))
            setIfPresent(row.captionId, [&](const QString &t) { label->setText(t); });
    }
    // The three languages, each named in the interface language (texts 3566
    // to 3568) and holding the name it is stored by.
    form.cmbLanguage->clear();
    for (const QString &language : StoredLanguageNames())
        form.cmbLanguage->addItem(ShownLanguageName(language), language);
    setIfPresent(kTextOK, [&](const QString &t) { form.cmdOK->setText(t); });
    setIfPresent(kTextCancel, [&](const QString &t) { form.cmdCancel->setText(t); });
}
