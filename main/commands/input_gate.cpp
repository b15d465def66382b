#include "commands/input_gate.h"

#include "commands/running_call.h"
#include "commands/user_command.h"
#include "core/running_command.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <optional>

namespace {

// The property that holds the command a control stands for (GateAsCommand).
constexpr char kCommandProperty[] = "gateCommand";

// What an input would do, as the gate sees it.
enum class Input {
    Command,       // acts: through the gate as the command of what it lands on
    Closing,       // the window system's close of a window
    Activation,    // makes another display window the active one: Window Select
    CloseAnother,  // the close button of another display window
    NoCommand,     // scrolls, moves the pointer, opens a menu, arranges the active window
};

struct Decided {
    Input input = Input::Command;
    CommandId command = CommandId::None;
};

// A key that changes nothing by itself.
bool isModifier(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            return false;
    }
}

bool isKey(const QEvent *event) { return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease; }

// The command that `control` or the nearest widget holding it stands for;
// None when nothing does.
CommandId commandOf(const QObject *control) {
    for (const QObject *o = control; o != nullptr; o = o->isWidgetType() ? o->parent() : nullptr) {
        const QVariant command = o->property(kCommandProperty);
        if (command.isValid()) return CommandId(command.toInt());
        if (o->isWidgetType() && static_cast<const QWidget *>(o)->isWindow()) break;
    }
    return CommandId::None;
}

// The scroll bar of a view, which only scrolls it (not a scroll bar that
// stands for a value, such as a spinner).
bool isViewScrollBar(const QAbstractSlider *slider) {
    for (QWidget *w = slider->parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            return area->verticalScrollBar() == slider || area->horizontalScrollBar() == slider;
    return false;
}

// Whether the wheel over `target` only scrolls: a list, a number or a value
// under the pointer would change.
bool wheelScrolls(QWidget *target) {
    for (QWidget *w = target; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QComboBox *>(w) != nullptr || qobject_cast<QAbstractSpinBox *>(w) != nullptr) return false;
        if (auto *slider = qobject_cast<QAbstractSlider *>(w)) return isViewScrollBar(slider);
        if (qobject_cast<QAbstractScrollArea *>(w) != nullptr) return true;
    }
    return true;
}

// Whether `at` (in the window's own coordinates) lies on the close button
// of its title bar.
bool onCloseButton(const QMdiSubWindow &window, QPoint at) {
    const QStyleOptionTitleBar option = TitleBarOption(window);
    return window.style()->hitTestComplexControl(QStyle::CC_TitleBar, &option, at, &window) ==
           QStyle::SC_TitleBarCloseButton;
}

// The item of a menu or menu bar that `key` runs: the highlighted one for
// Enter or Space, the one whose access key it is for a letter; null for a
// key that only moves between the items or closes the menu.
QAction *keyedAction(const QList<QAction *> &actions, QAction *highlighted, const QKeyEvent &key) {
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Select:
            return highlighted;
        default:
            break;
    }
    if (key.text().isEmpty() || !key.text().at(0).isPrint()) return nullptr;
    for (QAction *action : actions) {
        const QKeySequence access = QKeySequence::mnemonic(action->text());
        if (!access.isEmpty() && int(access[0].key()) == key.key()) return action;
    }
    return nullptr;
}

// An input onto a menu, the menu bar or a toolbar's button: what the item
// or button runs stands for (a separator, an item or button that opens a
// menu, a key that moves between items: no command). None when `target` is
// none of these.
std::optional<Decided> actionInputOf(QWidget *target, QPoint at, const QEvent *event) {
    QAction *action = nullptr;
    const auto *key = isKey(event) ? static_cast<const QKeyEvent *>(event) : nullptr;
    if (auto *menu = qobject_cast<QMenu *>(target))
        action = key != nullptr ? keyedAction(menu->actions(), menu->activeAction(), *key) : menu->actionAt(at);
    else if (auto *bar = qobject_cast<QMenuBar *>(target))
        action = key != nullptr ? keyedAction(bar->actions(), bar->activeAction(), *key) : bar->actionAt(at);
    else if (auto *button = qobject_cast<QToolButton *>(target);
             button != nullptr && (button->defaultAction() != nullptr || button->menu() != nullptr))
        action = button->popupMode() == QToolButton::InstantPopup && button->menu() != nullptr
                     ? nullptr
                     : button->defaultAction();
    else
        return std::nullopt;
    if (action == nullptr || action->isSeparator() || action->menu() != nullptr) return Decided{Input::NoCommand};
    return Decided{Input::Command, commandOf(action)};
}

// The display window (a window inside the main window's area) that holds
// `target`; null when none does.
QMdiSubWindow *displayWindowOf(QWidget *target) {
    for (QWidget *w = target; w != nullptr && !w->isWindow(); w = w->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w); sub != nullptr && sub->mdiArea() != nullptr) return sub;
    return nullptr;
}

