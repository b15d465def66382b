/*
 * Decides each button group's enabling by a fixed rule on the active window's type.
 */
#include "shell/button_bar.h"

bool ButtonEnabledFor(ButtonGroup group, const QString &windowType) {
    // Example: "Text" becomes "TEXT", so a Draw button is disabled over a text window while a
    // Print button stays enabled.
    const QString t = windowType.toUpper();
    switch (group) {
        case ButtonGroup::Always:
            return true;
        case ButtonGroup::Print:
            return t != QLatin1String("NONE");
        case ButtonGroup::Clipboard:
            return t != QLatin1String("DATA") && t != QLatin1String("NONE");
        case ButtonGroup::ImageView:
            return t == QLatin1String("IMAGE") || t == QLatin1String("IDRISI") || t == QLatin1String("ERDAS");
        case ButtonGroup::Draw:
            return t != QLatin1String("TEXT") && t != QLatin1String("DATA") && t != QLatin1String("NONE");
    }
    // Reached only for a group value outside the listed enumerators.
    return true;
}
