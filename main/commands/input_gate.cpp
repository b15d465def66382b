#include "commands/input_gate.h"

#include "commands/running_call.h"
#include "commands/user_command.h"
#include "core/running_command.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

namespace {

// What an input would do, as the gate sees it.
enum class Input {
    Command,       // acts: through the gate as its root's command
    Closing,       // closes the root: through the gate as its closing's command
    Activation,    // makes another window the active one: Window Select
    CloseAnother,  // the close button of another window, whose closing is no command
    NoCommand,     // scrolls, moves the pointer, arranges the active window
};

// What a root's input and its closing stand for.
struct Gated {
    CommandId command = CommandId::None;
    CommandId closing = CommandId::None;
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

class InputGate : public QObject {
public:
    static InputGate &instance() {
        static QPointer<InputGate> gate;
        if (!gate) {
            gate = new InputGate(qApp);
            qApp->installEventFilter(gate);
        }
        return *gate;
    }

    void add(QWidget &root, Gated gated) {
        roots_.insert(&root, gated);
        connect(&root, &QObject::destroyed, this, [this](QObject *gone) { roots_.remove(gone); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit InputGate(QObject *parent) : QObject(parent) {}

    // The root widget that holds `target` and what it stands for; null when
    // none.
    QWidget *rootOf(QWidget *target, Gated &gated) const {
        for (QWidget *w = target; w != nullptr; w = w->parentWidget()) {
            const auto found = roots_.constFind(w);
            if (found != roots_.constEnd()) {
                gated = found.value();
                return w;
            }
        }
        return nullptr;
    }

    // The widget an event of the window system is for: under the pointer,
    // or the one with the keyboard.
    static QWidget *targetOf(QWindow *window, QEvent *event) {
        QWidget *top = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window) {
                top = widget;
                break;
            }
        if (top == nullptr) return nullptr;
        switch (event->type()) {
            case QEvent::Close:
                return top;
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                QWidget *focus = QApplication::focusWidget();
                if (focus == nullptr || focus->window() != top) focus = top->focusWidget();
                return focus != nullptr ? focus : top;
            }
            case QEvent::Wheel: {
                QWidget *under = top->childAt(static_cast<QWheelEvent *>(event)->position().toPoint());
                return under != nullptr ? under : top;
            }
            default: {
                if (QWidget *grabber = QWidget::mouseGrabber(); grabber != nullptr && grabber->window() == top)
                    return grabber;
                QWidget *under = top->childAt(static_cast<QMouseEvent *>(event)->position().toPoint());
                return under != nullptr ? under : top;
            }
        }
    }

    // What a press (or key, wheel or close) on `target` inside `root` would
    // do.
    static Input inputOf(QWidget *root, QWidget *target, QEvent *event, QObject *watched, const Gated &gated) {
        if (event->type() == QEvent::Close) return target == root ? Input::Closing : Input::NoCommand;
        if (event->type() == QEvent::Wheel) return wheelScrolls(target) ? Input::NoCommand : Input::Command;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) return Input::Command;
        if (auto *slider = qobject_cast<QAbstractSlider *>(target); slider != nullptr && isViewScrollBar(slider))
            return Input::NoCommand;
        auto *window = qobject_cast<QMdiSubWindow *>(root);
        if (window == nullptr || window->mdiArea() == nullptr) return Input::Command;
        const bool active = window->mdiArea()->activeSubWindow() == window;
        if (target != window) return active ? Input::Command : Input::Activation;
        // The window's frame and title bar: the active window's arrange it;
        // another's make it the active one. Its close button closes it.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QPoint inWindow = watched->isWidgetType() ? window->mapFrom(static_cast<QWidget *>(watched), at)
                                                        : window->mapFrom(window->window(), at);
        if (event->type() == QEvent::MouseButtonPress && onCloseButton(*window, inWindow)) {
            if (gated.closing != CommandId::None) return Input::Closing;
            return active ? Input::NoCommand : Input::CloseAnother;
        }
        return active ? Input::NoCommand : Input::Activation;
    }

    QHash<const QObject *, Gated> roots_;
    // The press (or key) under way was refused: so are its release and what
    // follows it, also once the command that refused it has ended.
    bool pressRefused_ = false;
    bool keyRefused_ = false;
};

bool InputGate::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool release = type == QEvent::MouseButtonRelease;
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    if (!press && !release && !key && type != QEvent::Wheel && type != QEvent::Close) return false;
    // The program's own events (a key sent to open help, say) are no input;
    // a bare modifier key is none either.
    if (!event->spontaneous()) return false;
    if (key && isModifier(static_cast<QKeyEvent *>(event)->key())) return false;
    QWidget *target = nullptr;
    if (auto *window = qobject_cast<QWindow *>(watched))
        target = targetOf(window, event);
    else if (watched->isWidgetType())
        target = static_cast<QWidget *>(watched);
    Gated gated;
    QWidget *root = target != nullptr ? rootOf(target, gated) : nullptr;
    if (root == nullptr) return false;

    // What follows a refused press or key goes with it.
    if (release && pressRefused_) return true;
    if (type == QEvent::KeyRelease && keyRefused_) {
        keyRefused_ = false;
        return true;
    }

    const Input input = inputOf(root, target, event, watched, gated);
    bool allowed = true;
    switch (input) {
        case Input::NoCommand:
            break;
        case Input::Command:
            allowed = UserMayStart(FindCommand(gated.command));
            break;
        case Input::Closing:
            // The window system's close of a window of its own also comes of
            // the window's own Exit (which runs as the closing's command):
            // that one is the command's own.
            allowed = gated.closing == CommandId::None ||
                      (type == QEvent::Close && RunningRecord() == FindCommand(gated.closing)) ||
                      UserMayStart(FindCommand(gated.closing));
            break;
        case Input::Activation:
            allowed = UserMayStart(FindCommand(CommandId::WindowSelect));
            break;
        case Input::CloseAnother:
            if (!CommandRunning()) break;
            // Closing is no command: while one runs, the window closes as its
            // close button would close it, without becoming the active one
            // first.
            QTimer::singleShot(0, root, &QWidget::close);
            pressRefused_ = true;
            return true;
    }
    if (press) pressRefused_ = !allowed;
    if (type == QEvent::KeyPress) keyRefused_ = !allowed;
    return !allowed;
}

}  // namespace

void GateInput(QWidget &root, CommandId command, CommandId closing) {
    InputGate::instance().add(root, Gated{command, closing});
}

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
