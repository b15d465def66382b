/*
 * Translates a Qt key into the picture's key code. Letters, digits and the blank pass through
 * unchanged because their Qt values already equal those codes; eight other keys are translated and
 * every other key gives 0.
 */
#include "display/key_codes.h"

#include <Qt>

int KeyCode(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
        qtKey == Qt::Key_Space)
        return qtKey;
    switch (qtKey) {
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        default:
            return 0;
    }
}

QString KeyCodeText(int qtKey) {
    const int code = KeyCode(qtKey);
    // Code 0 gives an empty text rather than a one-character text.
    return code == 0 ? QString() : QString(QChar(code));
}
