// What another user may plant beside a user's files in a folder both may
// write, run as users run mvp5dos: a journal beside a shapefile that names
// files elsewhere, and a link in a sticky folder (as /tmp) that leads to a
// file of the user's. Neither makes the user's command delete or replace
// a file of the user's.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console_fixture.h"

namespace VELDRA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

constexpr uid_t kUser = 65534;     // nobody: the user who runs the commands
constexpr uid_t kPlanter = 65533;  // another user, with no name

void as_the_user() {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) ::_exit(126);
}

class PlantedFiles : public ConsoleTest {
protected:
    std::string folder_name() const override { return "Planted"; }
    void SetUp() override {
        ConsoleTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "only root may run the commands as one user and plant as another";
        // A folder others may write, as a group folder is; one that is
        // sticky too, as /tmp is; the user's home.
        for (const auto &[name, mode] : {std::pair{"shared", 0777}, std::pair{"sticky", 01777}}) {
            fs::create_directories(dir_ / name);
            ASSERT_EQ(::chmod(path(name).c_str(), mode), 0);
        }
        fs::create_directories(dir_ / "home");
        ASSERT_EQ(::chown(path("home").c_str(), kUser, kUser), 0);
        write("home/thesis.txt", "chapter 1");
        ASSERT_EQ(::chown(path("home/thesis.txt").c_str(), kUser, kUser), 0);
    }
    // A file of the planter's.
    void plant(const std::string &name, const std::string &bytes) {
        write(name, bytes);
        ASSERT_EQ(::chown(path(name).c_str(), kPlanter, kPlanter), 0);
    }
};

}  // namespace

// The user exports x.shp in the folder, and another user plants its
// journal naming the user's thesis as a new member, or a report of the
// user's in the folder as an old one (with the planter's file aside): the
// user's import of x.shp reads the set, and deletes or replaces nothing.
TEST_F(PlantedFiles, APlantedJournalDeletesNothing) {
    const std::string thesis = path("home/thesis.txt");
    for (const std::string folder : {"shared", "sticky"}) {
        SCOPED_TRACE(folder);
        write(folder + "/poly.bna", "\"a\",\"b\",4\r\n0,0\r\n1,0\r\n1,1\r\n0,0\r\n");
        ASSERT_EQ(run_in(folder, {"P E H,", "poly.bna, x"}, as_the_user).exit_code, 0);
        write(folder + "/report.txt", "my report");
        ASSERT_EQ(::chown(path(folder + "/report.txt").c_str(), kUser, kUser), 0);
        const std::string report = path(folder + "/report.txt");
        for (const std::string &journal : {std::string("veldra file set\nn") + thesis + '\0' + "end\n",
                                           std::string("veldra file set\no") + report + '\0' + "end\n"}) {
            plant(folder + "/.report.txt.veldra-old", "planted");
            plant(folder + "/.x.shp.veldra-set", journal);
            const ProgramResult r = run_in(folder, {"P M H,", "x.shp, back.bna, NAME, NAME"}, as_the_user);
            EXPECT_EQ(r.exit_code, 0) << r.out;
            EXPECT_EQ(read("home/thesis.txt"), "chapter 1");
            EXPECT_EQ(read(folder + "/report.txt"), "my report");
            EXPECT_EQ(read(folder + "/.x.shp.veldra-set"), journal);
        }
    }
}

// Another user's link in a sticky folder, to a file of the user's or to a
// name in the user's home not there yet: the user's new image through it
// is refused saying so, and replaces or makes nothing; so is root's, whom
// the rule holds too.
TEST_F(PlantedFiles, APlantedLinkInAStickyFolderReplacesNothing) {
    const struct {
        const char *what;
        const char *target;
        ChildSetup runner;
    } cases[] = {
        {"to the user's file", "../home/thesis.txt", as_the_user},
        {"to a name not there yet", "../home/autostart.desktop", as_the_user},
        {"to a file, run by root", "../home/thesis.txt", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_symlink(c.target, path("sticky/out.img"));
        ASSERT_EQ(::lchown(path("sticky/out.img").c_str(), kPlanter, kPlanter), 0);
        const ProgramResult r = run_in("sticky", {"P I N,", "out.img, 3, 3, 1"}, c.runner);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find("is a symbolic link of another user (user 65533) in a sticky folder that others may "
                             "write: not followed"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(read("home/thesis.txt"), "chapter 1");
        EXPECT_FALSE(fs::exists(path("home/autostart.desktop")));
        EXPECT_TRUE(fs::is_symlink(path("sticky/out.img")));
        fs::remove(path("sticky/out.img"));
    }
}

}  // namespace VELDRA_TEST_FILE
