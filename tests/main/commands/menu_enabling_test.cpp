/*
 * Tests the functions that compute enabled states for the File, Edit, View and Draw menu items
 * from a WindowState. Each function returns an assignment list of item-and-state pairs, in which
 * an item may be set more than once. The helpers reduce that list to each item's last state and to
 * the enabled items under a name prefix. windowOf builds the state for a named window type, with
 * "NONE" meaning no sub window is open.
 */
#include "commands/menu_enabling.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

// The final state of every item an assignment list names.
QMap<QString, bool> finalStates(const MenuAssignments &list) {
    // A later assignment overwrites an earlier one. Items never assigned stay absent, which tests
    // detect with value(item, true).
    QMap<QString, bool> states;
    for (const auto &[item, enabled] : list) states[item] = enabled;
    return states;
}

// Returns the suffixes of enabled items under the prefix, sorted so the assignment order does not
// matter. For example, "MenuFileRetrieveImage" with the prefix "MenuFileRetrieve" gives "Image";
// the prefix item itself is excluded.
QStringList enabledOf(const MenuAssignments &list, const QString &prefix) {
    QStringList on;
    const QMap<QString, bool> states = finalStates(list);
    for (auto it = states.begin(); it != states.end(); ++it)
        if (it.value() && it.key().startsWith(prefix) && it.key() != prefix) on << it.key().mid(prefix.size());
    on.sort();
    return on;
}

// "Project" gives the active name "FormProject", any other type gives "FormSub", and "NONE" gives
// empty names with existFormSub false.
WindowState windowOf(const QString &type, bool project = false) {
    WindowState s;
    s.existFormSub = type != "NONE";
    s.projectOpen = project;
    s.activeName = type == "NONE" ? "" : (type == "Project" ? "FormProject" : "FormSub");
    s.activeType = type == "NONE" ? "" : type;
    return s;
}

QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

}  // namespace

// The Retrieve items enabled and the Save items' states for each window type.
TEST(MenuEnabling, FileMenuByWindowType) {
    struct Case {
        const char *type;
        QStringList retrieve;
        bool saveText, saveBitmap;
    };
    const QStringList imageRow = {
        "Image", "Bitmap", "ErdasImage", "IdrisiImage", "Map", "IdrisiVector", "ArcInfo", "ArcView"};
    // A Graph window enables no Retrieve item yet still enables Save Bitmap, and a New window adds
    // Text to the image row.
    const Case cases[] = {
        {"Image", imageRow, false, true},
        {"Map", {"Bitmap", "Map", "IdrisiVector", "ArcInfo", "ArcView"}, false, true},
        {"Text", {"Text"}, true, false},
        {"Bitmap", imageRow, false, true},
        {"Graph", {}, false, true},
        {"New", imageRow + QStringList{"Text"}, false, true},
    };
    for (const Case &c : cases) {
        const MenuAssignments list = FileMenuStates(windowOf(c.type));
        const QMap<QString, bool> states = finalStates(list);
        EXPECT_EQ(enabledOf(list, "MenuFileRetrieve"), sorted(c.retrieve)) << c.type;
        EXPECT_EQ(states.value("MenuFileSaveText"), c.saveText) << c.type;
        EXPECT_EQ(states.value("MenuFileSaveBitmap"), c.saveBitmap) << c.type;
        for (const char *item : {"MenuFileRetrieve", "MenuFilePrint", "MenuFileClose", "MenuFileSave"})
            EXPECT_TRUE(states.value(item)) << c.type << " " << item;
        // Using true as the default makes an unassigned Save Project fail, so every window type
        // must turn it off explicitly when no project is open.
        EXPECT_FALSE(states.value("MenuFileSaveProject", true)) << c.type;
    }
}

