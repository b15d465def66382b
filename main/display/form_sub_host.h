// What a child window calls on the main window: the main window registers
// each child window (SubWinNew), numbers it and hands it itself as this
// host; the window calls it when it closes (SubWinKill), after it was
// activated or ran a command (ButtonBarUpdate), to play a batch, to switch
// the Draw Legend menu and to find the other child windows.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QtGlobal>

class FormSub;

class FormSubHost {
public:
    virtual ~FormSubHost() = default;
    // Removes window `number` from the registry and renumbers the later ones.
    virtual bool SubWinKill(qint16 number) = 0;
    // Enables the toolbar buttons for `windowType`.
    virtual void ButtonBarUpdate(const QString &windowType) = 0;
    // Plays the batch file; false when it is missing or the run halted.
    virtual bool BatchRun(const QString & /*file*/) { return false; }
    // Enables or disables the main window's Draw Legend menu.
    virtual void SetDrawLegendEnabled(bool /*enabled*/) {}
    // The registered child windows in the order of their numbers.
    virtual QList<QPointer<FormSub>> SubWindows() const { return {}; }
};
