// Every window that a command of the program's table opens, tried with the
// mouse as a person tries it: each list opened by its arrow and an item of
// its popup chosen, each button, check box, option and tab clicked, each
// spin box's and spinner's arrows, each tool button's menu and each item of
// a window's menu bar, an item of each list view and a double click on the
// first cell of each column of a table. The windows are opened
// by running every command of the table, so a new command's windows are
// tried without being named here; what opens from a control of another
// window (a browse button's file dialog, the colour dialog of an entry, the
// font dialog of a font row, the list builder, an error box) is tried the
// first time it opens. The print dialog is a command's own window.
//
// First with no other command running: the program stays up, each choice
// shows in its control, each menu item and button clicked acts (its action
// triggered, the button clicked) and each list item clicked becomes the
// current one. Then while a command runs: a modal window (what the running
// command waits for) takes the same clicks; every other window refuses each
// click, which changes nothing and sets nothing off. Each walk reaches at
// least a number of windows: a gate that silences the controls of whole
// windows never opens the windows behind them.
//
// A window that a click ends (its Cancel, its Exit) is opened again the way
// it was opened, and the walk goes on with the next control. The parameter
// dialog's OK is not clicked: it runs the command. The windows that show
// once a command's parameters are given (the header editor, the processing
// window) are opened by a few commands given their parameters.
#include "colour/form_editor.h"
#include "colour/form_legend.h"
#include "colour/lut_editor.h"
#include "commands/close_question.h"
#include "commands/command_record.h"
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/form_opts.h"
#include "commands/process_options.h"
#include "commands/project_state.h"
#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/file_dialog.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/running_command.h"
#include "core/status_panels.h"
#include "dialogs/dialog_seams.h"
#include "display/form_sub.h"
#include "every_command.h"
#include "projects/form_project.h"
#include "shell/form_main.h"
#include "window_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace VELDRA_TEST_FILE {

namespace {

QString classOf(const QObject *object) { return QString::fromLatin1(object->metaObject()->className()); }

// A window of the toolkit's own that opens from another (a menu, a list's
// popup) or takes no click (a tip).
bool isPopup(const QWidget *window) { return window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip; }

// Whether `widget` lies in `window` itself, not in a window of its own
// inside it (a list's popup, a dialog made with the window as parent).
bool liesIn(const QWidget *widget, const QWidget *window) {
    for (const QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
        if (w == window) return true;
        if (w->isWindow() || qobject_cast<const QMdiSubWindow *>(w) != nullptr) return false;
    }
    return false;
}

// The scroll bar of a view, which only scrolls it; a scroll bar that stands
// alone is a spinner (the project window's window number).
bool isViewScrollBar(const QScrollBar *bar) {
    for (const QWidget *w = bar->parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(w))
            return area->verticalScrollBar() == bar || area->horizontalScrollBar() == bar;
    return false;
}

// Where the up (or down) arrow of a spin box is.
QPoint spinArrow(const QAbstractSpinBox &box, bool up) {
    QStyleOptionSpinBox option;
    option.initFrom(&box);
    option.subControls = QStyle::SC_All;
    option.buttonSymbols = box.buttonSymbols();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = box.hasFrame();
    const QStyle::SubControl arrow = up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
    return box.style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, &box).center();
}

// Where a person clicks an option: on its mark.
QPoint optionMark(const QRadioButton &button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    return button.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &button).center();
}

// Whether the up (or down) arrow of a spin box steps its number; false
// where the box is not a number.
bool stepsFrom(const QAbstractSpinBox &box, bool up) {
    if (box.isReadOnly()) return false;
    if (auto *whole = qobject_cast<const QSpinBox *>(&box))
        return up ? whole->value() < whole->maximum() : whole->value() > whole->minimum();
    if (auto *real = qobject_cast<const QDoubleSpinBox *>(&box))
        return up ? real->value() < real->maximum() : real->value() > real->minimum();
    return false;
}

// Where the arrow that adds (or takes away) a step of a scroll bar is.
QPoint scrollArrow(const QScrollBar &bar, bool add) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    if (bar.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    const QStyle::SubControl arrow = add ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, &bar).center();
}

