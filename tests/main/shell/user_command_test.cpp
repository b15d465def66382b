// The one gate of what the user starts: while a command runs, every action
// and button of the program that a person can reach (the main window's
// menus, shortcuts and toolbars, the windows that the program's commands
// open, the Window menu's list of windows) and every click, key and choice
// into any window of the program is refused with the busy text on the
// status line and changes nothing, except the few that the written list
// lets through; with nothing running they run.
#include "commands/user_command.h"
#include "colour/colour_grid.h"
#include "colour/form_editor.h"
#include "colour/form_legend.h"
#include "commands/input_gate.h"
#include "commands/picker_choices.h"
#include "commands/project_state.h"
#include "core/batch_state.h"
#include "core/parameters.h"
#include "core/running_command.h"
#include "core/status_panels.h"
#include "display/form_sub.h"
#include "handler_bench.h"
#include "projects/form_project.h"
#include "projects/project_panel.h"
#include "shell/toolbar_table.h"
#include "window_input.h"

#include <qpa/qwindowsysteminterface.h>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace VELDRA_TEST_FILE {

namespace {

// Keeps the window system's close from the window it watches: the main
// window stays while every command of the table runs, File Exit's among
// them.
class GateTestCloseKeeper : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
        event->ignore();
        return true;
    }
};

QString gateTestClassOf(const QObject *object) { return QString::fromLatin1(object->metaObject()->className()); }

// A window of the toolkit's own that takes no input of a person's (a tip)
// or that opens from another (a menu, a list's drop-down).
bool gateTestIsPopup(const QWidget *window) {
    return window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip;
}

