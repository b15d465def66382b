/*
 * Turns a snapshot of the window state into ordered (menu item name, enabled) pairs for the File,
 * Edit, View and Draw menus. Each function appends through set, and the same item may be named
 * more than once. Because the list is applied in order, the last assignment wins, and the
 * functions use this to set a default first and then override it by the active window's type. The
 * Retrieve items follow the active display window's type through kRetrieveByType.
 */
#include "menu_enabling.h"

#include <initializer_list>

namespace veldra::commands {

namespace {

// FileMenuStates disables all nine of these before a type's row enables its own, so a type that no
// row names leaves every one disabled.
const char *const kRetrieveItems[] = {
    "MenuFileRetrieveImage",
    "MenuFileRetrieveBitmap",
    "MenuFileRetrieveMap",
    "MenuFileRetrieveText",
    "MenuFileRetrieveIdrisiImage",
    "MenuFileRetrieveIdrisiVector",
    "MenuFileRetrieveErdasImage",
    "MenuFileRetrieveArcInfo",
    "MenuFileRetrieveArcView",
};

// The Retrieve items that each window type enables.
struct RetrieveRow {
    std::initializer_list<const char *> types;
    std::initializer_list<const char *> items;
};
// Only the "Text" row enables MenuFileSaveText, and "New" enables all nine. A "Map" window gets no
// Retrieve Image, Idrisi Image, Erdas Image or Text.
const RetrieveRow kRetrieveByType[] = {
    {{"Text"}, {"MenuFileRetrieveText", "MenuFileSaveText"}},
    {{"Image", "Idrisi", "Erdas"},
     {"MenuFileRetrieveImage",
      "MenuFileRetrieveBitmap",
      "MenuFileRetrieveErdasImage",
      "MenuFileRetrieveIdrisiImage",
      "MenuFileRetrieveMap",
      "MenuFileRetrieveIdrisiVector",
      "MenuFileRetrieveArcInfo",
      "MenuFileRetrieveArcView"}},
    {{"Map"},
     {"MenuFileRetrieveBitmap",
      "MenuFileRetrieveMap",
      "MenuFileRetrieveIdrisiVector",
      "MenuFileRetrieveArcInfo",
      "MenuFileRetrieveArcView"}},
    {{"Bitmap"},
     {"MenuFileRetrieveImage",
      "MenuFileRetrieveBitmap",
      "MenuFileRetrieveErdasImage",
      "MenuFileRetrieveIdrisiImage",
      "MenuFileRetrieveIdrisiVector",
      "MenuFileRetrieveMap",
      "MenuFileRetrieveArcInfo",
      "MenuFileRetrieveArcView"}},
    {{"New"},
     {"MenuFileRetrieveImage",
      "MenuFileRetrieveBitmap",
      "MenuFileRetrieveMap",
      "MenuFileRetrieveText",
      "MenuFileRetrieveIdrisiImage",
      "MenuFileRetrieveIdrisiVector",
      "MenuFileRetrieveErdasImage",
      "MenuFileRetrieveArcInfo",
      "MenuFileRetrieveArcView"}},
};

void set(MenuAssignments &out, const char *item, bool enabled) { out.append({QString::fromLatin1(item), enabled}); }

}  // namespace

// With a project open and no display window, Close is first enabled and then disabled again by the
// block below, so the project alone does not enable File Close.
MenuAssignments FileMenuStates(const WindowState &state) {
    MenuAssignments out;
    if (state.projectOpen) {
        set(out, "MenuFileSaveProject", true);
        set(out, "MenuFileClose", true);
    } else {
        set(out, "MenuFileSaveProject", false);
    }
    if (!state.existFormSub) {
        for (const char *item : {"MenuFileClose", "MenuFileSave", "MenuFileRetrieve", "MenuFilePrint"})
            set(out, item, false);
        return out;
    }
    // When the active child is not a display window (the project window, or none), only the
    // project-driven items are assigned, and the Retrieve and Save items keep the state they had.
    if (state.activeName != QLatin1String("FormSub")) return out;
    for (const char *item :
         {"MenuFileRetrieve", "MenuFilePrint", "MenuFileClose", "MenuFileSave", "MenuFileSaveBitmap"})
        set(out, item, true);
    set(out, "MenuFileSaveText", false);
    for (const char *item : kRetrieveItems) set(out, item, false);
    for (const RetrieveRow &row : kRetrieveByType)
        for (const char *type : row.types)
            if (state.activeType == QLatin1String(type)) {
                for (const char *item : row.items) set(out, item, true);
                // Undoes the blanket enabling of Save Bitmap above, so a text window ends with
                // Retrieve Text and Save Text on and Save Bitmap off.
                if (state.activeType == QLatin1String("Text")) set(out, "MenuFileSaveBitmap", false);
            }
    return out;
}

MenuAssignments EditMenuStates(const WindowState &state) {
    MenuAssignments out;
    if (!state.existFormSub) {
        for (const char *item : {"MenuEditUndo", "MenuEditCut", "MenueditCopy", "MenuEditPaste", "MenuEditDelete"})
            set(out, item, false);
        return out;
    }
    for (const char *item : {"MenueditCopy", "MenuEditCut", "MenuEditPaste", "MenuEditDelete"}) set(out, item, true);
    // Paste, enabled above, is set again from the clipboard: a text window pastes only text, and
    // any other type pastes only a bitmap. Undo is offered only outside text windows.
    if (state.activeType == QLatin1String("Text")) {
        set(out, "MenuEditUndo", false);
        set(out, "MenuEditPaste", state.clipboardText);
    } else {
        set(out, "MenuEditUndo", true);
        set(out, "MenuEditPaste", state.clipboardBitmap);
    }
    return out;
}

MenuAssignments ViewMenuStates(const WindowState &state) {
    MenuAssignments out;
    set(out, "MenuViewZoom", false);
    set(out, "MenuViewPan", false);
    set(out, "MenuViewGraph", true);
    set(out, "MenuViewRedraw", false);
    set(out, "MenuViewGraphImageSeries", false);
    set(out, "MenuViewGraphMapData", false);
    set(out, "MenuViewGraphHistogram", true);
    if (!state.existFormSub) return out;
    // Zoom, Redraw and Map Data go with every non-text type, Pan only with Image, Idrisi and
    // Erdas, and Image Series only with Image. For example, an "Erdas" window gets all but Image
    // Series.
    const bool notText = state.activeType != QLatin1String("Text");
    set(out, "MenuViewGraphMapData", notText);
    set(out, "MenuViewRedraw", notText);
    set(out, "MenuViewZoom", notText);
    if (state.activeType == QLatin1String("Image")) {
        set(out, "MenuViewPan", true);
        set(out, "MenuViewGraphImageSeries", true);
    } else if (state.activeType == QLatin1String("Idrisi") || state.activeType == QLatin1String("Erdas")) {
        set(out, "MenuViewPan", true);
    }
    return out;
}

MenuAssignments DrawMenuStates(const WindowState &state) {
    MenuAssignments out;
    // The drawing items need a display window that is not a text window, and the legend
    // classification items also need a Map window. An Image window gives a true and b false.
    const bool a = state.existFormSub && state.activeType != QLatin1String("Text");
    const bool b = state.existFormSub && state.activeType == QLatin1String("Map");
    for (const char *item : {"MenuDrawBox",
                             "MenuDrawFill",
                             "MenuDrawLabel",
                             "MenuDrawLine",
                             "MenuDrawPoint",
                             "MenuDrawRegion",
                             "MenuDrawText",
                             "MenuDrawLegend",
                             "MenuDrawColorbar",
                             "MenuDrawMap",
                             "MenuDrawBitmap"})
        set(out, item, a);
    for (const char *item : {"MenuDrawLegendEqualIntervals",
                             "MenuDrawLegendLogarithmic",
                             "MenuDrawLegendPercentages",
                             "MenuDrawLegendQuantiles",
                             "MenuDrawLegendUniqueValues"})
        set(out, item, b);
    return out;
}

}  // namespace veldra::commands