// The arrow of a tab bar that brings in the tabs to the right (or left).
QToolButton *tabArrow(const QTabBar &tabs, bool right) {
    const QList<QToolButton *> arrows = tabs.findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    for (QToolButton *arrow : arrows)
        if (arrow->isVisible() && arrow->isEnabled() &&
            (arrow->arrowType() == (right ? Qt::RightArrow : Qt::LeftArrow)))
            return arrow;
    return nullptr;
}

// Where the arrow of a tool button that opens its menu by it is.
QPoint menuArrow(const QToolButton &button) {
    if (button.popupMode() != QToolButton::MenuButtonPopup) return button.rect().center();
    QStyleOptionToolButton option;
    option.initFrom(&button);
    option.subControls = QStyle::SC_All;
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    return button.style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, &button).center();
}

// Whether `index` is the current item of `view` or a chosen one (a view
// that follows what the click did, such as a file dialog's places going to
// the folder clicked, may choose it without making it current).
bool chosen(const QAbstractItemView &view, const QModelIndex &index) {
    return view.currentIndex() == index ||
           (view.selectionModel() != nullptr && view.selectionModel()->isSelected(index));
}

// The item of a list view that a click tries: the first that shows, takes
// a click and is not chosen (so that the click has something to change),
// else the first that shows; nothing when none shows.
std::optional<QModelIndex> itemToClick(const QAbstractItemView &view) {
    std::optional<QModelIndex> first;
    // The items in sight are among the first few.
    const int rows = std::min(view.model()->rowCount(view.rootIndex()), 64);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = view.model()->index(row, 0, view.rootIndex());
        const QRect rect = view.visualRect(index);
        if (!rect.isValid() || !view.viewport()->rect().contains(rect.center())) continue;
        if (!first) first = index;
        if (!chosen(view, index) && index.flags().testFlag(Qt::ItemIsEnabled)) return index;
    }
    return first;
}

// The kinds of control, in the order the walk clicks them: what chooses
// first, the buttons last (a button may end the window).
enum class Kind { List, Mark, Option, Spin, Spinner, Tab, View, ToolMenu, MenuItem, Button };

struct Control {
    QPointer<QWidget> widget;
    Kind kind;
    // What names it within its window, whenever the window opens.
    QString id;
    // A menu bar's item: the title it opens from, the item, and the item
    // of its submenu.
    QPointer<QAction> title = nullptr;
    QPointer<QAction> item = nullptr;
    QPointer<QAction> subItem = nullptr;
};

// The items of `menu` that a click chooses (not a separator, a hidden or a
// disabled one).
QList<QAction *> itemsOf(const QMenu &menu) {
    QList<QAction *> items;
    for (QAction *action : menu.actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) items.append(action);
    return items;
}

// What names `widget` within `window`: the names (or the kinds and places
// among their like) of the widgets from the window down to it.
QString idOf(const QWidget *widget, const QWidget *window) {
    QStringList parts;
    for (const QWidget *w = widget; w != nullptr && w != window; w = w->parentWidget()) {
        QString part = w->objectName();
        if (part.isEmpty()) {
            int place = 0;
            if (const QObject *parent = w->parent())
                for (const QObject *sibling : parent->children()) {
                    if (sibling == w) break;
                    if (sibling->metaObject() == w->metaObject()) ++place;
                }
            part = classOf(w) + u'#' + QString::number(place);
        }
        parts.prepend(part);
    }
    return parts.join(u'/');
}