class Gate : public HandlerBench {
protected:
    void SetUp() override {
        HandlerBench::SetUp();
        // What the status line is told: its message line (where the busy
        // text goes), the notify panel and the status bar's message area.
        const StatusPanels panels = *statusPanels;
        replaced.replace(statusPanels,
                         StatusPanels{[this, panels](const QString &key, const QString &text) {
                                          if ((key == kPanelMessage || key == kPanelNotify) && !text.isEmpty()) ++told;
                                          if (panels.setText) panels.setText(key, text);
                                      },
                                      panels.setVisible});
        QObject::connect(form->statusBar(), &QStatusBar::messageChanged, form.get(), [this](const QString &text) {
            if (!text.isEmpty()) ++told;
        });
        // A window that a command that was not refused opens is closed at
        // once, and named: the test fails instead of waiting for a person.
        QObject::connect(&watch, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened << (modal->windowTitle().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                                          : modal->windowTitle());
                // Done as rejected, whatever the window's own Esc does (the
                // calibrated colour-table editor's shows its help).
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->done(QDialog::Rejected);
                else
                    modal->close();
            }
        });
        watch.start(50);
    }
    void TearDown() override {
        watch.stop();
        ClrName = savedClrName;
        QDir::setCurrent(savedDirectory);
        // The windows beside the main one go; deleting one may take others
        // with it.
        QList<QPointer<QWidget>> editors;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != form.get() && top->parentWidget() == nullptr) editors.append(top);
        for (const QPointer<QWidget> &editor : editors) delete editor.data();
        CloseProject();
        HandlerBench::TearDown();
    }

    // Whether `run` was refused: the status line was told so. The busy text
    // stays while the command runs, so it is taken away before each try.
    bool refused(const std::function<void()> &run) {
        SetStatusMessage(StatusMessage::Busy, QString());
        const int before = told;
        run();
        QCoreApplication::processEvents();
        return told > before;
    }

    // The classes of the windows that show beside the main one: the
    // top-level windows and the windows inside its area.
    QSet<QString> showingClasses() const {
        QSet<QString> classes;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != form.get() && !gateTestIsPopup(top)) classes.insert(gateTestClassOf(top));
        for (QMdiSubWindow *sub : form->mdiArea()->subWindowList())
            if (sub->isVisible()) classes.insert(gateTestClassOf(sub));
        return classes;
    }

    // Every window the program can show beside its main window, found by
    // running the handler of every command of the program's table with
    // nothing running (its parameter dialog cancelled, a modal window closed
    // by the watch): the windows left showing. For each class of window,
    // the record that opened it first.
    QMap<QString, const CommandRecord *> windowOpeners() {
        QMap<QString, const CommandRecord *> openers;
        pressOk = false;
        GateTestCloseKeeper keeper;
        form->installEventFilter(&keeper);
        for (const CommandRecord &record : *commandTable) {
            if (!record.runnable()) continue;
            const QSet<QString> before = showingClasses();
            form->RunHandler(CommandCall{.record = &record});
            QCoreApplication::processEvents();
            for (const QString &opened : showingClasses() - before)
                if (!openers.contains(opened)) openers.insert(opened, &record);
        }
        form->removeEventFilter(&keeper);
        pressOk = true;
        return openers;
    }

    // Every window the program can show, open: the main window with the
    // Window menu's list, a project of one item (its box unchecked, its
    // command holding a placeholder, so that checking it opens the variable
    // chooser) over two display windows, and every window that a command of
    // the program's table opens (the colour-table editor with one row among
    // them).
    void openEveryWindow() {
        form->resize(1100, 800);
        form->show();
        ASSERT_TRUE(dir.isValid());
        ClrName = write(QStringLiteral("one.clr"), "Colours\r\n0\t0\t255\t0\t0\tred\r\n");
        openers = windowOpeners();
        const QString project = write(QStringLiteral("one.prj"),
                                      "[Parameters]\r\nRain,File Open Image,\"%IMG%,,grey.clr\"\r\n\r\n"
                                      "[Variables]\r\n[IMG]\r\nrain,rain.img\r\n\r\n"
                                      "[Settings]\r\n[Window1]\r\nRain, N, \r\n[Window2]\r\nRain, N, \r\n");
        typed = {project, QStringLiteral("2"), QStringLiteral("1")};
        ASSERT_TRUE(dispatch(QStringLiteral("File Open Project")));
        FormProject *projectWindow = FormProject::Current();
        ASSERT_NE(projectWindow, nullptr);
        ASSERT_EQ(projectWindow->ProjectWindows().size(), 2);
        ASSERT_NE(projectWindow->Panel()->chkLegend(0), nullptr);
        // Each window once more that a later command closed.
        for (auto opener = openers.cbegin(); opener != openers.cend(); ++opener)
            if (!showingClasses().contains(opener.key())) form->RunHandler(CommandCall{.record = opener.value()});
        QCoreApplication::processEvents();
        for (auto opener = openers.cbegin(); opener != openers.cend(); ++opener)
            ASSERT_TRUE(showingClasses().contains(opener.key())) << opener.key().toStdString();
        ASSERT_NE(colour::FormEditor::instance(), nullptr);
        ASSERT_EQ(colour::FormEditor::instance()->GridMain->rowCount(), 1);
        // The Window menu lists the windows as it opens.
        QMenu *windowMenu = form->MenuAction(QStringLiteral("MenuWindow"))->menu();
        ASSERT_NE(windowMenu, nullptr);
        emit windowMenu->aboutToShow();
        QCoreApplication::processEvents();
        opened.clear();
    }

    QString write(const QString &name, const QByteArray &bytes) const {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // The window that `widget` lies in: its top-level window, or the
    // display window inside the main window's area.
    static const QWidget *windowOf(const QWidget *widget) {
        for (const QWidget *w = widget; w != nullptr; w = w->parentWidget())
            if (w->isWindow() || qobject_cast<const QMdiSubWindow *>(w) != nullptr) return w;
        return nullptr;
    }
    // A widget's name: its window's and its own, with the kinds between.
    static QString nameOf(const QWidget *widget) {
        QStringList parts;
        for (const QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
            parts.prepend(w->objectName().isEmpty() ? gateTestClassOf(w) : w->objectName());
            if (windowOf(w) == w) break;
        }
        return parts.join(u'/');
    }
    // A scroll bar of a view, which only scrolls it.
    static bool isViewScrollBar(const QWidget *widget) {
        return qobject_cast<const QScrollBar *>(widget) != nullptr && widget->parentWidget() != nullptr &&
               qobject_cast<const QAbstractScrollArea *>(widget->parentWidget()->parentWidget()) != nullptr;
    }
    // The status line and what lies in it: it tells of the refusal, and a
    // click on it is Stop.
    static bool inStatusLine(const QWidget *widget) {
        for (const QWidget *w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget())
            if (qobject_cast<const QStatusBar *>(w) != nullptr) return true;
        return false;
    }
    // What the walk gives no input to: what the written list lets through
    // (Stop would end the play), what only opens a menu (the way to Stop)
    // or only scrolls a view, and a display window's frame (its title bar
    // is walked by itself).
    static bool notWalked(const QWidget *widget) {
        if (LetThrough(FindCommand(GateCommandOf(*widget)))) return true;
        if (auto *tool = qobject_cast<const QToolButton *>(widget)) {
            if (tool->defaultAction() != nullptr && LetThrough(FindCommand(GateCommandOf(*tool->defaultAction()))))
                return true;
            if (tool->menu() != nullptr && tool->popupMode() == QToolButton::InstantPopup) return true;
        }
        for (const QWidget *w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget())
            if (qobject_cast<const QMenuBar *>(w) != nullptr) return true;
        return isViewScrollBar(widget) || qobject_cast<const QMdiSubWindow *>(widget) != nullptr;
    }

    // What a person could see changed, in every window of the program (but
    // the status line, which tells of the refusal) and in the shared state
    // behind them.
    QStringList stateOf() const {
        QStringList state;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            state << QStringLiteral("window %1 %2").arg(top->objectName(), top->windowTitle());
            for (QWidget *w : top->findChildren<QWidget *>()) {
                if (inStatusLine(w)) continue;
                const QString name =
                    nameOf(w) + (w->isVisible() ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
                if (auto *button = qobject_cast<QAbstractButton *>(w))
                    state << name +
                                 QStringLiteral(" checked %1 down %2").arg(button->isChecked()).arg(button->isDown());
                if (auto *combo = qobject_cast<QComboBox *>(w))
                    state << name +
                                 QStringLiteral(" choice %1 %2").arg(combo->currentIndex()).arg(combo->currentText());
                if (auto *line = qobject_cast<QLineEdit *>(w)) state << name + u' ' + line->text();
                if (auto *text = qobject_cast<QPlainTextEdit *>(w)) state << name + u' ' + text->toPlainText();
                if (auto *label = qobject_cast<QLabel *>(w)) state << name + u' ' + label->text();
                if (auto *slider = qobject_cast<QAbstractSlider *>(w))
                    state << name + QStringLiteral(" value %1").arg(slider->value());
                if (auto *table = qobject_cast<QTableWidget *>(w))
                    for (int row = 0; row < table->rowCount(); ++row)
                        for (int column = 0; column < table->columnCount(); ++column)
                            if (const QTableWidgetItem *item = table->item(row, column))
                                state << name + QStringLiteral(" cell %1,%2 %3").arg(row).arg(column).arg(item->text());
                if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
                    state << name + QStringLiteral(" %1 at %2,%3").arg(sub->windowTitle()).arg(sub->x()).arg(sub->y());
            }
        }
        const QMdiSubWindow *active = form->mdiArea()->activeSubWindow();
        state << QStringLiteral("active %1").arg(active != nullptr ? active->windowTitle() : QString());
        state << QStringLiteral("engine window %1").arg(WindowCurrent);
        state << QStringLiteral("colour %1 cancelled %2").arg(ColorChoice).arg(EGACancelled);
        state << QStringLiteral("project changed %1").arg(ProjectChanged);
        if (FormProject *project = FormProject::Current())
            for (qint16 n = 1; n <= project->WindowCount; ++n)
                state << QStringLiteral("choice %1 %2").arg(n).arg(project->Model().Choice(n, 0));
        state << QStringLiteral("current %1 %2").arg(CurrentFunction, CurrentParameters);
        return state;
    }

    // What differs between two states, one line each: "-" before, "+" after.
    static QString changed(const QStringList &before, const QStringList &after) {
        QStringList lines;
        for (const QString &line : before)
            if (!after.contains(line)) lines << u'-' + line;
        for (const QString &line : after)
            if (!before.contains(line)) lines << u'+' + line;
        return lines.join(u'\n');
    }

    // The middle of cell (`row`, `column`) of `table`, in its viewport.
    static QPoint cellCentre(const QTableWidget &table, int row, int column) {
        return table.visualRect(table.model()->index(row, column)).center();
    }

    // What a person gives a window, named by the widget and the kind, and
    // what the program does first (the keyboard to the widget, by itself).
    struct Given {
        QString name;
        std::function<void()> give;
        std::function<void()> prepare = [] {};
    };

    // The inputs of every widget of every window of the program, found as
    // it shows (but what notWalked leaves out): a click
    // on the title bar of every window that is not the active one, and a
    // double click; a click and a double click on every widget that a click
    // at its middle reaches (what another covers gets its input where it
    // shows) and on every cell of a table; the wheel over a list, a number
    // or a value; and last keys to every widget that takes the keyboard,
    // given the keyboard by the program first (which may make its window
    // the active one).
    QList<Given> walkInputs() const {
        QList<Given> titleBars;
        QList<Given> inputs;
        QList<Given> keys;
        const QMdiSubWindow *active = form->mdiArea()->activeSubWindow();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || gateTestIsPopup(top)) continue;
            for (QWidget *w : top->findChildren<QWidget *>()) {
                if (!w->isVisible() || notWalked(w)) continue;
                const QPointer<QWidget> target(w);
                const QString name = nameOf(w);
                if (top->childAt(w->mapTo(top, w->rect().center())) == w) {
                    inputs.append({name + QStringLiteral(" click"), [target] {
                                       if (target) window_input::click(*target);
                                   }});
                    inputs.append({name + QStringLiteral(" double-click"), [target] {
                                       if (target) window_input::doubleClick(*target);
                                   }});
                }
                if (w->focusPolicy() & Qt::ClickFocus)
                    for (const auto &[code, text] : {std::pair{int(Qt::Key_Space), QStringLiteral(" ")},
                                                     std::pair{int(Qt::Key_Down), QString()},
                                                     std::pair{int(Qt::Key_Return), QStringLiteral("\r")},
                                                     std::pair{int(Qt::Key_X), QStringLiteral("x")}})
                        keys.append({name + QStringLiteral(" key"),
                                     [target, code, text] {
                                         if (target) window_input::key(*target, code, text);
                                     },
                                     [target] {
                                         if (target) target->setFocus();
                                     }});
                auto *slider = qobject_cast<QAbstractSlider *>(w);
                if (qobject_cast<QComboBox *>(w) != nullptr || qobject_cast<QAbstractSpinBox *>(w) != nullptr ||
                    (slider != nullptr && !isViewScrollBar(slider)))
                    inputs.append({name + QStringLiteral(" wheel"), [target] {
                                       if (target) window_input::wheel(*target);
                                   }});
                if (auto *box = qobject_cast<QCheckBox *>(w))
                    inputs.append({name + QStringLiteral(" mark click"), [target, at = window_input::checkMark(*box)] {
                                       if (target) window_input::click(*target, at);
                                   }});
                if (auto *table = qobject_cast<QTableWidget *>(w))
                    for (int row = 0; row < table->rowCount(); ++row)
                        for (int column = 0; column < table->columnCount(); ++column) {
                            const QPointer<QTableWidget> view(table);
                            const QString cell = name + QStringLiteral(" cell %1,%2").arg(row).arg(column);
                            inputs.append({cell + QStringLiteral(" click"), [view, row, column] {
                                               if (view)
                                                   window_input::click(*view->viewport(),
                                                                       cellCentre(*view, row, column));
                                           }});
                            inputs.append({cell + QStringLiteral(" double-click"), [view, row, column] {
                                               if (view)
                                                   window_input::doubleClick(*view->viewport(),
                                                                             cellCentre(*view, row, column));
                                           }});
                        }
            }
            // A window closed by the window system, as its Exit (the main
            // window's close ends the program once the play is done).
            if (qobject_cast<QMainWindow *>(top) == nullptr) {
                const QPointer<QWidget> window(top);
                inputs.append({nameOf(top) + QStringLiteral(" close"), [window] {
                                   if (window) window_input::close(*window);
                               }});
            }
            // The project window's close button, which closes the project.
            for (FormProject *project : top->findChildren<FormProject *>()) {
                const QPointer<FormProject> window(project);
                inputs.append({nameOf(project) + QStringLiteral(" close"), [window] {
                                   if (window) window_input::click(*window, window_input::closeButtonOf(*window));
                               }});
            }
            for (QMdiSubWindow *sub : top->findChildren<QMdiSubWindow *>()) {
                if (sub == active || !sub->isVisible()) continue;
                const QPointer<QMdiSubWindow> window(sub);
                const QPoint title(sub->width() / 2, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2);
                const QString name = nameOf(sub) + QStringLiteral(" title-bar");
                titleBars.append({name, [window, title] {
                                      if (window) window_input::click(*window, title);
                                  }});
                titleBars.append({name + QStringLiteral(" double-click title-bar"), [window, title] {
                                      if (window) window_input::doubleClick(*window, title);
                                  }});
            }
        }
        return titleBars + inputs + keys;
    }

    int told = 0;
    QStringList opened;
    // The windows that the commands of the program's table open, by class.
    QMap<QString, const CommandRecord *> openers;
    QTimer watch;
    QTemporaryDir dir;
    QString savedClrName = ClrName;
    QString savedDirectory = QDir::currentPath();
};

