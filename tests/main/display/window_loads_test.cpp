// What a window reads of its load commands: the kind of load from the rows
// of the record's option set, the file its first row names, and an image
// load's text rebuilt with a new window.
#include "display/window_loads.h"

#include "commands/split_params.h"
#include "core/parameters.h"

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// Each case table holds plain char names, so every name is read as Latin-1 to compare with the
// QString forms that commands use.
QString latin1(const char *text) { return QString::fromLatin1(text); }

}  // namespace

TEST(WindowLoads, TheRowsOfTheRecordSayWhichCommandsLoadAWindow) {
    const struct {
        const char *name;
        WindowLoad load;
    } cases[] = {
        {"File Open Image", WindowLoad::Image},
        {"File Retrieve Image", WindowLoad::Image},
        {"File Open Idrisi Image", WindowLoad::Image},
        {"File Retrieve Idrisi Image", WindowLoad::Image},
        {"File Open Erdas Image", WindowLoad::Image},
        {"File Retrieve Erdas Image", WindowLoad::Image},
        {"File Open Bitmap", WindowLoad::Bitmap},
        {"File Retrieve Bitmap", WindowLoad::Bitmap},
        {"File Open Map", WindowLoad::None},
        {"File New Bitmap", WindowLoad::None},
        {"File Save Bitmap", WindowLoad::None},
        {"Draw Bitmap", WindowLoad::None},
        {"View Zoom Image", WindowLoad::None},
        {"Draw Line", WindowLoad::None},
        {"No Such Command", WindowLoad::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowLoadOf(CommandCallOf(latin1(c.name), QString())), c.load);
    }
    // Every record with image-window or bitmap-window rows is one of the
    // loads above.
    for (const CommandRecord &record : *commandTable) {
        if (record.name == nullptr) continue;
        // The reverse check: a record that loads a window must appear in the cases with that same
        // load. A table row that makes another command load a window then fails here until it is
        // listed.
        const WindowLoad load = WindowLoadOf(CommandCall{.record = &record, .parameters = {}});
        if (load == WindowLoad::None) continue;
        bool listed = false;
        // A name listed with a different load does not count as listed.
        for (const auto &c : cases) listed = listed || (latin1(c.name) == latin1(record.name) && c.load == load);
        EXPECT_TRUE(listed) << record.name;
    }
    // A call with no record reads as no load.
    EXPECT_EQ(WindowLoadOf(CommandCall{}), WindowLoad::None);
}

TEST(WindowLoads, AnImageLoadIsRebuiltFromItsRowsWithTheNewWindow) {
    const struct {
        const char *name;
        const char *parameters;
        const char *file;
        const char *rebuilt;
    } cases[] = {
        {"File Open Image", "rain.img,diff.img,ndvi.clr,0,0,0,0", "rain.img", "rain.img,diff.img,ndvi.clr,1,2,30,40"},
        {"File Retrieve Image", "rain.img,,grey.clr,5,6,7,8", "rain.img", "rain.img,,grey.clr,1,2,30,40"},
        {"File Open Idrisi Image", "scene.rst,9,9,9,9", "scene.rst", "scene.rst,1,2,30,40"},
        {"File Retrieve Idrisi Image", "scene.rst", "scene.rst", "scene.rst,1,2,30,40"},
        {"File Open Erdas Image", "scene.lan,4,3,2", "scene.lan", "scene.lan,4,3,2,1,2,30,40"},
        {"File Retrieve Erdas Image", "scene.lan,1,2,3,0,0,0,0", "scene.lan", "scene.lan,1,2,3,1,2,30,40"},
    };
    // The four window values for every rebuilt load. The trailing four values of a load are
    // replaced: "rain.img,diff.img,ndvi.clr,0,0,0,0" becomes "...,ndvi.clr,1,2,30,40". Where a
    // load has none, they are appended: "scene.lan,4,3,2" becomes "scene.lan,4,3,2,1,2,30,40", and
    // "scene.rst" becomes "scene.rst,1,2,30,40".
    const QStringList window = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("30"), QStringLiteral("40")};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandCall call = CommandCallOf(latin1(c.name), latin1(c.parameters));
        // The parse comes first, because LoadedFileOf reads the file from the options that
        // GetOptionsParameters fills. The bitmap test below names a file with empty call
        // parameters.
        GetOptionsParameters(call);
        EXPECT_EQ(LoadedFileOf(call), latin1(c.file));
        EXPECT_EQ(ImageLoadWithWindow(call, window), latin1(c.rebuilt));
    }
}

TEST(WindowLoads, ABitmapLoadNamesItsFileAndOtherCommandsNone) {
    // One parse of the open fills the options that both bitmap loads read back, so the retrieve
    // names photo.bmp without a parse of its own.
    GetOptionsParameters(CommandCallOf(QStringLiteral("File Open Bitmap"), QStringLiteral("photo.bmp,1,2,3,4")));
    EXPECT_EQ(LoadedFileOf(CommandCallOf(QStringLiteral("File Open Bitmap"), QString())), QStringLiteral("photo.bmp"));
    EXPECT_EQ(LoadedFileOf(CommandCallOf(QStringLiteral("File Retrieve Bitmap"), QString())),
              QStringLiteral("photo.bmp"));
    // A command that is no window load names no file, even with a file in its parameters.
    EXPECT_EQ(LoadedFileOf(CommandCallOf(QStringLiteral("File Open Map"), QStringLiteral("a.bna"))), QString());
    EXPECT_EQ(LoadedFileOf(CommandCall{}), QString());
}

}  // namespace VELDRA_TEST_FILE