// The controls of `window` that a person clicks, in the walk's order.
QList<Control> controlsOf(QWidget &window) {
    QList<Control> found;
    const auto add =
        [&found, &window](
            QWidget *w, Kind kind, QAction *title = nullptr, QAction *item = nullptr, QAction *subItem = nullptr) {
            QString id = idOf(w, &window);
            for (const QAction *action : {title, item, subItem})
                if (action != nullptr) id += u'|' + action->text();
            found.append({w, kind, id, title, item, subItem});
        };
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled() || !liesIn(w, &window)) continue;
        // The parts of a control that the control itself draws and handles
        // (a tab bar's scroll arrows, a text box's clear button).
        if (QWidget *parent = w->parentWidget();
            parent != nullptr && (qobject_cast<QTabBar *>(parent) != nullptr || qobject_cast<QLineEdit *>(parent)))
            continue;
        if (qobject_cast<QComboBox *>(w) != nullptr)
            add(w, Kind::List);
        else if (qobject_cast<QCheckBox *>(w) != nullptr)
            add(w, Kind::Mark);
        else if (qobject_cast<QRadioButton *>(w) != nullptr)
            add(w, Kind::Option);
        else if (qobject_cast<QAbstractSpinBox *>(w) != nullptr)
            add(w, Kind::Spin);
        else if (auto *bar = qobject_cast<QScrollBar *>(w); bar != nullptr && !isViewScrollBar(bar))
            add(w, Kind::Spinner);
        else if (auto *tabs = qobject_cast<QTabBar *>(w); tabs != nullptr && tabs->count() > 1)
            add(w, Kind::Tab);
        else if (auto *view = qobject_cast<QAbstractItemView *>(w);
                 view != nullptr && view->model() != nullptr && view->model()->rowCount(view->rootIndex()) > 0)
            add(w, Kind::View);
        else if (auto *tool = qobject_cast<QToolButton *>(w); tool != nullptr && tool->menu() != nullptr)
            add(w, Kind::ToolMenu);
        else if (auto *bar = qobject_cast<QMenuBar *>(w))
            for (QAction *title : bar->actions()) {
                if (!title->isVisible() || !title->isEnabled() || title->isSeparator()) continue;
                if (title->menu() == nullptr) {
                    add(w, Kind::MenuItem, title);
                    continue;
                }
                for (QAction *item : itemsOf(*title->menu())) {
                    if (item->menu() == nullptr) {
                        add(w, Kind::MenuItem, title, item);
                        continue;
                    }
                    for (QAction *subItem : itemsOf(*item->menu()))
                        if (subItem->menu() == nullptr) add(w, Kind::MenuItem, title, item, subItem);
                }
            }
        else if (qobject_cast<QAbstractButton *>(w) != nullptr)
            add(w, Kind::Button);
    }
    std::stable_sort(found.begin(), found.end(), [](const Control &a, const Control &b) { return a.kind < b.kind; });
    return found;
}

// The kind of a window that opens from a control of another: the class of
// the toolkit's own dialogs (whose titles name what they are asked for),
// the title of the program's plain dialogs.
QString kindOf(const QWidget &window) {
    const QString name = classOf(&window);
    return name == QLatin1String("QDialog") ? window.windowTitle() : name;
}

// Whether the code that showed `window` waits for it to close: a modal
// window, or one that holds the window it belongs to by disabling it (the
// processing window).
bool waitedFor(const QWidget &window) {
    if (window.isModal() || QApplication::activeModalWidget() == &window) return true;
    const QWidget *parent = window.parentWidget();
    return window.isWindow() && parent != nullptr && !parent->window()->isEnabled() && window.isEnabled();
}

// The name of a window for the walk: a window of one class and title is
// one window, however often it opens.
QString windowKey(const QWidget &window) { return classOf(&window) + u' ' + window.windowTitle(); }

// More clicks than any window of the program takes: a window whose
// controls keep coming (a fault of the walk) ends the walk of it.
constexpr int kMostClicksInAWindow = 400;

// Whether a menu's item or a button acted (its action triggered, the
// button clicked) from when this is made; connected after what the window
// connected, so told last.
class Acted {
public:
    explicit Acted(QAction &action) : sender_(&action) {
        connection_ = QObject::connect(&action, &QAction::triggered, [this] { acted_ = true; });
    }
    explicit Acted(QAbstractButton &button) : sender_(&button) {
        connection_ = QObject::connect(&button, &QAbstractButton::clicked, [this] { acted_ = true; });
    }
    ~Acted() { QObject::disconnect(connection_); }
    Acted(const Acted &) = delete;
    Acted &operator=(const Acted &) = delete;

    bool acted() const { return acted_; }
    // Whether the question stands: an action or a button that its own
    // click took away (deleted) may have acted unseen.
    bool asked() const { return !sender_.isNull(); }

private:
    QPointer<QObject> sender_;
    QMetaObject::Connection connection_;
    bool acted_ = false;
};

