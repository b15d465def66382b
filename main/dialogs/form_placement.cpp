#include "dialogs/form_placement.h"

#include "core/settings_store.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace {

// The size of the window's frame. A window that has not shown yet has no
// frame that the window system told: its frame is taken to be as thick as
// the one of a window of the program on the screen (the main window first).
QSize frameSizeOf(const QWidget &form) {
    if (form.testAttribute(Qt::WA_WState_Created) && form.frameGeometry() != form.geometry())
        return form.frameGeometry().size();
    const QWidget *framed = nullptr;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (w == &form || !w->isVisible() || w->windowType() != Qt::Window) continue;
        if (framed == nullptr || w->objectName() == QLatin1String("FormMain")) framed = w;
    }
    if (framed == nullptr) return form.frameGeometry().size();
    const QRect outer = framed->frameGeometry();
    const QRect inner = framed->geometry();
    return form.size() + QSize(outer.width() - inner.width(), outer.height() - inner.height());
}

}  // namespace

void LoadFormSettings(QWidget &form) {
    form.setWindowIcon(QApplication::windowIcon());
    const QScreen *screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->availableSize() : QSize(form.width(), form.height());
    const QRect frame(form.pos(), frameSizeOf(form));
    form.move(LoadFormSettings(form.objectName(), frame, screenSize));
}

void SaveFormSettings(const QWidget &form) { SaveFormSettings(form.objectName(), form.pos()); }
