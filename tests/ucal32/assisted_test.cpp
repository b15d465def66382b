// The assisted run's settings file, assist.ini: a name the program chooses
// in the temporary folder the user gives, written as any output, but never
// through another user's link where others may write.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/user_name.h"
#include "ucal32_fixture.h"

namespace VELDRA_TEST_FILE {

namespace {

// A user other than the one running the tests (root), as the owner of
// what "another user" makes.
constexpr uid_t kAnotherUser = 65533;

class AssistIniTest : public Ucal32Test {
protected:
    void SetUp() override {
        Ucal32Test::SetUp();
        background_ = write_background("bg.img", {.height = 9, .width = 13});
        data_ = write_text("st.dat", "20.2,9.6,10\n20.9,9.3,20\n");
        private_ = write_text("thesis.txt", "my thesis, chapter 1\n");
    }
    // The refusals name the folder, within their 255 characters.
    std::string folder_name() const override { return "assist"; }
    int assisted(const std::string &temp, const std::string &out) const {
        return CalAssisted(data_.c_str(), 0, background_.c_str(), out.c_str(), "-9999", temp.c_str());
    }
    // A folder of the mode; a link `name` in it to `target`, of `owner`.
    std::string folder(const std::string &name, mode_t mode) const {
        const std::string made = path(name);
        std::filesystem::create_directories(made);
        EXPECT_EQ(::chmod(made.c_str(), mode), 0);
        return made;
    }
    static void link(const std::string &target, const std::string &name, uid_t owner) {
        std::filesystem::create_symlink(target, name);
        EXPECT_EQ(::lchown(name.c_str(), owner, owner), 0);
    }
    std::string background_;
    std::string data_;
    std::string private_;
};

// In a folder that another user may write (a group folder without the
// sticky bit, a sticky one, one reached through his link), his link as
// assist.ini, or on the way to it, is refused, the words naming the link
// and its owner: his target is not written and no image is made. The
// user's own link is followed as for any output, and so is a link in a
// folder that no one else may write.
TEST_F(AssistIniTest, ALinkOfAnotherUserWhereOthersMayWriteIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    const std::string his = engine::user_name(kAnotherUser);
    const std::string refused =
        " is a symbolic link of another user (" + his + ") in a folder that others may write: not followed";
    const std::string mine = write_text("mine.ini", "");
    const struct {
        const char *name;
        // Makes the case's folders and links; answers the temporary folder.
        std::function<std::string()> make;
        std::string target;  // where the link leads
        std::string words;   // the refusal; empty: assist.ini written there
    } cases[] = {
        {"his link in a group folder",
         [&] {
             const std::string team = folder("team", 02775);
             link(private_, team + "/assist.ini", kAnotherUser);
             return team;
         },
         private_,
         "Unable to open file " + path("team") + "/assist.ini: it" + refused},
        {"his link in a sticky folder",
         [&] {
             const std::string shared = folder("shared", 01777);
             link(private_, shared + "/assist.ini", kAnotherUser);
             return shared;
         },
         private_,
         "Unable to open file " + path("shared") + "/assist.ini: it" + refused},
        {"his link in his own folder that others may write",
         [&] {
             const std::string his_folder = folder("his", 0777);
             EXPECT_EQ(::chown(his_folder.c_str(), kAnotherUser, kAnotherUser), 0);
             link(private_, his_folder + "/assist.ini", kAnotherUser);
             return his_folder;
         },
         private_,
         "Unable to open file " + path("his") + "/assist.ini: it" + refused},
        {"his link to a folder, given as the temporary folder",
         [&] {
             const std::string team = folder("team", 02775);
             folder("team/private", 0700);
             link(path("team/private"), team + "/scratch", kAnotherUser);
             return team + "/scratch";
         },
         path("team/private/assist.ini"),
         "Unable to open file " + path("team") + "/scratch/assist.ini: \"" + path("team") + "/scratch\"" + refused},
        {"the user's own link in a group folder",
         [&] {
             const std::string team = folder("team", 02775);
             link(mine, team + "/assist.ini", ::geteuid());
             return team;
         },
         mine,
         ""},
        {"another user's link in a folder only the user may write",
         [&] {
             const std::string own = folder("own", 0755);
             link(mine, own + "/assist.ini", kAnotherUser);
             return own;
         },
         mine,
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = path("rain.img");
        const std::string before = std::filesystem::exists(c.target) ? read_bytes(c.target) : "(none)";
        const std::string temp = c.make();
        if (c.words.empty()) {
            EXPECT_EQ(assisted(temp, out), 0) << refusal();
            EXPECT_NE(read_bytes(c.target).find("DataFile=" + data_ + "\r\n"), std::string::npos);
            EXPECT_TRUE(std::filesystem::is_symlink(temp + "/assist.ini"));
        } else {
            EXPECT_EQ(assisted(temp, out), UCAL32_CANNOT_CREATE_RATIO);
            EXPECT_EQ(refusal(), c.words);
            EXPECT_EQ(std::filesystem::exists(c.target) ? read_bytes(c.target) : "(none)", before);
            EXPECT_FALSE(exists(out));
        }
        for (const char *made : {"team", "shared", "his", "own", "rain.img"}) std::filesystem::remove_all(path(made));
        write_bytes(mine, "");
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