// Whether a click is to get through the gate, or to be refused.
enum class Expect { Through, Refused };

// A person's mouse on every control of every window that shows. Windows
// are walked as they show: a modal one from within its own event loop (the
// code that shows it waits for it), the others once the code that showed
// them has returned (walkShown).
class Walk : public QObject {
public:
    Walk(QWidget &main, Expect modeless) : main_(main), modeless_(modeless) { qApp->installEventFilter(this); }
    ~Walk() override { qApp->removeEventFilter(this); }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    // Walks the windows that showed and that nothing waits for, once the
    // code that showed them has returned; true when one of them ended
    // before the walk was through (its opener should open it again).
    bool walkShown() {
        QCoreApplication::processEvents();
        while (!shown_.isEmpty()) {
            const QPointer<QWidget> window = shown_.takeFirst();
            if (window && window->isVisible() && walk(window, /*nested=*/false)) openAgain_ = true;
        }
        return std::exchange(openAgain_, false);
    }

    // Every window walked, and every click given.
    QSet<QString> windows;
    int clicks = 0;
    // The controls clicked, in every window.
    int controls() const {
        int count = 0;
        for (const QSet<QString> &clicked : clicked_) count += int(clicked.size());
        return count;
    }
    QStringList failures;
    // What the walk is in: the windows and controls, for the failures.
    QStringList where;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto *widget = static_cast<QWidget *>(watched);
        const bool window = (widget->isWindow() && !isPopup(widget)) || qobject_cast<QMdiSubWindow *>(widget);
        if (!window || widget == &main_ || walking_.contains(widget)) return false;
        ++showings_;
        const QPointer<QWidget> shown(widget);
        const bool nested = clicking_ > 0;
        // What the code that showed it waits for (a modal window, or one
        // that holds its window by disabling it) is walked within the wait;
        // any other window once that code has returned.
        if (!waitedFor(*widget)) {
            shown_.append(shown);
            return false;
        }
        QTimer::singleShot(0, widget, [this, shown, nested] {
            if (!shown || !shown->isVisible()) return;
            // A window that a click ended before the walk was through opens
            // again the way it opened: by the same click, or by its command.
            if (walk(shown, nested)) (nested ? reopen_ : openAgain_) = true;
        });
        return false;
    }