TEST(MenuEnabling, FileMenuWithoutWindowsAndWithAProject) {
    const QMap<QString, bool> none = finalStates(FileMenuStates(windowOf("NONE")));
    for (const char *item :
         {"MenuFileClose", "MenuFileSave", "MenuFileRetrieve", "MenuFilePrint", "MenuFileSaveProject"})
        EXPECT_FALSE(none.value(item, true)) << item;
    EXPECT_FALSE(none.contains("MenuFileRetrieveImage"));  // the submenu's items are left alone

    // The project window active: Close and Save Project on, the rest untouched.
    const MenuAssignments project = FileMenuStates(windowOf("Project", true));
    // Exact map equality: with only the project window, just these two items are assigned.
    EXPECT_EQ(finalStates(project), (QMap<QString, bool>{{"MenuFileSaveProject", true}, {"MenuFileClose", true}}));

    // A project with an image window active: Save Project as well as the image row.
    const QMap<QString, bool> image = finalStates(FileMenuStates(windowOf("Image", true)));
    EXPECT_TRUE(image.value("MenuFileSaveProject"));
    EXPECT_TRUE(image.value("MenuFileRetrieveErdasImage"));
}

TEST(MenuEnabling, EditMenu) {
    const QMap<QString, bool> none = finalStates(EditMenuStates(windowOf("NONE")));
    // With no window open, the five Edit items are all assigned off.
    EXPECT_EQ(none.size(), 5);
    for (bool on : none) EXPECT_FALSE(on);

    WindowState text = windowOf("Text");
    text.clipboardBitmap = true;
    QMap<QString, bool> s = finalStates(EditMenuStates(text));
    // For a text window Undo stays off and only clipboard text enables Paste; for the other types
    // only a clipboard bitmap does.
    EXPECT_FALSE(s["MenuEditUndo"]);
    EXPECT_FALSE(s["MenuEditPaste"]);
    text.clipboardText = true;
    EXPECT_TRUE(finalStates(EditMenuStates(text))["MenuEditPaste"]);

    for (const char *type : {"Image", "Map", "Bitmap", "Graph", "Project"}) {
        WindowState w = windowOf(type);
        w.clipboardText = true;
        s = finalStates(EditMenuStates(w));
        EXPECT_TRUE(s["MenuEditUndo"]) << type;
        EXPECT_FALSE(s["MenuEditPaste"]) << type;
        EXPECT_TRUE(s["MenueditCopy"] && s["MenuEditCut"] && s["MenuEditDelete"]) << type;
        w.clipboardBitmap = true;
        EXPECT_TRUE(finalStates(EditMenuStates(w))["MenuEditPaste"]) << type;
    }
}

TEST(MenuEnabling, ViewAndDrawMenusByWindowType) {
    struct Case {
        const char *type;
        QStringList view;  // enabled among Zoom, Pan, Graph, Redraw, GraphImageSeries, GraphMapData, GraphHistogram
        bool drawA, drawB;
    };
    const Case cases[] = {
        {"NONE", {"Graph", "GraphHistogram"}, false, false},
        {"Image",
         {"Zoom", "Pan", "Graph", "Redraw", "GraphImageSeries", "GraphMapData", "GraphHistogram"},
         true,
         false},
        {"Map", {"Zoom", "Graph", "Redraw", "GraphMapData", "GraphHistogram"}, true, true},
        {"Text", {"Graph", "GraphHistogram"}, false, false},
        {"Bitmap", {"Zoom", "Graph", "Redraw", "GraphMapData", "GraphHistogram"}, true, false},
        {"Graph", {"Zoom", "Graph", "Redraw", "GraphMapData", "GraphHistogram"}, true, false},
        {"Idrisi", {"Zoom", "Pan", "Graph", "Redraw", "GraphMapData", "GraphHistogram"}, true, false},
        {"Project", {"Zoom", "Graph", "Redraw", "GraphMapData", "GraphHistogram"}, true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(enabledOf(ViewMenuStates(windowOf(c.type)), "MenuView"), sorted(c.view)) << c.type;
        const QMap<QString, bool> draw = finalStates(DrawMenuStates(windowOf(c.type)));
        // Sixteen Draw items are assigned for every window type. Only a Map window turns on the
        // quantile legend, and the colour-table legend is never assigned.
        EXPECT_EQ(draw.size(), 16) << c.type;
        EXPECT_EQ(draw.value("MenuDrawPoint"), c.drawA) << c.type;
        EXPECT_EQ(draw.value("MenuDrawLegend"), c.drawA) << c.type;
        EXPECT_EQ(draw.value("MenuDrawLegendQuantiles"), c.drawB) << c.type;
        EXPECT_FALSE(draw.contains("MenuDrawLegendFromColorTable"));
    }
}

}  // namespace VELDRA_TEST_FILE
