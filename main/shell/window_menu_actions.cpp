#include "shell/window_menu_actions.h"

#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/input_gate.h"
#include "commands/option_sets.h"
#include "commands/project_state.h"
#include "commands/user_command.h"
#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/running_command.h"
#include "display/form_sub.h"
#include "shell/window_menu.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyle>

#include <exception>
#include <utility>

WindowMenu::WindowMenu(QMdiArea *area, SubWinRegistry &registry, const QHash<QString, QAction *> &actions,
                       const QHash<QString, QMenu *> &menus, QObject *parent)
    : QObject(parent), area_(area), registry_(registry), actions_(actions), menus_(menus) {}

FormSub *WindowMenu::activeFormSub() const { return qobject_cast<FormSub *>(area_->activeSubWindow()); }

void WindowMenu::MenuWindow_Click() {
    const WindowMenuState state = WindowMenuStateFor(ProjectOpen, registry_.ExistFormSub());
    for (const char *name : {"MenuWindowCascade",
                             "MenuWindowTileHorizontally",
                             "MenuWindowTileVertically",
                             "MenuWindowArrange",
                             "MenuWindowSelect"})
        actions_.value(QString::fromLatin1(name))->setEnabled(state.arrange);
    actions_.value(QStringLiteral("MenuWindowDefine"))->setEnabled(state.define);

    // The list of open child windows below the six items.
    QMenu *menu = menus_.value(QStringLiteral("MenuWindow"));
    for (QAction *action : std::as_const(windowListActions_)) {
        menu->removeAction(action);
        action->deleteLater();
    }
    windowListActions_.clear();
    if (registry_.SubWinCount == 0) return;
    windowListActions_.append(menu->addSeparator());
    FormSub *active = activeFormSub();
    for (qint16 n = 1; n <= registry_.SubWinCount; ++n) {
        FormSub *form = registry_.SubWinList(n);
        if (form == nullptr) continue;
        // A "&" of a file name is shown, not taken as an access key.
        QString text = form->windowTitle().replace(u'&', QStringLiteral("&&"));
        // The caption starts with the window's number ("1 - ndvi_01"): that
        // number becomes the access key, rather than a second number in front.
        const QString number = QString::number(n);
        if (n <= 9) text = text.startsWith(number + u' ') ? u'&' + text : u'&' + number + u' ' + text;
        QAction *action = menu->addAction(text);
        action->setObjectName(QStringLiteral("MenuWindowList"));
        GateAsCommand(*action, CommandId::WindowListPick);
        // Only the active window carries a check mark.
        action->setCheckable(form == active);
        action->setChecked(form == active);
        QPointer<FormSub> target(form);
        // A pick is the user's, through the gate; a running command lets it
        // through. The window comes forward at once; it becomes the active
        // one (whose engine window is selected, and on which a play's next
        // line acts) once the running command has ended.
        connect(action, &QAction::triggered, this, [this, target] {
            const bool commandRuns = CommandRunning();
            StartUserCommand(CommandCall{.record = WindowListPick()}, [&] {
                if (!target) return;
                if (!commandRuns) {
                    area_->setActiveSubWindow(target);
                    return;
                }
                target->raise();
                AfterCommands([area = QPointer<QMdiArea>(area_), target] {
                    if (!area) return;
                    QMetaObject::invokeMethod(
                        area.data(),
                        [area, target] {
                            if (area && target) area->setActiveSubWindow(target);
                        },
                        Qt::QueuedConnection);
                });
            });
        });
        windowListActions_.append(action);
    }
}

namespace {

// An arranging command goes into a batch being recorded as a line of its own.
void recordWindowCommand(const CommandCall &call) {
    if (BatchMode == kBatchRecording)
        veldra::commands::recordBatchCommand(call.name(), 0, veldra::commands::dummySlots());
}

QList<QMdiSubWindow *> arrangedWindows(QMdiArea *mdi) {
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : mdi->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && !w->isMinimized()) windows.append(w);
    return windows;
}

}  // namespace