// The actions and buttons of the program that a person reaches, each named
// by its window's and its own object name.
struct Reached {
    QString name;
    QAction *action = nullptr;
    std::function<void()> start;
};

QList<Reached> walkActionsAndButtons() {
    QList<Reached> reached;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        const QString window = top->objectName();
        // A display window's own menu (restore, move, size, close) arranges
        // the window, as its title bar's buttons do: no command.
        QSet<QAction *> arranging;
        for (QMdiSubWindow *sub : top->findChildren<QMdiSubWindow *>())
            if (QMenu *menu = sub->systemMenu())
                for (QAction *action : menu->actions()) arranging.insert(action);
        for (QToolBar *bar : top->findChildren<QToolBar *>()) arranging.insert(bar->toggleViewAction());
        for (QAction *action : top->findChildren<QAction *>()) {
            // A toolbar's place of a widget (the processing toolbar's buttons,
            // walked as buttons) runs nothing.
            if (action->isSeparator() || action->menu() != nullptr || arranging.contains(action) ||
                qobject_cast<QWidgetAction *>(action) != nullptr)
                continue;
            // A disabled item is enabled, so that the gate, not the item's
            // state, is what refuses it.
            action->setEnabled(true);
            reached.append({window + u'.' + action->objectName() + u' ' + action->text() + u' ' +
                                QString::fromLatin1(action->parent()->metaObject()->className()) + u' ' +
                                action->parent()->objectName(),
                            action,
                            [action] { action->trigger(); }});
        }
        for (QAbstractButton *button : top->findChildren<QAbstractButton *>()) {
            // Toolbar buttons are their actions; a button with a menu opens
            // it; the toolkit's own buttons (a toolbar's extension) are none.
            auto *tool = qobject_cast<QToolButton *>(button);
            if (tool == nullptr && qobject_cast<QPushButton *>(button) == nullptr) continue;
            if (button->objectName().startsWith(QLatin1String("qt_"))) continue;
            if (tool != nullptr && (tool->defaultAction() != nullptr || tool->menu() != nullptr)) continue;
            button->setEnabled(true);
            reached.append(
                {window + u'.' + button->objectName() + u' ' + button->text(), nullptr, [button] { button->click(); }});
        }
    }
    return reached;
}

