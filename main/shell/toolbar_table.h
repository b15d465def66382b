// The two toolbars of the main window as data.
//
// The main toolbar holds 25 buttons in six groups; each button has a key, a
// default tooltip, the text id that replaces the tooltip in the user's
// language, the command record it runs, the group that decides when
// it is enabled, and the name of its picture. The processing toolbar holds
// five drop-down buttons whose entries each run one Process menu item.
#pragma once

#include <QtGlobal>

#include <span>

// Groups of main-toolbar buttons that ButtonBarUpdate switches together.
enum class ButtonGroup {
    Always,     // Project, Image, Map and the batch buttons
    Print,      // enabled for every window type but "NONE"
    Clipboard,  // Cut, Copy, Paste
    ImageView,  // zoom group, image info, histogram, colour table
    Draw,       // drawing buttons
};

struct MainToolButtonDef {
    const char *key;      // button key ("ZoomIn"), compared exactly
    const char *tooltip;  // default tooltip
    qint16 tooltipId;     // tooltip text id of the user's language
    const char *command;  // control of the command record it runs: its
                          // menu item's, or the button's own record for
                          // the three that act on the current window (Map,
                          // Histogram, ColorTable: "Toolbar" and the key)
    ButtonGroup group;
    bool separatorBefore;  // a separator stands before this button
};

struct ProcessToolItemDef {
    const char *key;       // entry key ("SeriesMax")
    qint16 textId;         // entry text id
    const char *text;      // default entry text
    const char *menuItem;  // control name of the Process menu item it runs
};

struct ProcessToolButtonDef {
    const char *key;  // button key, equal to its default caption
    qint16 captionId;
    std::span<const ProcessToolItemDef> items;
};

std::span<const MainToolButtonDef> MainToolButtons();
std::span<const ProcessToolButtonDef> ProcessToolButtons();