private:
    bool complete(const QString &key) const { return done_.contains(key); }

    // Walks `window` from where its last walk stopped; closes it once every
    // control is clicked. True when the window ended first.
    bool walk(const QPointer<QWidget> &window, bool nested) {
        const QString key = windowKey(*window);
        // A window opened from a control of another is walked the first
        // time it shows; later it is answered at once.
        if (complete(key) || (nested && nestedWalked_.contains(kindOf(*window)) && !clicked_.contains(key))) {
            finish(window);
            return false;
        }
        if (nested) nestedWalked_.insert(kindOf(*window));
        windows.insert(key);
        where.append(key);
        QWidget *const walked = window.data();
        walking_.insert(walked);
        QSet<QString> &clicked = clicked_[key];
        bool through = false;
        // The controls are looked for again after each click: a click may
        // show others (a dialog's Options button, a tab's page).
        for (int guard = 0; guard < kMostClicksInAWindow && window && window->isVisible(); ++guard) {
            std::optional<Control> next;
            for (const Control &control : controlsOf(*window))
                if (!clicked.contains(control.id) && !skipped(*control.widget)) {
                    next = control;
                    break;
                }
            if (!next) {
                through = true;
                break;
            }
            clicked.insert(next->id);
            where.append(classOf(next->widget) + u' ' + next->id);
            click(*next, window);
            where.removeLast();
        }
        where.removeLast();
        walking_.remove(walked);
        if (through) done_.insert(key);
        if (window && window->isVisible()) {
            finish(window);
            return false;
        }
        return !through;
    }

    // The parameter dialog's OK runs the command: it is not clicked.
    bool skipped(const QWidget &control) const {
        if (auto *opts = dynamic_cast<const veldra::commands::FormOptsWindow *>(control.window()))
            return &control == opts->okButton();
        return false;
    }

    // A window that the walk is through with, or that it answers at once:
    // a dialog is rejected, any other window closed. The windows in the
    // main window's area (the display windows, the project window) stay for
    // the commands that act on them.
    static void finish(const QPointer<QWidget> &window) {
        if (!window || qobject_cast<QMdiSubWindow *>(window.data()) != nullptr) return;
        if (auto *dialog = qobject_cast<QDialog *>(window.data()))
            dialog->done(QDialog::Rejected);
        else
            window->close();
    }

    void fail(const QString &what) { failures.append(where.join(QStringLiteral(" > ")) + QStringLiteral(": ") + what); }

    // Whether the gate is to let a click into `window` through: while a
    // command runs, only into what it shows for itself (a modal window, or
    // one that holds the window it belongs to by disabling it).
    bool through(const QWidget *window) const {
        if (modeless_ == Expect::Through) return true;
        if (QApplication::activeModalWidget() != nullptr) return window->window() == QApplication::activeModalWidget();
        return waitedFor(*window->window());
    }

    // A click at `at` in `widget`, as the window system delivers it; a
    // window that it opens and that ends before it is walked through is
    // opened again by the same click.
    void clickAt(QWidget &widget, QPoint at) {
        const QPointer<QWidget> target(&widget);
        for (int tries = 0; tries < 50 && target && target->isVisible(); ++tries) {
            reopen_ = false;
            ++clicking_;
            SetStatusMessage(StatusMessage::Busy, QString());
            window_input::click(*target, at);
            QCoreApplication::processEvents();
            --clicking_;
            ++clicks;
            releaseGrabs();
            if (!reopen_) break;
        }
    }

    // The menus and lists left open go, as a click beside them closes them.
    static void closePopups() {
        for (int open = 0; open < 8 && QApplication::activePopupWidget() != nullptr; ++open)
            QApplication::activePopupWidget()->close();
    }

    void doubleClickAt(QWidget &widget, QPoint at) {
        clickAt(widget, at);
        // The second click of two at one place in quick succession.
        if (widget.isVisible()) clickAt(widget, at);
    }

    // A control that took the mouse or the keyboard for itself (the colour
    // dialog's screen picker) lets go at Escape.
    static void releaseGrabs() {
        for (QWidget *grabber : {QWidget::mouseGrabber(), QWidget::keyboardGrabber()})
            if (grabber != nullptr && !isPopup(grabber->window())) window_input::key(*grabber, Qt::Key_Escape);
    }

    // Whether the last click was refused: the status line says what runs.
    static bool refused() { return !StatusMessageText(StatusMessage::Busy).isEmpty(); }

    void expectGate(const QWidget &window, const QString &what) {
        if (through(&window) == refused())
            fail(what + (refused() ? QStringLiteral(" was refused") : QStringLiteral(" got through")));
    }

    // A click let through acts; a refused one does not. What the click
    // removed (a window's list of windows made anew) is not asked.
    void expectActed(const Acted &acted, bool in, const QString &what) {
        if (!acted.asked()) return;
        if (in && !acted.acted()) fail(what + QStringLiteral(" did not act"));
        if (!in && acted.acted()) fail(what + QStringLiteral(" acted though refused"));
    }

    void click(const Control &control, const QPointer<QWidget> &window) {
        QWidget &widget = *control.widget;
        const bool in = through(window);
        switch (control.kind) {
            case Kind::List: {
                auto &list = static_cast<QComboBox &>(widget);
                if (list.count() == 0) {
                    clickAt(list, window_input::comboArrow(list));
                    break;
                }
                const int wanted = (list.currentIndex() + 1) % list.count();
                const int before = list.currentIndex();
                clickAt(list, window_input::comboArrow(list));
                if (!control.widget) return;
                expectGate(*window, QStringLiteral("the list's arrow"));
                if (in != list.view()->isVisible())
                    fail(in ? QStringLiteral("the list did not open") : QStringLiteral("the list opened"));
                // Refused, the popup is opened by the program, and a click
                // on its item is refused too.
                if (!list.view()->isVisible()) list.showPopup();
                if (!list.view()->isVisible()) break;
                clickAt(*list.view()->viewport(), window_input::comboItem(list, wanted));
                if (!control.widget) return;
                if (list.view()->isVisible()) list.hidePopup();
                if (in && list.currentIndex() != wanted)
                    fail(QStringLiteral("item %1 chosen, %2 shows").arg(wanted).arg(list.currentIndex()));
                if (!in && list.currentIndex() != before) fail(QStringLiteral("a refused click chose an item"));
                break;
            }
            case Kind::Mark:
            case Kind::Option: {
                auto &button = static_cast<QAbstractButton &>(widget);
                const bool before = button.isChecked();
                const QPoint at = control.kind == Kind::Mark ? window_input::checkMark(static_cast<QCheckBox &>(button))
                                                             : optionMark(static_cast<QRadioButton &>(button));
                const int shownBefore = showings_;
                clickAt(button, at);
                if (!control.widget) return;
                expectGate(*window, QStringLiteral("the click"));
                // A mark that opens a window (a question, a chooser) may be
                // taken back by what is answered there.
                const bool asked = showings_ != shownBefore;
                if (in && !asked && control.kind == Kind::Mark && button.isChecked() == before)
                    fail(QStringLiteral("the mark did not change"));
                if (in && control.kind == Kind::Option && !button.isChecked()) fail(QStringLiteral("not chosen"));
                if (!in && button.isChecked() != before) fail(QStringLiteral("a refused click changed the mark"));
                break;
            }
            case Kind::Spin: {
                auto &box = static_cast<QAbstractSpinBox &>(widget);
                for (const bool up : {true, false}) {
                    const QString before = box.text();
                    const bool steps = stepsFrom(box, up);
                    clickAt(box, spinArrow(box, up));
                    if (!control.widget) return;
                    expectGate(*window, QStringLiteral("the spin box's arrow"));
                    if (in && steps && box.text() == before) fail(QStringLiteral("the arrow did not step"));
                    if (!in && box.text() != before) fail(QStringLiteral("a refused arrow stepped"));
                }
                break;
            }
            case Kind::Spinner: {
                // A spinner's number is the window's own to keep within its
                // bounds (the project window's stays within its windows):
                // what a click gives it is not checked, only the gate's
                // answer.
                auto &bar = static_cast<QScrollBar &>(widget);
                for (const bool add : {true, false}) {
                    const int before = bar.value();
                    clickAt(bar, scrollArrow(bar, add));
                    if (!control.widget) return;
                    expectGate(*window, QStringLiteral("the spinner's arrow"));
                    if (!in && bar.value() != before) fail(QStringLiteral("a refused arrow stepped"));
                }
                break;
            }
            case Kind::Tab: {
                auto &tabs = static_cast<QTabBar &>(widget);
                for (int k = 0; k < tabs.count(); ++k) {
                    if (!tabs.isTabEnabled(k) || !tabs.isTabVisible(k)) continue;
                    // A tab that the bar has no room for is brought in by
                    // the bar's arrows.
                    for (int scroll = 0; scroll < tabs.count() && !tabs.rect().contains(tabs.tabRect(k).center());
                         ++scroll)
                        if (QToolButton *arrow = tabArrow(tabs, tabs.tabRect(k).center().x() > tabs.width() / 2))
                            clickAt(*arrow, arrow->rect().center());
                    const int before = tabs.currentIndex();
                    clickAt(tabs, tabs.tabRect(k).center());
                    if (!control.widget) return;
                    expectGate(*window, QStringLiteral("tab %1").arg(k));
                    if (in && tabs.currentIndex() != k)
                        fail(QStringLiteral("tab %1 clicked, %2 shows").arg(k).arg(tabs.currentIndex()));
                    if (!in && tabs.currentIndex() != before) fail(QStringLiteral("a refused click changed the tab"));
                }
                break;
            }
            case Kind::View: {
                auto &view = static_cast<QAbstractItemView &>(widget);
                const std::optional<QModelIndex> index = itemToClick(view);
                if (!index) break;
                const QPersistentModelIndex clicked(*index);
                const bool chosenBefore = chosen(view, *index);
                const QModelIndex before = view.currentIndex();
                clickAt(*view.viewport(), view.visualRect(*index).center());
                if (!control.widget) return;
                expectGate(*window, QStringLiteral("the list's item"));
                // The item clicked becomes the current one, unless what it
                // did took it away (the list filled anew).
                if (in && clicked.isValid() && !chosenBefore && !chosen(view, clicked))
                    fail(QStringLiteral("the item clicked did not become the current one"));
                if (!in && view.currentIndex() != before) fail(QStringLiteral("a refused click chose an item"));
                // A table's cell opens what edits it at a double click:
                // the first cell of each column.
                if (qobject_cast<QTableView *>(&view) == nullptr) break;
                for (int column = 0; column < view.model()->columnCount(view.rootIndex()); ++column) {
                    const QRect cell = view.visualRect(view.model()->index(0, column, view.rootIndex()));
                    if (!cell.isValid() || !view.viewport()->rect().contains(cell.center())) continue;
                    doubleClickAt(*view.viewport(), cell.center());
                    if (!control.widget || !window || !window->isVisible()) return;
                    expectGate(*window, QStringLiteral("a double click on cell 0,%1").arg(column));
                }
                break;
            }
            case Kind::ToolMenu: {
                // A button that only opens its menu is no command: it opens
                // whatever runs; the item chosen in it is the command.
                auto &button = static_cast<QToolButton &>(widget);
                QMenu *menu = button.menu();
                clickAt(button, menuArrow(button));
                if (!control.widget) return;
                const bool opens = in || button.popupMode() == QToolButton::InstantPopup;
                if (opens != menu->isVisible())
                    fail(opens ? QStringLiteral("the menu did not open") : QStringLiteral("the menu opened"));
                if (!menu->isVisible()) menu->popup(button.mapToGlobal(button.rect().bottomLeft()));
                const QList<QAction *> items = itemsOf(*menu);
                auto item = std::find_if(items.begin(), items.end(), [](QAction *a) { return a->menu() == nullptr; });
                if (item != items.end() && menu->isVisible()) {
                    const Acted acted(**item);
                    clickAt(*menu, menu->actionGeometry(*item).center());
                    if (!control.widget || !window || !window->isVisible()) return;
                    expectGate(*window, QStringLiteral("the menu's item"));
                    expectActed(acted, in, QStringLiteral("the menu's item"));
                }
                closePopups();
                break;
            }
            case Kind::MenuItem: {
                auto &bar = static_cast<QMenuBar &>(widget);
                if (!control.title) break;
                const Acted titleActed(*control.title);
                clickAt(bar, bar.actionGeometry(control.title).center());
                if (!control.widget || !control.title || !window || !window->isVisible()) return;
                QMenu *menu = control.title->menu();
                // A title without a menu acts; one with a menu only opens
                // it, which no running command refuses.
                if (menu == nullptr) {
                    expectGate(*window, QStringLiteral("the menu's title"));
                    expectActed(titleActed, in, QStringLiteral("the menu's title"));
                    break;
                }
                if (refused()) fail(QStringLiteral("the menu's title was refused"));
                if (!menu->isVisible()) {
                    fail(QStringLiteral("the menu did not open"));
                    break;
                }
                QAction *item = control.item;
                if (item == nullptr || !item->isEnabled()) {
                    closePopups();
                    break;
                }
                if (control.subItem != nullptr) {
                    clickAt(*menu, menu->actionGeometry(item).center());
                    if (!control.subItem || !item->menu() || !item->menu()->isVisible()) {
                        closePopups();
                        break;
                    }
                    menu = item->menu();
                    item = control.subItem;
                }
                const Acted acted(*item);
                clickAt(*menu, menu->actionGeometry(item).center());
                if (!control.widget || !window || !window->isVisible()) return;
                expectGate(*window, QStringLiteral("the menu's item"));
                expectActed(acted, in, QStringLiteral("the menu's item"));
                closePopups();
                break;
            }
            case Kind::Button: {
                auto &button = static_cast<QAbstractButton &>(widget);
                const Acted acted(button);
                clickAt(button, button.rect().center());
                if (!control.widget || !window || !window->isVisible()) return;
                expectGate(*window, QStringLiteral("the button"));
                expectActed(acted, in, QStringLiteral("the button"));
                break;
            }
        }
    }

    QWidget &main_;
    Expect modeless_;
    QSet<QWidget *> walking_;
    int showings_ = 0;
    QList<QPointer<QWidget>> shown_;
    QMap<QString, QSet<QString>> clicked_;
    QSet<QString> done_;
    QSet<QString> nestedWalked_;
    int clicking_ = 0;
    bool reopen_ = false;
    bool openAgain_ = false;
};

