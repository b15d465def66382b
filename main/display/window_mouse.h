// The mouse of a child window: the tool machine of its picture (acting on
// the target the window hands it, FormSubMouse), the tool a command sets,
// the picked points appended to the command list, and the digitized feature
// written to its map file.
//
// A window holds one of these over its picture, its drawing state and its
// command list (FormSub::mouse()).
#pragma once

#include "display/form_sub_state.h"
#include "display/mouse_tools.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class PictureBox;
class QEvent;

class WindowMouse {
public:
    WindowMouse(PictureBox &picture, const WindowIdentity &identity, DrawingState &drawing, CommandList &list);
    ~WindowMouse();
    WindowMouse(const WindowMouse &) = delete;
    WindowMouse &operator=(const WindowMouse &) = delete;

    // Builds the tool machine over `target` once the window's picture is
    // there.
    void Init(mouse::MouseTarget &target);
    // The tool machine of the picture; it keeps the drag step and the
    // rubber-band points; MouseMode and CoordList are in drawing().
    mouse::MouseTools &Tools() { return *tools_; }

    // Sets the prompt, clears the collected coordinates and sets the tool.
    void SetMouseTool(qint16 prompt, qint16 mode, bool drawIcon);
    // The mouse tool off, the cross-hair pointer on the picture.
    void ResetMouseMode();
    // Appends `coords` to the last item of the command list and, with
    // `BatchEnabled` while a batch is recorded, to the last recorded line;
    // then empties `coords`.
    void ListCoord(QString &coords, bool BatchEnabled = true);
    // Writes the feature of PendingMapCommand from CoordList to the map file
    // MapName in BNA form (appended when MapAppend is "Y").
    void SaveDigitizing();
    // The picture's mouse and key events for the tool machine; true when
    // the event is taken.
    bool PictureEvent(QEvent *event);

private:
    PictureBox &picture_;
    const WindowIdentity &identity_;
    DrawingState &drawing_;
    CommandList &list_;
    std::unique_ptr<mouse::MouseTools> tools_;
};
