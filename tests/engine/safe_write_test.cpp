// The one write of every file (safe_write.h), through the engine's outputs:
// the refusals of an output that is an input or read-only judge the file
// that the walk of the name reached, so that a link put in the name's
// place after the walk can only make the write fail, never reach the file
// it leads to; and a change (update) of a sparse file keeps its holes,
// renamed into place or changed in place.
#include "file_safety/safe_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "access_list.h"
#include "child_as_user.h"
#include "common/pending_error.h"
#include "file_safety/output_file.h"
#include "file_safety/resolved_name.h"
#include "orb_fixture.h"
#include "sparse_file.h"

namespace VELDRA_TEST_FILE {

using namespace engine;
namespace fs = std::filesystem;

namespace {

class SafeWrites : public TempDirTest {
protected:
    // A short folder name: the messages name it.
    std::string folder_name() const override { return "sw"; }
    static struct stat status(const std::string &p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        return st;
    }
};

}  // namespace

// An output named through a link to one of the command's inputs or to a
// read-only file is refused; a link that appears in the output's name
// only after the walk (between the walk and the hold, before the temporary
// file, before the rename), as another user toggling it in a folder he
// may write puts it, is replaced by the rename. The input and the
// read-only file keep their bytes and their mode either way.
TEST_F(SafeWrites, TheChecksJudgeTheFileTheWalkReached) {
    const std::string out = path("out.img");
    const std::string input_told = "Output file \"" + out + "\" is also an input of the command.";
    const std::string read_only_told = "File \"" + out + "\" is read-only.";
    const struct {
        const char *label;
        const char *target;  // of the link
        int step;            // when the link appears: 0 before the walk, else that step of the write
        std::string told;    // the refusal, or "" when the output is written
    } cases[] = {
        {"a link to the input, there before", "in.img", 0, input_told},
        {"a link to the read-only file, there before", "ro.img", 0, read_only_told},
        {"a link to the input, after the walk", "in.img", 1, ""},
        {"a link to the input, before the temporary file", "in.img", 2, ""},
        {"a link to the input, before the rename", "in.img", 3, ""},
        {"a link to the read-only file, after the walk", "ro.img", 1, ""},
        {"a link to the read-only file, before the temporary file", "ro.img", 2, ""},
        {"a link to the read-only file, before the rename", "ro.img", 3, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(out);
        fs::remove(path("ro.img"));
        write_bytes(path("in.img"), "input");
        write_bytes(path("ro.img"), "read-only");
        ASSERT_EQ(::chmod(path("ro.img").c_str(), 0444), 0);
        const auto link = [&] { fs::create_symlink(c.target, out); };
        if (c.step == 0) link();
        int calls = 0;
        bool written = false;
        {
            const WriteStepSeam seam([&] {
                if (++calls == c.step) link();
            });
            OutputFile output;
            if (output.create(out, {path("in.img")})) {
                ASSERT_TRUE(file_write_exactly(output.binary(), "new", 3));
                written = output.commit();
            }
        }
        EXPECT_EQ(written ? std::string() : dll_error_message(), c.told);
        EXPECT_EQ(read_bytes(path("in.img")), "input");
        EXPECT_EQ(read_bytes(path("ro.img")), "read-only");
        EXPECT_EQ(status(path("ro.img")).st_mode & 07777, 0444u);
        if (written) {
            EXPECT_FALSE(fs::is_symlink(out));
            EXPECT_EQ(read_bytes(out), "new");
        }
        EXPECT_EQ(fs::is_symlink(out), !written);
        clear_dll_error();
    }
}

// A change of a sparse image (its header edited) keeps its holes: the
// temporary file starts as a copy of its data only, and so does a change
// in place of another user's image copy only data over it. It takes a few
// kilobytes on the disk before and after, not its length.
TEST_F(SafeWrites, AChangeOfASparseFileKeepsItsHoles) {
    constexpr off_t kSize = 4 << 20;
    constexpr off_t kMostRoom = 1 << 20;
    const std::string file = path("h.img");
    const struct {
        const char *label;
        bool another_users;  // changed in place by another user
    } cases[] = {
        {"the user's own, renamed into place", false},
        {"another user's, changed in place", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        if (c.another_users && ::geteuid() != 0) GTEST_SKIP() << "only root may make a file of another user";
        write_sparse_file(file, std::string(4096, 'd'), kSize);
        std::string expected = read_bytes(file);
        expected.replace(0, 5, "TITLE");
        const auto change = [&] {
            clear_dll_error();
            OutputFile out;
            if (!out.update(file)) return dll_error_message();
            if (!file_write_exactly(out.binary(), "TITLE", 5) || !out.commit()) return dll_error_message();
            return std::string("changed");
        };
        if (c.another_users) {
            ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
            ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0);
            ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
            if (!let_in(file, 65534, 6)) GTEST_SKIP() << "the file system here keeps no access lists";
        }
        const struct stat before = status(file);
        const std::string told = c.another_users ? answer_as_user(change) : change();
        EXPECT_EQ(told, "changed");
        const struct stat after = status(file);
        EXPECT_TRUE(read_bytes(file) == expected);
        EXPECT_LT(room_on_disk(file), kMostRoom);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_ino == before.st_ino, c.another_users);
        fs::remove(file);
    }
}

}  // namespace VELDRA_TEST_FILE
