// Names another user chose, through every way a message of the engine
// leaves it: the pending error (set by a command and by an exception), a
// message box, a status text, the colour-table reader's error and the
// message of a line too long, a read-only file's refusal. Each shows the
// name with what acts on a line as escapes, never the characters
// themselves.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/shown_name.h"
#include "control_bytes.h"
#include "file_safety/output_file.h"
#include "formats/colour_table.h"
#include "orb_fixture.h"
#include "toplevel/interpreter.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

// What the engine hands a host's sink: its message boxes and status texts.
struct Shown {
    std::vector<std::string> messages;
    std::vector<std::string> statuses;
};

Mvp5ProgressSink sinkInto(Shown &shown) {
    Mvp5ProgressSink sink{};
    sink.context = &shown;
    sink.client = {0, 0, 200, 20};
    sink.status = [](void *c, const Mvp5StatusDraw *d) { static_cast<Shown *>(c)->statuses.push_back(d->text); };
    sink.message = [](void *c, const char *, const char *text) { static_cast<Shown *>(c)->messages.push_back(text); };
    return sink;
}

class ShownMessages : public TempDirTest {
protected:
    void TearDown() override {
        run_away_setup(nullptr);
        TempDirTest::TearDown();
    }
};

}  // namespace

TEST_F(ShownMessages, EveryWayOutShowsTheNameEscaped) {
    for (const HostileName &hostile : kHostileNames) {
        SCOPED_TRACE(hostile.what);
        const std::string shown = shown_name(hostile.name);
        std::vector<std::pair<const char *, std::string>> out;

        // A command's error about its input, set by the reader's exception.
        write_bytes(path(hostile.name), "hello\n");
        interpretfunction("P I C", path(hostile.name) + ", " + path("o.img") + ", 2");
        out.emplace_back("a command's pending error", dll_error_message());
        // An error set with the name in its text.
        set_dll_error("Image " + hostile.name + " is not an 8-bit image.", "series.check");
        out.emplace_back("a pending error", dll_error_message());
        clear_dll_error();

        Shown sink;
        const Mvp5ProgressSink host = sinkInto(sink);
        run_away_setup(&host);
        show_message("Feature " + hostile.name);
        run_away_status("Exporting feature - " + hostile.name);
        run_away_setup(nullptr);
        ASSERT_EQ(sink.messages.size(), 1u);
        ASSERT_EQ(sink.statuses.size(), 1u);
        out.emplace_back("a message box", sink.messages[0]);
        out.emplace_back("a status text", sink.statuses[0]);

        write_bytes(path(hostile.name + ".clr"), "From\tTo\tRed\tGreen\tBlue\tLegend\r\n1\t2\t3\tx\t5\tA\r\n");
        ClassTable table;
        out.emplace_back("a colour table's error", LoadColorTable(table, path(hostile.name + ".clr")).error);
        out.emplace_back("a line too long", line_too_long(hostile.name, 3));
        // A file without write bits, refused as read-only.
        write_bytes(path(hostile.name + ".ro"), "x");
        ASSERT_EQ(::chmod(path(hostile.name + ".ro").c_str(), 0444), 0);
        {
            OutputFile output;
            EXPECT_FALSE(output.create(path(hostile.name + ".ro")));
        }
        out.emplace_back("a read-only file's refusal", dll_error_message());
        EXPECT_NE(dll_error_message().find(shown_name(path(hostile.name + ".ro")).str() + "\" is read-only."),
                  std::string::npos)
            << dll_error_message();
        clear_dll_error();

        for (const auto &[way, text] : out) {
            EXPECT_FALSE(hasControlByte(text)) << way << ": " << text;
            // A message box and a status text keep their first 80 bytes.
            EXPECT_NE(text.find(shown.substr(0, 20)), std::string::npos) << way << ": " << text;
        }
    }
}

TEST_F(ShownMessages, ACutKeepsEscapesWhole) {
    // 252 letters and an escape of four: the cut at 255 drops the escape
    // whole rather than leave "\x1" of it.
    set_dll_error(std::string(252, 'a') + "\x1B", "r");
    EXPECT_EQ(dll_error_message(), std::string(252, 'a'));
    Shown sink;
    const Mvp5ProgressSink host = sinkInto(sink);
    run_away_setup(&host);
    run_away_status(std::string(79, 's') + "\r");
    show_message(std::string(79, 'm') + "\n");
    ASSERT_EQ(sink.statuses.size(), 1u);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.statuses[0], std::string(79, 's'));
    EXPECT_EQ(sink.messages[0], std::string(79, 'm'));
}

}  // namespace VELDRA_TEST_FILE