void WindowMenu::MenuWindowCascade_Click(const CommandCall &call) {
    // In the order of opening, each window a title bar below and to the right
    // of the one before, keeping its size as far as the client area has room
    // (the toolkit's own cascade shrinks the windows to bare title bars);
    // back at the corner when too little room is left. The active window
    // comes last, so that it stays in front without covering the title bar
    // of any other, and stays active.
    QList<QMdiSubWindow *> windows = arrangedWindows(area_);
    if (!windows.isEmpty()) {
        QMdiSubWindow *active = area_->activeSubWindow();
        if (windows.removeOne(active)) windows.append(active);
        const QSize area = area_->viewport()->size();
        const int step = area_->style()->pixelMetric(QStyle::PM_TitleBarHeight) +
                         area_->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        const int leastRoom = 4 * step;
        int offset = 0;
        for (QMdiSubWindow *w : windows) {
            if (w->isMaximized()) w->showNormal();
            if (offset > 0 && (offset + leastRoom > area.width() || offset + leastRoom > area.height())) offset = 0;
            const QSize size = w->size().boundedTo(QSize(area.width() - offset, area.height() - offset));
            w->setGeometry(offset, offset, size.width(), size.height());
            w->raise();
            offset += step;
        }
        if (active != nullptr && windows.contains(active)) {
            active->raise();
            area_->setActiveSubWindow(active);
        }
    }
    recordWindowCommand(call);
}

void WindowMenu::MenuWindowTileHorizontally_Click(const CommandCall &call) {
    // One window above the other, each across the whole width.
    const QList<QMdiSubWindow *> windows = arrangedWindows(area_);
    if (!windows.isEmpty()) {
        const QSize area = area_->viewport()->size();
        const int band = area.height() / int(windows.size());
        int top = 0;
        for (QMdiSubWindow *w : windows) {
            if (w->isMaximized()) w->showNormal();
            w->setGeometry(0, top, area.width(), band);
            top += band;
        }
    }
    recordWindowCommand(call);
}

void WindowMenu::MenuWindowTileVertically_Click(const CommandCall &call) {
    // Side by side, each over the whole height.
    const QList<QMdiSubWindow *> windows = arrangedWindows(area_);
    if (!windows.isEmpty()) {
        const QSize area = area_->viewport()->size();
        const int column = area.width() / int(windows.size());
        int left = 0;
        for (QMdiSubWindow *w : windows) {
            if (w->isMaximized()) w->showNormal();
            w->setGeometry(left, 0, column, area.height());
            left += column;
        }
    }
    recordWindowCommand(call);
}

void WindowMenu::MenuWindowArrange_Click(const CommandCall &call) {
    // Minimized windows in rows along the bottom edge, from the left.
    const QSize area = area_->viewport()->size();
    int left = 0;
    int bottom = area.height();
    for (QMdiSubWindow *w : area_->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isMinimized()) continue;
        const QSize size = w->size();
        if (left > 0 && left + size.width() > area.width()) {
            left = 0;
            bottom -= size.height();
        }
        w->move(left, bottom - size.height());
        left += size.width();
    }
    recordWindowCommand(call);
}

void WindowMenu::MenuWindowSelect_Click(const CommandCall &call) {
    if (!SelectOptions(call)) return;
    try {
        QString message;
        if (!CheckWindowSelect(WindowSelect, registry_.SubWinCount, &message)) {
            ErrorMessage(message);
            return;
        }
        FormSub *form = registry_.SubWinList(WindowSelect);
        if (form->isMinimized()) form->showNormal();
        area_->setActiveSubWindow(form);
        form->setFocus();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()));
    }
}

void WindowMenu::MenuWindowDefine_Click(const CommandCall &call) {
    if (!SelectOptions(call)) return;
    try {
        switch (WindowDefineCheck(WindowAcross, WindowDown)) {
            case WindowDefineStep::Nothing:
                return;
            case WindowDefineStep::Overflow:
                ErrorMessage(QStringLiteral("Overflow"), QStringLiteral("FormMain.MenuWindowDefine_Click"));
                return;
            case WindowDefineStep::TooMany:
                ErrorMessage(GetText(kTextGetALife), GetText(kTextWindowDefineName));
                return;
            case WindowDefineStep::Layout:
                break;
        }
        // Close every window, the active one first, until none is left; a
        // window that refuses stops the command.
        while (registry_.SubWinCount > 0) {
            FormSub *form = activeFormSub();
            if (form == nullptr) form = registry_.SubWinList(registry_.SubWinCount);
            const qint16 before = registry_.SubWinCount;
            form->close();
            if (registry_.SubWinCount == before) return;
        }
        const QSize area = area_->viewport()->size();
        for (const QRect &cell : WindowDefineGrid(area.width(), area.height(), WindowAcross, WindowDown)) {
            FormSub *form = nullptr;
            qint16 number = 0;
            if (!registry_.SubWinNew(form, number)) {
                ErrorMessage(GetText(kTextNoMoreWindows), GetText(kTextWindowDefineName));
                return;
            }
            // The registry lets events run: the new window may have been
            // closed by its title bar's button meanwhile.
            if (const QPointer<FormSub> placed = registry_.SubWinList(number); placed && placed == form)
                placed->setGeometry(cell);
        }
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormMain.MenuWindowDefine_Click"));
    }
}
