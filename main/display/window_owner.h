// What the parts of a child window ask of the window that holds them: its
// caption, the size of its client area, its re-initialisation, the end of
// the commands it runs, and its closing. The window (FormSub) implements it
// and hands itself to the parts that need it, so that a part calls the
// window only through these and is read (and tested) without the window's
// class.
#pragma once

#include <QSize>
#include <QString>

class WindowOwner {
public:
    // Sets the label part of the caption: the name part of `file` when it
    // is not empty, else `label` when that is not empty.
    virtual void SetWindowCaption(const QString &label, const QString &file) = 0;
    // Sizes the window so that its client area is `size` pixels.
    virtual void SetClientSize(const QSize &size) = 0;
    // Clears the picture and the text and resets the engine window.
    virtual void InitWindow() = 0;
    // The executor finished the outermost command running in the window.
    virtual void CommandsDone() = 0;
    // Closes the window without the questions of a user's close (a window
    // that holds nothing to keep).
    virtual void Discard() = 0;

protected:
    ~WindowOwner() = default;
};
