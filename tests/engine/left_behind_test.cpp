// The line about files beside a file that are named like another user's
// leftovers says what was seen, the count, whose they are and what they
// are named as, never that someone's command left them: a file planted by
// another user and a hard link of a third user's file under a copy's name
// are told as what they are. The count and the owner come before the
// file's name, which is shortened in its middle so that the line holds
// within 80 characters whatever the name.
#include "file_safety/left_behind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/text_encoding.h"
#include "ended_process.h"
#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kThird = 4321;

class LeftBehind : public TempDirTest {
protected:
    // A file of `owner` named `name` beside the file.
    void plant(const std::string &name, uid_t owner) {
        write_bytes(path(name), "planted");
        ASSERT_EQ(::chown(path(name).c_str(), owner, owner), 0);
    }
    // The line for the file `leaf` of the test's folder.
    std::string line_for(const std::string &leaf) const {
        const int folder = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::string line = left_behind_at(folder, leaf);
        ::close(folder);
        return line;
    }
};

}  // namespace

TEST_F(LeftBehind, TheLineSaysWhatWasSeenAndWhose) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a file of another user";
    const std::string ended = std::to_string(ended_process());
    const struct {
        const char *label;
        std::function<void()> plants;
        std::string told;
    } cases[] = {
        {"a file of another user named as a copy",
         [&] { plant("h.img.veldra-before.Ab12Cd", kNobody); },
         "1 file of nobody's named as a copy of old content lies beside h.img"},
        {"a hard link of a third user's file named as a copy",
         [&] {
             plant("t.txt", kNobody);
             fs::create_hard_link(path("t.txt"), path("h.img.veldra-before.Tt1111"));
         },
         "1 file of nobody's named as a copy of old content lies beside h.img"},
        {"files of two users named as copies",
         [&] {
             plant("h.img.veldra-before.Ab12Cd", kNobody);
             plant("h.img.veldra-before.Ef34Gh", kThird);
         },
         "2 files of 2 users named as copies of old content lie beside h.img"},
        {"a copy and a temporary of an ended process",
         [&] {
             plant("h.img.veldra-before.Ab12Cd", kNobody);
             plant(".h.img.veldra-tmp." + ended + ".Xy12Zw", kNobody);
         },
         "2 files of nobody's, 1 named as a copy of old content, lie beside h.img"},
        {"a temporary of an ended process",
         [&] { plant(".h.img.veldra-tmp." + ended + ".Xy12Zw", kNobody); },
         "1 hidden file of nobody's named as a temporary lies beside h.img"},
        {"the user's own file named as a copy", [&] { plant("h.img.veldra-before.Ab12Cd", 0); }, ""},
        {"a folder, a pipe and a link named as copies",
         [&] {
             fs::create_directory(path("h.img.veldra-before.Dd0001"));
             ASSERT_EQ(::mkfifo(path("h.img.veldra-before.Ff0001").c_str(), 0644), 0);
             fs::create_symlink("/etc/passwd", path("h.img.veldra-before.Ll0001"));
             for (const char *name :
                  {"h.img.veldra-before.Dd0001", "h.img.veldra-before.Ff0001", "h.img.veldra-before.Ll0001"})
                 ASSERT_EQ(::lchown(path(name).c_str(), kNobody, kNobody), 0);
         },
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        write_bytes(path("h.img"), "hers");
        c.plants();
        EXPECT_EQ(line_for("h.img"), c.told);
    }
}

// Whatever the length of the file's name (in UTF-8 too), the line keeps
// within 80 characters, what matters first, and the name shortened in its
// middle, never inside a character.
TEST_F(LeftBehind, ALongNameIsShortenedInItsMiddle) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a file of another user";
    const std::string head = "1 file of nobody's named as a copy of old content lies beside ";
    const struct {
        const char *label;
        std::string name;
    } cases[] = {
        {"69 characters", "ndvi_dekad_composite_east_africa_2019_06_second_half_corrected_v2.img"},
        {"200 characters", std::string(196, 'n') + ".img"},
        {"UTF-8 letters",
         "pr\xC3\xA9"
         "cipitations_" +
             std::string(30, 'x') + "_\xC3\xA9t\xC3\xA9_r\xC3\xA9gion.img"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        write_bytes(path(c.name), "hers");
        plant(c.name + ".veldra-before.Ab12Cd", kNobody);
        const std::string line = line_for(c.name);
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_EQ(line.substr(0, head.size()), head) << line;
        EXPECT_NE(line.find("..."), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - 4), ".img") << line;
        EXPECT_TRUE(is_utf8(line)) << line;
    }
}

