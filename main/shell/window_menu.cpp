/*
 * Window-menu rules that need no window: the enabled states of the items, the range check for
 * "Window Select", the validation of the "Window Define" values, and the grid of cells that
 * WindowMenu in window_menu_actions.cpp fills with new child windows.
 */
#include "shell/window_menu.h"

#include "core/language.h"

#include <limits>

// While a project is open, both Define and the arranging items stay disabled; otherwise Define is
// always on and the rest follow whether any child window exists.
WindowMenuState WindowMenuStateFor(bool projectOpen, bool existFormSub) {
    WindowMenuState state;
    if (projectOpen) return state;
    state.define = true;
    state.arrange = existFormSub;
    return state;
}

bool CheckWindowSelect(qint16 number, qint16 count, QString *message) {
    if (number >= 1 && number <= count) return true;
    if (message != nullptr) *message = GetText(kTextIllegalWindowNumber) + QString::number(number) + u'\'';
    return false;
}

// The product is taken in int so it cannot wrap; for example, 200 by 200 is 40000, past 32767, so
// the answer is Overflow before the limit of 100 is checked, while 11 by 10 is 110 and gives
// TooMany.
WindowDefineStep WindowDefineCheck(qint16 across, qint16 down) {
    if (across == 0 || down == 0) return WindowDefineStep::Nothing;
    const int product = int(across) * int(down);
    if (product > std::numeric_limits<qint16>::max() || product < std::numeric_limits<qint16>::min())
        return WindowDefineStep::Overflow;
    if (product > 100) return WindowDefineStep::TooMany;
    return WindowDefineStep::Layout;
}

// Example: 1000 by 600 pixels with 3 across and 2 down gives 333 by 300 cells, so the last column
// ends at pixel 999.
QList<QRect> WindowDefineGrid(int width, int height, qint16 across, qint16 down) {
    QList<QRect> cells;
    if (across <= 0 || down <= 0) return cells;
    const int cellWidth = width / across;
    const int cellHeight = height / down;
    for (int row = 1; row <= down; ++row)
        for (int column = 1; column <= across; ++column)
            cells.append(QRect((column - 1) * cellWidth, (row - 1) * cellHeight, cellWidth, cellHeight));
    return cells;
}