// The record an action of the main window runs, as the program's tables
// connect it: a menu item's by its name, a toolbar button's and a processing
// entry's by their rows, a key of its own by its item's. Null for an
// action of no record (the editors' items run their editor's).
const CommandRecord *recordOf(const QAction &action) {
    const QString name = action.objectName();
    for (const MainToolButtonDef &row : MainToolButtons())
        if (name == QLatin1String(row.key)) return FindCommandByControl(QString::fromLatin1(row.command));
    for (const ProcessToolButtonDef &button : ProcessToolButtons())
        for (const ProcessToolItemDef &item : button.items)
            if (name == QLatin1String(item.key)) return FindCommandByControl(QString::fromLatin1(item.menuItem));
    if (const CommandRecord *record = FindCommandByControl(name)) return record;
    if (name.endsWith(QLatin1String("Key"))) return FindCommandByControl(name.chopped(3));
    return nullptr;
}

// The row of the written list that lets `record` through now; null when
// none does.
const LetThroughDef *letThroughRow(const CommandRecord *record) {
    for (const LetThroughDef &row : LetThroughList())
        if (record != nullptr && FindCommand(row.command) == record) return &row;
    return nullptr;
}

TEST_F(Gate, EveryActionAndButtonIsRefusedWhileAPlayRunsExceptTheWrittenList) {
    openEveryWindow();
    BatchMode = kBatchPlaying;
    const RunningCommand play(CommandName(FindCommand(CommandId::BatchPlay)));
    QSet<QString> windows;
    QSet<const LetThroughDef *> letThrough;
    const QList<Reached> reached = walkActionsAndButtons();
    for (const Reached &r : reached) {
        windows.insert(r.name.section(u'.', 0, 0));
        // What the list lets through is not started here: Stop would end
        // the play.
        if (const LetThroughDef *row = r.action != nullptr ? letThroughRow(recordOf(*r.action)) : nullptr) {
            letThrough.insert(row);
            continue;
        }
        EXPECT_TRUE(refused(r.start)) << r.name.toStdString() << " was not refused";
    }
    BatchMode = kBatchIdle;
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u',').toStdString();
    // The walk reached every window that holds an action or a button (the
    // main window and the editors that the table's commands open among
    // them), and every row of the list.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && !gateTestIsPopup(top) &&
            (!top->findChildren<QAction *>().isEmpty() || !top->findChildren<QAbstractButton *>().isEmpty())) {
            EXPECT_TRUE(windows.contains(top->objectName())) << gateTestClassOf(top).toStdString();
        }
    }
    for (const char *window : {"FormMain", "FormEditor", "FormLegend"})
        EXPECT_TRUE(windows.contains(QLatin1String(window))) << window;
    for (const LetThroughDef &row : LetThroughList())
        EXPECT_TRUE(letThrough.contains(&row)) << CommandName(FindCommand(row.command)).toStdString();
    // The project window's buttons were among them.
    bool projectButtons = false;
    for (const Reached &r : reached) projectButtons |= r.name.contains(QLatin1String("cmdDraw"));
    EXPECT_TRUE(projectButtons);
}

