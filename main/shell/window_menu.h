// Rules of the main window's Window menu that need no window: which items
// are enabled when the menu opens, the checks of "Window Select" and
// "Window Define", and the grid that "Window Define" lays out.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Text ids of the Window menu's messages.
constexpr qint16 kTextGetALife = 8596;  // too many windows for Define
constexpr qint16 kTextIllegalWindowNumber = 8597;
constexpr qint16 kTextNoMoreWindows = 8603;     // Define could not register
constexpr qint16 kTextNoNewWindow = 8604;       // OpenSub could not register
constexpr qint16 kTextWindowDefineName = 3730;  // "Window Define" in the language

// States of the six Window items when the menu opens.
struct WindowMenuState {
    bool define = false;   // Define
    bool arrange = false;  // Cascade, both tilings, Arrange Icons, Select
};
WindowMenuState WindowMenuStateFor(bool projectOpen, bool existFormSub);

// "Window Select": true when `number` names a registered window (1 to
// `count`). Otherwise `message` receives text 8597, the number and one
// apostrophe.
bool CheckWindowSelect(qint16 number, qint16 count, QString *message);

// What "Window Define" does with the values of its dialog.
enum class WindowDefineStep {
    Nothing,   // a value is 0: nothing happens, no window is closed
    TooMany,   // across times down is greater than 100: text 8596
    Overflow,  // across times down leaves the 16-bit range
    Layout,    // close every window and lay out the grid
};
WindowDefineStep WindowDefineCheck(qint16 across, qint16 down);

// The places of the windows of a grid of `across` by `down` windows over an
// area of `width` by `height` pixels: row by row from the top, within a row
// from the left; every cell is width / across by height / down (whole
// pixels, remainder dropped). Empty when a count is 0 or less.
QList<QRect> WindowDefineGrid(int width, int height, qint16 across, qint16 down);
