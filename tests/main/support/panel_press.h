// A press of the left button on a widget, just inside its top-left corner,
// as a click on a status-bar panel begins, sent straight to the widget.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void PressOn(QWidget *widget) {
    QMouseEvent press(QEvent::MouseButtonPress,
                      QPointF(2, 2),
                      widget->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton,
                      Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}