// Every widget of every window the program shows while a play runs (the
// main window's toolbars and area, the display windows with their pictures,
// the project window with its item's box, the editors with their grids,
// cells, lists and boxes, and whatever else a command of the table opens),
// found as it shows, given what a person gives it as the
// window system delivers it: a click, a double click, keys, the wheel, a
// click on each cell, a click on another window's title bar. None of it is
// a command the written list lets through: each is refused, with the busy
// text, and changes nothing at all.
TEST_F(Gate, EveryInputIntoAWindowIsRefusedWhileAPlayRunsAndChangesNothing) {
    openEveryWindow();
    // The Color cell's editor opens where the user clicked into the From
    // cell before the play: its text box and scroll bar take input too.
    colour::FormEditor *editor = colour::FormEditor::instance();
    ASSERT_NE(editor, nullptr);
    window_input::click(*editor->GridMain->viewport(), cellCentre(*editor->GridMain, 0, colour::kColumnFrom));
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor->txtEdit->isVisible());
    // None of the walk's windows lets anything through.
    for (const CommandId id : {CommandId::None,
                               CommandId::OptionsEditColorTable,
                               CommandId::OptionsEditLegendFile,
                               CommandId::ToolsEditLUT,
                               CommandId::WindowSelect})
        ASSERT_EQ(letThroughRow(FindCommand(id)), nullptr);

    BatchMode = kBatchPlaying;
    const RunningCommand play(CommandName(FindCommand(CommandId::BatchPlay)));
    const QList<Given> inputs = walkInputs();
    QSet<QString> kinds;
    for (const Given &given : inputs) {
        kinds.insert(given.name.section(u' ', -1));
        given.prepare();
        QCoreApplication::processEvents();
        const QStringList before = stateOf();
        EXPECT_TRUE(refused(given.give)) << given.name.toStdString() << " was not refused";
        const QString change = changed(before, stateOf());
        EXPECT_TRUE(change.isEmpty()) << given.name.toStdString() << " changed:\n" << change.toStdString();
    }
    BatchMode = kBatchIdle;
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u',').toStdString();
    // The walk gave every kind of input, and reached the item's box, the
    // Color cell, a display window's picture and another window's title bar.
    for (const char *kind : {"click", "double-click", "key", "wheel", "title-bar", "close"})
        EXPECT_TRUE(kinds.contains(QLatin1String(kind))) << kind;
    for (const char *reachedHere : {"chkLegend0 mark",
                                    "GridMain cell 0,6",
                                    "MapBox",
                                    "FormSub title-bar",
                                    "txtEdit",
                                    "vscrWindowNumber",
                                    "LegendTypeCombo",
                                    "FormProject close",
                                    "FormLegend close"}) {
        bool found = false;
        for (const Given &given : inputs) found |= given.name.contains(QLatin1String(reachedHere));
        EXPECT_TRUE(found) << reachedHere;
    }
}