// A press (or key, wheel) on `target` inside the display window `window`, at
// `at` in the target's own coordinates.
Decided displayInputOf(QMdiSubWindow &window, QWidget *target, QPoint at, const QEvent *event) {
    const bool active = window.mdiArea()->activeSubWindow() == &window;
    if (target != &window) return active ? Decided{Input::Command, commandOf(target)} : Decided{Input::Activation};
    // The window's frame and title bar: the active window's arrange it;
    // another's make it the active one. Its close button closes it, as the
    // window's own close decides.
    if (event->type() == QEvent::MouseButtonPress && onCloseButton(window, at))
        return Decided{active ? Input::NoCommand : Input::CloseAnother};
    return Decided{active ? Input::NoCommand : Input::Activation};
}

// What a press, key, wheel or close on `target` at `at` (its own
// coordinates) would do.
Decided inputOf(QWidget *target, QPoint at, const QEvent *event) {
    if (event->type() == QEvent::Close) {
        // The main window's close ends the program: the main window keeps
        // it until the running command has ended.
        if (qobject_cast<QMainWindow *>(target) != nullptr) return Decided{Input::NoCommand};
        return Decided{Input::Closing};
    }
    if (std::optional<Decided> onAction = actionInputOf(target, at, event)) return *onAction;
    if (event->type() == QEvent::Wheel && wheelScrolls(target)) return Decided{Input::NoCommand};
    if (event->type() != QEvent::Wheel && !isKey(event))
        if (auto *slider = qobject_cast<QAbstractSlider *>(target); slider != nullptr && isViewScrollBar(slider))
            return Decided{Input::NoCommand};
    if (QMdiSubWindow *window = displayWindowOf(target); window != nullptr && !isKey(event))
        return displayInputOf(*window, target, at, event);
    return Decided{Input::Command, commandOf(target)};
}

// Whether `top` is a window that a running command shows for itself and
// that holds the window it belongs to by disabling it (the processing
// window): what is done in it is that command's own. A popup (a list's
// drop-down, a menu) is of the window it opens from. A modal window is the
// running command's too (UserMayStart).
bool holdsItsWindow(const QWidget *top) {
    if (top->windowType() == Qt::Popup && top->parentWidget() != nullptr) top = top->parentWidget()->window();
    const QWidget *parent = top->parentWidget();
    return parent != nullptr && !parent->window()->isEnabled() && top->isEnabled();
}

// Where an input lands: the widget, and the point in its own coordinates
// and on the screen (for a pointer's input). Every position is found
// through the screen's coordinates, which every widget maps to and from
// whatever window it stands in: a popup, a grabber or the widget under the
// pointer need not lie inside the window the event came to.
struct Placed {
    QWidget *target = nullptr;
    QPoint at;
    std::optional<QPoint> global;
};