// Whatever the owner's name and the file's, the line keeps within 80
// characters: the file's name is shortened first, down to 12 characters,
// then the owner's, down to 8, and the owner's name is left out last. A
// control character of either name is shown as its escape, never raw.
TEST(LeftBehindLine, HoldsWithin80CharactersForAnyOwnersName) {
    const std::string long_file = "ndvi_dekad_composite_east_africa_2019_06_second_half_corrected_v2.img";
    const std::string hostile = "x\x1B]0;owned\x07\r\nError = X\x7F.img";
    enum class Owner { kWhole, kShortened, kLeftOut, kCounted };
    const struct {
        const char *label;
        SeenBeside seen;
        std::string leaf;
        Owner owner;
        std::string shown;  // how the line shows the owner, whole or the start of it
    } cases[] = {
        {"a short owner", {.copies = 1, .owners = {"mallory"}}, "h.img", Owner::kWhole, "mallory"},
        {"an owner of 15 characters",
         {.copies = 1, .owners = {"systemd-network"}},
         "h.img",
         Owner::kWhole,
         "systemd-network"},
        {"an owner of 15 characters, a long file name",
         {.copies = 1, .owners = {"systemd-network"}},
         long_file,
         Owner::kShortened,
         "sys"},
        {"an owner of 32 characters, a long file name",
         {.copies = 1, .temporaries = 2, .owners = {std::string(32, 'o')}},
         long_file,
         Owner::kShortened,
         "ooo"},
        {"an owner of 64 characters, many files",
         {.copies = 12345, .owners = {std::string(64, 'o')}},
         long_file,
         Owner::kShortened,
         "ooo"},
        {"an owner of 200 characters, files of both kinds",
         {.copies = 12, .temporaries = 34, .owners = {std::string(200, 'o')}},
         long_file,
         Owner::kLeftOut,
         ""},
        {"an owner with control characters",
         {.temporaries = 2, .owners = {"m\x1B[2J\r\nal"}},
         "h.img",
         Owner::kWhole,
         "m\\x1B[2J\\r\\nal"},
        {"a file name with control characters",
         {.copies = 1, .owners = {"mallory"}},
         hostile,
         Owner::kWhole,
         "mallory"},
        {"two owners",
         {.copies = 1, .temporaries = 1, .owners = {"mallory", std::string(40, 't')}},
         long_file,
         Owner::kCounted,
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string line = left_behind_line(c.seen, c.leaf);
        EXPECT_LE(line.size(), 80u) << line;
        for (const char ch : line) EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F) << line;
        switch (c.owner) {
            case Owner::kWhole:
                EXPECT_NE(line.find(" of " + c.shown + "'s"), std::string::npos) << line;
                break;
            case Owner::kShortened:
                EXPECT_NE(line.find(" of " + c.shown), std::string::npos) << line;
                EXPECT_NE(line.find("...", line.find(" of ")), line.find("...", line.rfind(" beside "))) << line;
                break;
            case Owner::kLeftOut:
                EXPECT_EQ(line.find(c.seen.owners.front().substr(0, 8)), std::string::npos) << line;
                break;
            case Owner::kCounted:
                EXPECT_NE(line.find(" of 2 users"), std::string::npos) << line;
                break;
        }
        EXPECT_EQ(line.substr(line.size() - 4), ".img") << line;
    }
    EXPECT_EQ(left_behind_line({}, "h.img"), "");
}

}  // namespace VELDRA_TEST_FILE
