// The registry of child windows: a 16-bit count SubWinCount and the 1-based
// list SubWinList, numbered without gaps. A window's position in the list is
// its window number, which it shows at the start of its caption; closing a
// window closes the numbers up.
//
// The registry creates the windows through its host (the main window, which
// puts them into its MDI area) and tells the host when the state "OPEN" (at
// least one window) or "NONE" (none left) begins.
#pragma once

#include "display/form_sub.h"

#include <QList>
#include <QPointer>
#include <QString>

class SubWinRegistryHost {
public:
    virtual ~SubWinRegistryHost() = default;
    // Creates a new, empty child window (nullptr on failure).
    virtual FormSub *CreateSubWindow() = 0;
    // Switches the menus that need a child window ("OPEN" or "NONE").
    virtual void EnableWindowMenus(const QString &state) = 0;
    // Gives the toolbar the state of `windowType`.
    virtual void ButtonBarUpdate(const QString &windowType) = 0;
};

class SubWinRegistry {
public:
    explicit SubWinRegistry(SubWinRegistryHost *host) : host_(host) {}

    // Number of registered child windows.
    qint16 SubWinCount = 0;

    // Window number `n` (1 to SubWinCount), or nullptr outside that range.
    FormSub *SubWinList(qint16 n) const;

    // Registers a new, empty child window and numbers it. True on success;
    // `form` and `number` then name it. A failure is reported with the
    // routine "FormMain.SubWinNew" (also a count that would pass 32767).
    bool SubWinNew(FormSub *&form, qint16 &number);

    // Removes window `number`, moves the later windows down by one and
    // renumbers them; with no window left the menus and the toolbar get the
    // state "NONE".
    bool SubWinKill(qint16 number);

    // True when at least one child window is registered.
    bool ExistFormSub() const { return SubWinCount > 0; }

    // The number of the registered window whose engine window id equals
    // WindowCurrent, or -1 (also when WindowCurrent is 0 or less).
    qint16 getWindowCurrent() const;

    // Forgets every window (start-up sets the count to 0).
    void Reset();

private:
    SubWinRegistryHost *host_;
    QList<QPointer<FormSub>> list_;  // entry 0 is window number 1
};