// With nothing running the same input gets through: the Color cell opens
// the colour picker, the item's box the variable chooser, a click on
// another window's title bar makes it the active one, and the window
// system's close closes an editor.
TEST_F(Gate, WithNothingRunningTheInputGetsThrough) {
    openEveryWindow();
    colour::FormEditor *editor = colour::FormEditor::instance();
    FormProject *project = FormProject::Current();
    window_input::click(*editor->GridMain->viewport(), cellCentre(*editor->GridMain, 0, colour::kColumnSwatch));
    QCheckBox &box = *project->Panel()->chkLegend(0);
    window_input::click(box, window_input::checkMark(box));
    // The pickers opened, and were closed again by the watch.
    EXPECT_EQ(opened.size(), 2) << opened.join(u',').toStdString();
    QMdiSubWindow *other = nullptr;
    for (QMdiSubWindow *sub : form->mdiArea()->subWindowList())
        if (sub != form->mdiArea()->activeSubWindow() && qobject_cast<FormSub *>(sub) != nullptr) other = sub;
    ASSERT_NE(other, nullptr);
    // The main window is the active one, as a click on it makes it.
    form->activateWindow();
    QCoreApplication::processEvents();
    window_input::click(*other, QPoint(other->width() / 2, other->style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2));
    EXPECT_EQ(form->mdiArea()->activeSubWindow(), other);
    const QPointer<colour::FormLegend> legend(colour::FormLegend::instance());
    ASSERT_TRUE(legend);
    window_input::close(*legend);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(legend);
    EXPECT_EQ(told, 0);
}

// The project window's own close (its title bar's menu, its key) closes the
// project with its display windows, as File Close does: refused while
// another command runs, carried out once none does.
TEST_F(Gate, TheProjectWindowsOwnCloseIsRefusedWhileAPlayRuns) {
    openEveryWindow();
    const QPointer<FormProject> project(FormProject::Current());
    ASSERT_TRUE(project);
    {
        BatchMode = kBatchPlaying;
        const RunningCommand play(CommandName(FindCommand(CommandId::BatchPlay)));
        EXPECT_TRUE(refused([&] { project->close(); }));
        EXPECT_EQ(FormProject::Current(), project.data());
        EXPECT_TRUE(ProjectOpen);
        BatchMode = kBatchIdle;
    }
    project->close();
    EXPECT_EQ(FormProject::Current(), nullptr);
    EXPECT_FALSE(ProjectOpen);
}

// A choice made with the mouse in a list's popup: a click on the list's
// arrow opens it, a click on an item chooses it. The popup is a window of
// its own, which takes the press wherever the window system sends it: the
// legend editor's type list (Tools > Legend File) with nothing running, the
// choice shows in the list. While a play runs, a click on an item of a
// popup that was open before is refused and chooses nothing; the program
// stays up either way.
TEST_F(Gate, AChoiceInAListsPopupIsMadeWithTheMouse) {
    form->show();
    watch.stop();
    form->MenuAction(QStringLiteral("MenuOptionsEditLegendFile"))->trigger();
    QCoreApplication::processEvents();
    colour::FormLegend *legend = colour::FormLegend::instance();
    ASSERT_NE(legend, nullptr);
    QComboBox &list = *legend->LegendTypeCombo;
    ASSERT_GE(list.count(), 3);
    const int first = list.currentIndex();
    const auto openAndChoose = [&list](int row) {
        window_input::click(list, window_input::comboArrow(list));
        QCoreApplication::processEvents();
        EXPECT_TRUE(list.view()->isVisible());
        if (list.view()->isVisible()) window_input::click(*list.view()->viewport(), window_input::comboItem(list, row));
        QCoreApplication::processEvents();
    };
    const int chosen = first == 1 ? 2 : 1;
    openAndChoose(chosen);
    EXPECT_EQ(list.currentIndex(), chosen);
    EXPECT_FALSE(list.view()->isVisible());
    EXPECT_EQ(told, 0);

    window_input::click(list, window_input::comboArrow(list));
    QCoreApplication::processEvents();
    ASSERT_TRUE(list.view()->isVisible());
    {
        BatchMode = kBatchPlaying;
        const RunningCommand play(CommandName(FindCommand(CommandId::BatchPlay)));
        EXPECT_TRUE(refused([&] { window_input::click(*list.view()->viewport(), window_input::comboItem(list, 0)); }));
        EXPECT_EQ(list.currentIndex(), chosen);
        BatchMode = kBatchIdle;
    }
    list.hidePopup();
}

// A window of the window system's that is no widget's (as a toolkit's own
// native window may be): it counts the presses that reach it.
class GateTestBareWindow : public QWindow {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override {
        ++presses;
        event->accept();
    }
};

