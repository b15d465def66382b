#include "dialogs/form_placement.h"

#include "core/settings_store.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

void LoadFormSettings(QWidget &form) {
    form.setWindowIcon(QApplication::windowIcon());
    const QScreen *screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->availableSize() : QSize(form.width(), form.height());
    const QRect frame(form.pos(), form.frameGeometry().size());
    form.move(LoadFormSettings(form.objectName(), frame, screenSize));
}

void SaveFormSettings(const QWidget &form) { SaveFormSettings(form.objectName(), form.pos()); }
