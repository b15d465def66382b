/*
 * Keeps child windows in a list where the 1-based position is each window's number. New windows
 * are made through the host and appended. Removing a window shifts the later ones down and
 * renumbers them. The host is told when the first window opens and when the last one goes.
 */
#include "shell/subwin_registry.h"

#include "core/error_reporter.h"

#include <limits>

FormSub *SubWinRegistry::SubWinList(qint16 n) const {
    // A window destroyed elsewhere reads as nullptr here, because QPointer clears itself.
    if (n < 1 || n > list_.size()) return nullptr;
    return list_[n - 1].data();
}

bool SubWinRegistry::SubWinNew(FormSub *&form, qint16 &number) {
    // The check comes before creating anything, so no window is made that could not be numbered.
    if (SubWinCount == std::numeric_limits<qint16>::max()) {
        ErrorMessage(QStringLiteral("Overflow"), QStringLiteral("FormMain.SubWinNew"));
        return false;
    }
    FormSub *created = host_->CreateSubWindow();
    if (created == nullptr) {
        ErrorMessage(QStringLiteral("The child window could not be created"), QStringLiteral("FormMain.SubWinNew"));
        return false;
    }
    SubWinCount = static_cast<qint16>(SubWinCount + 1);
    if (SubWinCount <= 0) SubWinCount = 1;
    // The list grows to the new count, and the new window takes the last slot.
    list_.resize(SubWinCount);
    list_[SubWinCount - 1] = created;
    created->ChangeWindowID(SubWinCount);
    form = created;
    number = SubWinCount;
    host_->EnableWindowMenus(QStringLiteral("OPEN"));
    return true;
}

bool SubWinRegistry::SubWinKill(qint16 number) {
    const qint16 before = SubWinCount;
    if (number < 1 || number > before) {
        ErrorMessage(QStringLiteral("Subscript out of range"), QStringLiteral("FormMain.SubWinKill"));
        return false;
    }
    // Removing 2 of 4 moves windows 3 and 4 into slots 2 and 3 and renumbers them 2 and 3; the
    // resize then drops the old last slot.
    for (qint16 i = number; i < before; ++i) {
        list_[i - 1] = list_[i];
        if (FormSub *moved = list_[i - 1].data()) moved->ChangeWindowID(i);
    }
    SubWinCount = static_cast<qint16>(before - 1);
    list_.resize(SubWinCount);
    if (SubWinCount == 0) {
        host_->EnableWindowMenus(QStringLiteral("NONE"));
        host_->ButtonBarUpdate(QStringLiteral("NONE"));
    }
    return true;
}

// Looks the window up by its engine display id and returns its list position, not that id.
qint16 SubWinRegistry::getWindowCurrent() const {
    if (WindowCurrent <= 0) return -1;
    for (qint16 n = 1; n <= SubWinCount; ++n) {
        const FormSub *form = list_[n - 1].data();
        if (form != nullptr && form->DisplayId() == WindowCurrent) return n;
    }
    return -1;
}

void SubWinRegistry::Reset() {
    SubWinCount = 0;
    list_.clear();
}
