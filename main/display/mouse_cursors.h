// The pointers of the zoom and pan tools: a magnifier with a plus, a
// magnifier with a minus, and a hand with arrows in four directions; the
// hot spot is the magnifier's centre or the hand's middle.
#pragma once

#include <QCursor>

QCursor ZoomInCursor();
QCursor ZoomOutCursor();
QCursor PanCursor();
