// FormSub: a child window of the main window's MDI area.
//
// Every document of the main program lives in one of these windows. The
// main window registers each one (SubWinNew), numbers it and hands it
// commands through its command channel LabelBox; the window calls back on
// its host (the main window) when it closes (SubWinKill) and after it was
// activated or ran a command (ButtonBarUpdate).
//
// The caption is the window number, " - " and the window's label (the name
// part of the file it shows): window 3 showing rain0101.img reads
// "3 - rain0101".
#pragma once

#include <QMdiSubWindow>
#include <QString>

#include <functional>

// What a child window calls on the main window.
class FormSubHost {
public:
    virtual ~FormSubHost() = default;
    // Removes window `number` from the registry and renumbers the later ones.
    virtual bool SubWinKill(qint16 number) = 0;
    // Enables the toolbar buttons for `windowType`.
    virtual void ButtonBarUpdate(const QString &windowType) = 0;
};

// The engine window id of the display engine's current window: written by
// child windows (on creating or activating their engine window; -1 when a
// window closes), read by the main window's getWindowCurrent.
extern qint16 WindowCurrent;

class FormSub : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit FormSub(FormSubHost *host, QWidget *parent = nullptr);
    ~FormSub() override;

    // The window's type: "New", "Image", "Idrisi", "Erdas", "Map", "Bitmap",
    // "Text", "Data", "Film" or "Graph".
    QString SubWinType = QStringLiteral("New");

    // Id of the window's display-engine window; 0 or less: none.
    qint16 DisplayId = 0;

    // Stores `TheNumber` as the window number and rebuilds the caption.
    void ChangeWindowID(qint16 TheNumber);
    qint16 getWindowSubID() const { return WindowNumber; }

    // Sets the label part of the caption: the name part of `file` (text
    // after the last "/" or "\" up to the first following ".") when `file`
    // is not empty, else `label` when that is not empty; then rebuilds the
    // caption.
    void SetWindowCaption(const QString &label, const QString &file);
    const QString &windowLabel() const { return WindowLabel; }

    // The command channel: a non-empty text makes the window run the current
    // command (RunFunction); the text itself is only a trigger.
    void LabelBox(const QString &text);

    // Carries out the current command in this window, then updates the
    // main toolbar for the window type.
    void RunFunction();

    // The executor of the window's commands. Until the display commands are
    // built every command name is unknown here and reported as such (text
    // 8666 with the routine "FormSub.RunFunction").
    using Executor = std::function<bool(FormSub &)>;
    static void SetExecutor(Executor executor);

    // The picture box that covers the client area (white).
    QWidget *MapBox = nullptr;

    // Sizes the window so that its client area is `size` pixels.
    void SetClientSize(const QSize &size);

    // Activation: the window's engine window becomes the current one and
    // the main toolbar follows the window type.
    void FormActivate();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void rebuildCaption();
    void unload();

    FormSubHost *host_;
    qint16 WindowNumber = 0;
    QString WindowLabel;
    bool ActivatedOnce = false;
    bool unloaded_ = false;
};