class InputGate : public QObject {
public:
    static void install() {
        static QPointer<InputGate> gate;
        if (gate || QCoreApplication::instance() == nullptr) return;
        gate = new InputGate(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(gate);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit InputGate(QObject *parent) : QObject(parent) {}

    // The top-level widget of `window`.
    static QWidget *widgetOf(const QWindow *window) {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window) return widget;
        return nullptr;
    }

    // The widget an event is for and where it lands, as the toolkit will
    // pick them: for an event of the window system to a window, the widget
    // under the pointer or the one with the keyboard (an open popup takes
    // them all, a widget that grabs the mouse takes it). Null when no
    // widget of the program can be named for it (a window that is no
    // widget's, or one being destroyed).
    static std::optional<Placed> targetOf(QObject *watched, QEvent *event);

    // Whether `event`, landing as `placed` says, gets through now;
    // `closeFirst` is set for a close button's press that closes its window
    // instead.
    static bool allowedNow(const Placed &placed, QEvent *event, bool &closeFirst);

    // The press (or key) under way was refused: so are its release and what
    // follows it, also once the command that refused it has ended, until
    // the last button is up (or the key is released).
    bool pressRefused_ = false;
    bool keyRefused_ = false;
};

std::optional<Placed> InputGate::targetOf(QObject *watched, QEvent *event) {
    const bool pointer = event->type() != QEvent::Close && !isKey(event);
    const auto *point = pointer ? static_cast<const QSinglePointEvent *>(event) : nullptr;
    const std::optional<QPoint> global =
        point != nullptr ? std::optional<QPoint>(point->globalPosition().toPoint()) : std::nullopt;
    if (watched->isWidgetType()) {
        // Handed on to a widget: the toolkit has placed it already.
        return Placed{
            static_cast<QWidget *>(watched), point != nullptr ? point->position().toPoint() : QPoint(), global};
    }
    auto *window = qobject_cast<QWindow *>(watched);
    QWidget *top = window != nullptr ? widgetOf(window) : nullptr;
    if (top == nullptr) return std::nullopt;
    QWidget *popup = QApplication::activePopupWidget();
    if (isKey(event)) {
        QWidget *target = QWidget::keyboardGrabber();
        if (target == nullptr && popup != nullptr)
            target = popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
        if (target == nullptr) {
            target = QApplication::focusWidget();
            if (target == nullptr || target->window() != top) target = top->focusWidget();
        }
        return Placed{target != nullptr ? target : top, QPoint(), std::nullopt};
    }
    // An open popup takes every press, wherever the window system sent it.
    if (popup != nullptr) top = popup;
    QWidget *target = top;
    if (QWidget *grabber = QWidget::mouseGrabber(); grabber != nullptr && grabber->window() == top)
        target = grabber;
    else if (QWidget *under = top->childAt(top->mapFromGlobal(*global)))
        target = under;
    return Placed{target, target->mapFromGlobal(*global), global};
}

bool InputGate::allowedNow(const Placed &placed, QEvent *event, bool &closeFirst) {
    QWidget *target = placed.target;
    const QPoint at = placed.at;
    QWidget *top = target->window();
    // A press outside an open popup closes the popup.
    if (top->windowType() == Qt::Popup && placed.global && !top->rect().contains(top->mapFromGlobal(*placed.global)))
        return true;
    // A disabled window takes no input.
    if (event->type() != QEvent::Close && !top->isEnabled()) return true;
    if (holdsItsWindow(top)) return true;
    const Decided decided = inputOf(target, at, event);
    switch (decided.input) {
        case Input::NoCommand:
            return true;
        case Input::Command:
            return UserMayStart(FindCommand(decided.command));
        case Input::Closing:
            return UserMayStart(nullptr);
        case Input::Activation:
            return UserMayStart(FindCommand(CommandId::WindowSelect));
        case Input::CloseAnother:
            // Closing a display window is no command: while one runs, the
            // window closes as its close button would close it, without
            // becoming the active one first.
            closeFirst = CommandRunning();
            return !closeFirst;
    }
    return true;
}

bool InputGate::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool release = type == QEvent::MouseButtonRelease;
    if (!press && !release && !isKey(event) && type != QEvent::Wheel && type != QEvent::Close) return false;
    // A close is judged where it reaches the window's widget: the toolkit
    // hands every close to the top-level window as the window system's
    // (QWidget::close() of a top-level window goes through QWindow::close()),
    // and the window hands it on to its widget as the window system's only
    // when it is (a QWidget::close() reaches the widget as the program's own
    // event).
    if (type == QEvent::Close && !watched->isWidgetType()) return false;
    // The program's own events (a key sent to open help, the program's own
    // close of a window) are no input; a bare modifier key is none either.
    if (!event->spontaneous()) return false;
    if (isKey(event) && isModifier(static_cast<QKeyEvent *>(event)->key())) return false;
    const std::optional<Placed> placed = targetOf(watched, event);

    // What follows a refused press or key goes with it; the press ends with
    // its last button.
    if (release && pressRefused_) {
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton) pressRefused_ = false;
        return true;
    }
    if (type == QEvent::KeyRelease && keyRefused_) {
        keyRefused_ = false;
        return true;
    }

    bool closeFirst = false;
    // An input that lands on no widget the gate can name goes on as it
    // would without the gate while nothing runs, and is refused while a
    // command runs (it could be any command).
    const bool allowed = placed ? allowedNow(*placed, event, closeFirst) : UserMayStart(nullptr);
    if (closeFirst) {
        QTimer::singleShot(0, displayWindowOf(placed->target), &QWidget::close);
        pressRefused_ = true;
        return true;
    }
    if (press) pressRefused_ = !allowed;
    if (type == QEvent::KeyPress) keyRefused_ = !allowed;
    // A refused close leaves the window open: the widget's close takes an
    // event that no one answered for accepted.
    if (type == QEvent::Close && !allowed) event->ignore();
    return !allowed;
}

// Every window goes through the gate from the start of the application.
void installInputGate() { InputGate::install(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installInputGate)

void GateAsCommand(QObject &control, CommandId command) {
    InputGate::install();
    control.setProperty(kCommandProperty, int(command));
}

CommandId GateCommandOf(const QObject &control) { return commandOf(&control); }

QStyleOptionTitleBar TitleBarOption(const QMdiSubWindow &window) {
    QStyleOptionTitleBar option;
    option.initFrom(&window);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = window.windowFlags();
    option.titleBarState = int(window.windowState());
    option.text = window.windowTitle();
    option.icon = window.windowIcon();
    option.rect = QRect(0, 0, window.width(), window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window));
    return option;
}