// The program wired as main() wires it, with its own boxes and file
// dialog, which the walk tries too.
class EveryWindow : public ::testing::Test {
protected:
    void SetUp() override {
        program.start(QStringLiteral("English"), [this](SeamScope &kept) {
            kept.replace(messageSink, MessageBoxSink(program.form.get()));
            kept.replace(fileChooser, FileDialogChooser(program.form.get()));
        });
    }
    void TearDown() override { program.stop(); }

    // Every command run as its menu item runs it (every_command.h); the
    // walk tries every window that shows. A command whose window a click
    // ended runs again, until every control of its windows was clicked.
    void openEveryWindow(Walk &walk, const std::function<void(const std::function<void()> &)> &around) {
        program.runEveryCommand([&](const CommandCall &call) {
            bool again = false;
            around([&] {
                program.form->RunHandler(call);
                QCoreApplication::processEvents();
                again = walk.walkShown();
            });
            return again;
        });
    }

    EveryCommand program;
};

// Prints how many windows and controls the walk tried, and fails with
// what it found wrong; every window of `expected` (a class, or a class and
// the start of a title) was tried, and at least `fewestWindows` windows:
// a gate that keeps a whole window's controls from acting keeps the walk
// from the windows they open.
void report(const Walk &walk, std::initializer_list<const char *> expected, int fewestWindows) {
    std::printf("every window: %lld windows, %d controls, %d clicks\n",
                static_cast<long long>(walk.windows.size()),
                walk.controls(),
                walk.clicks);
    for (const QString &failure : walk.failures) ADD_FAILURE() << failure.toStdString();
    EXPECT_GE(walk.windows.size(), fewestWindows) << "windows walked";
    for (const char *window : expected) {
        bool found = false;
        for (const QString &key : walk.windows) found |= key.startsWith(QLatin1String(window) + u' ');
        EXPECT_TRUE(found) << window << " was not tried";
    }
}

}  // namespace