// A press that the gate cannot place on a widget of the program goes on as
// it would without the gate while nothing runs, and is refused while a
// command runs.
TEST_F(Gate, APressOnNoWidgetGoesOnWhileNothingRunsAndIsRefusedWhileACommandRuns) {
    form->show();
    GateTestBareWindow bare;
    bare.resize(100, 60);
    bare.show();
    const auto press = [&bare] {
        const QPointF at(20, 20);
        QWindowSystemInterface::handleMouseEvent<window_input::Delivery>(
            &bare, at, bare.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<window_input::Delivery>(
            &bare, at, bare.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    };
    {
        const RunningCommand running(QStringLiteral("File Open Map"));
        EXPECT_TRUE(refused(press));
        EXPECT_EQ(bare.presses, 0);
    }
    EXPECT_FALSE(refused(press));
    EXPECT_EQ(bare.presses, 1);
}

// A window of a kind the gate was never told of: a button, a text box and a
// check box, which count what reaches them.
class GateTestUntoldWindow : public QWidget {
public:
    explicit GateTestUntoldWindow(QWidget *parent = nullptr) : QWidget(parent, Qt::Window) {
        setObjectName(QStringLiteral("GateTestUntoldWindow"));
        button = new QPushButton(QStringLiteral("Act"), this);
        button->setGeometry(10, 10, 80, 30);
        text = new QLineEdit(this);
        text->setGeometry(10, 50, 120, 30);
        box = new QCheckBox(QStringLiteral("Mark"), this);
        box->setGeometry(10, 90, 120, 30);
        QObject::connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        resize(200, 140);
    }
    QPushButton *button;
    QLineEdit *text;
    QCheckBox *box;
    int clicks = 0;
};

// A modeless window that no one told the gate of takes nothing while a play
// runs: not a click, a key, a mark, nor the window system's close; with
// nothing running it takes them all.
TEST_F(Gate, AWindowTheGateWasNeverToldOfIsRefusedWhileAPlayRuns) {
    form->show();
    GateTestUntoldWindow window;
    window.show();
    {
        BatchMode = kBatchPlaying;
        const RunningCommand play(CommandName(FindCommand(CommandId::BatchPlay)));
        EXPECT_TRUE(refused([&] { window_input::click(*window.button); }));
        EXPECT_TRUE(refused([&] { window_input::click(*window.box, window_input::checkMark(*window.box)); }));
        window.text->setFocus();
        EXPECT_TRUE(refused([&] { window_input::key(*window.text, Qt::Key_X, QStringLiteral("x")); }));
        EXPECT_TRUE(refused([&] { window_input::close(window); }));
        EXPECT_EQ(window.clicks, 0);
        EXPECT_FALSE(window.box->isChecked());
        EXPECT_TRUE(window.text->text().isEmpty());
        EXPECT_TRUE(window.isVisible());
        BatchMode = kBatchIdle;
    }
    told = 0;
    window_input::click(*window.button);
    window_input::click(*window.box, window_input::checkMark(*window.box));
    window.text->setFocus();
    window_input::key(*window.text, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(window.clicks, 1);
    EXPECT_TRUE(window.box->isChecked());
    EXPECT_EQ(window.text->text(), QStringLiteral("x"));
    window_input::close(window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(told, 0);
}

// What the running command shows for itself takes input while it runs: a
// modal window it waits for, and a window that holds the window it belongs
// to by disabling it (as the processing window holds the main window, its
// Cancel the way to stop the run). The program's own close of a window is
// no input either.
TEST_F(Gate, WhatTheRunningCommandShowsTakesInputWhileItRuns) {
    watch.stop();
    form->show();
    const RunningCommand running(QStringLiteral("File Open Map"));
    {
        GateTestUntoldWindow modal;
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        EXPECT_FALSE(refused([&] { window_input::click(*modal.button); }));
        EXPECT_EQ(modal.clicks, 1);
    }
    {
        QWidget held;
        held.show();
        GateTestUntoldWindow holding(&held);
        held.setEnabled(false);
        holding.setEnabled(true);
        holding.show();
        EXPECT_FALSE(refused([&] { window_input::click(*holding.button); }));
        EXPECT_EQ(holding.clicks, 1);
    }
    GateTestUntoldWindow closed;
    closed.show();
    EXPECT_TRUE(closed.close());
    EXPECT_FALSE(closed.isVisible());
}

// Counts the releases that reach a widget.
class GateTestReleaseCounter : public QObject {
public:
    int releases = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonRelease) ++releases;
        return QObject::eventFilter(watched, event);
    }
};

// A refused press takes its own release with it, and no more: once the
// press has ended, the next release reaches its window.
TEST_F(Gate, ARefusedPressEndsWithItsRelease) {
    form->show();
    GateTestUntoldWindow window;
    window.show();
    // Counted where the window system hands them to the window, past the
    // gate.
    GateTestReleaseCounter counter;
    window.windowHandle()->installEventFilter(&counter);
    const QPoint middle = window.button->rect().center();
    {
        const RunningCommand running(QStringLiteral("File Open Map"));
        EXPECT_TRUE(refused([&] {
            window_input::press(*window.button, middle);
            window_input::release(*window.button, middle);
        }));
    }
    EXPECT_EQ(counter.releases, 0);
    // A release whose press the program never saw (it came before the
    // window showed, say) goes to its window.
    window_input::release(*window.button, middle);
    EXPECT_EQ(counter.releases, 1);
}

// While a play runs, the Batch menu opens, and its Stop is clicked: Stop
// gets through and stops the play; any other item of the menu is refused.
TEST_F(Gate, TheBatchMenusStopGetsThroughAPlayAndNothingElseInTheMenu) {
    form->show();
    QMenu *batch = form->MenuAction(QStringLiteral("MenuBatch"))->menu();
    QAction *stop = form->MenuAction(QStringLiteral("MenuBatchClose"));
    QAction *play = form->MenuAction(QStringLiteral("MenuBatchRun"));
    ASSERT_NE(batch, nullptr);
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(play, nullptr);
    stop->setEnabled(true);
    play->setEnabled(true);
    BatchMode = kBatchPlaying;
    const RunningCommand running(CommandName(FindCommand(CommandId::BatchPlay)));
    watch.stop();
    batch->popup(form->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(batch->isVisible());
    EXPECT_TRUE(refused([&] { window_input::click(*batch, batch->actionGeometry(play).center()); }));
    EXPECT_EQ(BatchMode, kBatchPlaying);
    EXPECT_TRUE(batch->isVisible());
    EXPECT_FALSE(refused([&] { window_input::click(*batch, batch->actionGeometry(stop).center()); }));
    // The play reads the stop after its line and halts.
    EXPECT_TRUE(StopAsked());
    EXPECT_FALSE(batch->isVisible());
    BatchMode = kBatchIdle;
}

// The gate by case: whether `run` runs, by what runs and what is started.
struct GateCase {
    const char *name;
    const char *control;  // the record started
    bool commandRuns;
    qint16 batchMode;
    bool modalShows;  // a modal window shows, which the running command waits for
    bool runs;
};

void PrintTo(const GateCase &c, std::ostream *out) { *out << c.name; }

class GateCases : public Gate, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateCases, RunsOrIsRefused) {
    const GateCase &c = GetParam();
    BatchMode = c.batchMode;
    std::unique_ptr<RunningCommand> running;
    if (c.commandRuns) running = std::make_unique<RunningCommand>(QStringLiteral("File Open Map"));
    QDialog modal;
    if (c.modalShows) {
        watch.stop();
        modal.setModal(true);
        modal.show();
    }
    const CommandRecord *record = FindCommandByControl(QString::fromLatin1(c.control));
    ASSERT_NE(record, nullptr);
    bool ran = false;
    bool heldWhileRunning = false;
    const bool answered = StartUserCommand(CommandCall{.record = record}, [&] {
        ran = true;
        heldWhileRunning = CommandRunning();
    });
    modal.hide();
    BatchMode = kBatchIdle;
    EXPECT_EQ(answered, c.runs);
    EXPECT_EQ(ran, c.runs);
    // What runs is held as a command for as long as it runs.
    if (c.runs) {
        EXPECT_TRUE(heldWhileRunning);
    }
    EXPECT_EQ(told > 0, !c.runs);
}

constexpr GateCase kGateCases[] = {
    {"NothingRunsAMenuItemRuns", "MenuFileOpenMap", false, kBatchIdle, false, true},
    {"NothingRunsStopRuns", "MenuBatchClose", false, kBatchIdle, false, true},
    {"ADrawingRunsAMenuItemIsRefused", "MenuFileOpenMap", true, kBatchIdle, false, false},
    {"APlayRunsAMenuItemIsRefused", "MenuFileOpenMap", true, kBatchPlaying, false, false},
    {"APlayRunsStopRuns", "MenuBatchClose", true, kBatchPlaying, false, true},
    {"ADebuggedPlayRunsStopRuns", "MenuBatchClose", true, kBatchDebugging, false, true},
    {"ADrawingRunsStopRuns", "MenuBatchClose", true, kBatchIdle, false, true},
    {"ADrawingRunsAWindowPickRuns", "MenuWindowList", true, kBatchIdle, false, true},
    {"ADrawingRunsCascadeRuns", "MenuWindowCascade", true, kBatchIdle, false, true},
    {"ADrawingRunsWindowSelectIsRefused", "MenuWindowSelect", true, kBatchIdle, false, false},
    {"AToolbarButtonIsRefused", "ToolbarMap", true, kBatchPlaying, false, false},
    {"InTheRunningCommandsModalWindowItRuns", "MenuFileOpenMap", true, kBatchIdle, true, true},
};

INSTANTIATE_TEST_SUITE_P(Gate, GateCases, ::testing::ValuesIn(kGateCases),
                         [](const ::testing::TestParamInfo<GateCase> &info) { return std::string(info.param.name); });

// A command's name comes from its record: the toolbar's own buttons go by
// their tooltips in the user's language, the played and the replayed
// command by their records' names.
TEST_F(Gate, ARunningCommandGoesByItsRecordsName) {
    EXPECT_EQ(CommandName(FindCommandByControl(QStringLiteral("MenuFileClose"))), QStringLiteral("File Close"));
    EXPECT_EQ(CommandName(FindCommandByControl(QStringLiteral("MenuBatchRun"))), QStringLiteral("Batch Play"));
    const QString map = CommandName(FindCommandByControl(QStringLiteral("ToolbarMap")));
    EXPECT_EQ(map, form->ToolButtonAction(QStringLiteral("Map"))->toolTip());
    EXPECT_FALSE(map.isEmpty());
    // A menu item without a name of its own goes by its caption.
    EXPECT_EQ(CommandName(FindCommandByControl(QStringLiteral("MenuToolsImageInfo"))),
              form->MenuAction(QStringLiteral("MenuToolsImageInfo"))->text().remove(u'&'));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
