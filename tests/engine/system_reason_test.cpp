// Messages that say why: the reason after the message, the failures of the
// engine's commands worded with it, and nothing written by a refused
// command.
#include "common/system_reason.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <optional>
#include <string>

#include "common/files.h"
#include "raster_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

// The cases show with_reason's rule. A message ending in a full stop gets ": reason" before that
// stop. A message without one gets ": reason" appended and no stop added. A reason that already
// ends in a stop is not given a second one. An empty reason leaves the message as it is.
TEST(SystemReason, TheReasonFollowsTheMessageBeforeItsFullStop) {
    const struct {
        const char *message, *reason, *expected;
    } cases[] = {
        {"Unable to open file \"f.img\".", "Permission denied", "Unable to open file \"f.img\": Permission denied."},
        {"Unable to open file f.lst",
         "No such file or directory",
         "Unable to open file f.lst: No such file or directory"},
        {"Error reading dBase file header",
         "Read beyond end of file.",
         "Error reading dBase file header: Read beyond end of file."},
        {"Unable to write image header.", "", "Unable to write image header."},
    };
    for (const auto &c : cases) EXPECT_EQ(with_reason(c.message, c.reason), c.expected);
    // The errno overload words the number first, so ENOSPC lands in the same place a text reason
    // would.
    EXPECT_EQ(with_reason("Unable to write file \"o.img\".", ENOSPC),
              "Unable to write file \"o.img\": No space left on device.");
    // A number that was lost reads as an input/output error.
    EXPECT_EQ(system_reason(0), system_reason(EIO));
    // A std::error_code is worded too, and this wording carries no full stop.
    EXPECT_EQ(system_reason(std::make_error_code(std::errc::file_too_large)), "File too large");
}

TEST(SystemReason, ARelativeNameIsLookedForInTheWorkingFolder) {
    char folder[PATH_MAX];
    ASSERT_NE(::getcwd(folder, sizeof folder), nullptr);
    // Only a relative name gets the note, which starts with a blank so it can follow a file name
    // directly. An absolute path already says where it was looked for.
    EXPECT_EQ(working_folder_note("ndvi_01.img"), std::string(" (looked for in the working folder ") + folder + ")");
    EXPECT_EQ(working_folder_note("/data/ndvi_01.img"), "");
}

namespace {

class CommandReasons : public RasterCommandTest {
protected:
    // Every file of the test's folder with its bytes.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> files;
        // Each file's bytes are read, not just its name, so an input rewritten in place shows up
        // as a difference between two snapshots.
        for (const std::string &name : entries()) files[name] = read_bytes(path(name));
        return files;
    }
};

}  // namespace

// Each failure names what failed and gives the reason, with no exception's
// kind or address, and the folder is as it was: no output, no temporary
// file, no input changed.
TEST_F(CommandReasons, EachFailureSaysWhyAndWritesNothing) {
    // 30 by 40 is 1200 pixels, all of value 4; the window and formula cases read this image.
    write_image("a.img", 0, 30, 40, std::vector<uint8_t>(1200, 4));
    write_bytes(path("g.tif"), std::string("MM\0*\0\0\0\x08", 8) + std::string(600, '\0'));
    std::string title;
    // Each "\xC3\xA9" is 2 bytes, so 41 of them make 82 bytes, two over the 80-byte limit the
    // expected message names.
    for (int i = 0; i < 41; ++i) title += "\xC3\xA9";
    // In the formula case "A+" plus 79 digits is 81 ASCII characters, one byte over the same
    // limit.
    const struct {
        const char *what;
        const char *command;
        std::string parameters;
        long failing_write;  // 0: every write goes through
        std::string message;
        const char *routine;
    } cases[] = {
        {"a full disk under a new image",
         "P I N",
         path("o.img") + ", 300, 300, 1",
         2,
         "Error. File write error in pix_fill: No space left on device",
         "pix_proc.pix_fill"},
        {"a full disk under the header of a new image",
         "P I N",
         path("o.img") + ", 300, 300, 1",
         1,
         "Unable to write image header: No space left on device.",
         "img_hdr.hdr_write"},
        {"a full disk under a window",
         "P I W",
         path("a.img") + ", " + path("o.img") + ", 0, 0, 9, 9",
         2,
         "Unable to write file \"" + path("o.img") + "\": No space left on device.",
         "Common.file_write_exactly"},
        {"a title of 82 bytes",
         "P H C",
         path("a.img") + ", TITLE, " + title,
         0,
         "Range check error: a title holds at most 80 bytes of UTF-8, in which a character outside ASCII "
         "(\"\xC3\xA9\") takes 2 to 4; this one takes 82 bytes for its 41 characters.",
         "ProcessFunction"},
        {"a formula longer than a title",
         "P I A",
         "A+" + std::string(79, '1') + ", " + path("o.img") + ", A, " + path("a.img"),
         0,
         "Range check error: a formula, which becomes the output's title, holds at most 80 bytes of UTF-8, in "
         "which a character outside ASCII (\"\xC3\xA9\") takes 2 to 4; this one takes 81 bytes for its 81 "
         "characters.",
         "ProcessFunction"},
        {"an input that is not there",
         "P I C",
         path("none.img") + ", " + path("o.img") + ", 2",
         0,
         "Unable to open file \"" + path("none.img") + "\": No such file or directory.",
         "Common.OpenFile"},
        {"a TIFF where an image is expected",
         "P I C",
         path("g.tif") + ", " + path("o.img") + ", 2",
         0,
         path("g.tif") +
             " is in the TIFF format, not an ORB image. Images are read as ORB files; IDRISI and ERDAS 7.4 images, "
             "Surfer and ASCII grids and raw data through their own Open and Import commands.",
         "img_hdr.hdr_read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The snapshot is taken per case, so each case is compared with the folder as the case
        // before left it.
        const std::map<std::string, std::string> before = contents();
        {
            // The library's guard turns an escaping exception into the
            // pending error, as the exports do.
            std::optional<FailWritesFrom> full;
            // With 1 the header write of the new image fails; with 2 the header goes through and
            // the next write fails, as the messages of the two "P I N" cases show. The guard is
            // destroyed at the block's end, before the checks.
            if (c.failing_write) full.emplace(c.failing_write);
            try {
                EXPECT_FALSE(run(c.command, c.parameters));
            } catch (...) {
                // The range-check cases expect "ProcessFunction" as their routine, the name this
                // guard reports, so their errors arrive as exceptions.
                error_from_exception("ProcessFunction");
            }
        }
        EXPECT_EQ(error(), c.message);
        EXPECT_EQ(routine(), c.routine);
        // Equal maps mean no file was added, removed or changed by the failed command.
        EXPECT_EQ(contents(), before);
    }
}

}  // namespace VELDRA_TEST_FILE