// The fewest windows each walk opens: a little under what the program's
// commands open today (166 and 153), so that a new window or one gone
// moves no figure here, while a gate that stops the clicks of a whole
// window from acting, and so the windows it opens, fails.
constexpr int kFewestWindowsThrough = 155;
constexpr int kFewestWindowsRefused = 143;

// With no other command running: every click gets through, the program
// stays up and each choice shows in its control.
TEST_F(EveryWindow, TakesEveryClickWithNothingElseRunning) {
    Walk walk(*program.form, Expect::Through);
    openEveryWindow(walk, [](const std::function<void()> &run) { run(); });
    report(walk,
           {"colour::FormLegend",
            "colour::FormEditor",
            "colour::FormLUTeditor",
            "colour::FormLUTchange",
            "QFileDialog",
            "QColorDialog",
            "QFontDialog",
            "QPrintDialog",
            "QDialog List Builder",
            "FormSel",
            "FormHeader",
            "FormProcess",
            "FormProject",
            "FormPreferences",
            "QMessageBox"},
           kFewestWindowsThrough);
}

// While a command runs: a modal window (one that the running command waits
// for) takes the same clicks, every other window refuses each of them, and
// the program stays up.
TEST_F(EveryWindow, RefusesWhereItMustWhileACommandRuns) {
    Walk walk(*program.form, Expect::Refused);
    openEveryWindow(walk, [](const std::function<void()> &run) {
        const RunningCommand running(QStringLiteral("View Redraw"));
        run();
    });
    report(walk,
           {"colour::FormLegend",
            "colour::FormEditor",
            "FormProject",
            "QFileDialog",
            "QPrintDialog",
            "FormHeader",
            "FormProcess"},
           kFewestWindowsRefused);
}

}  // namespace VELDRA_TEST_FILE
