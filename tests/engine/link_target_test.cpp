// Where a write through a symbolic link lands, and that an output written
// through one makes or replaces the link's target while the link stays.
#include "file_safety/link_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>

#include "common/pending_error.h"
#include "file_safety/file_hold.h"
#include "file_safety/hold_claim.h"
#include "file_safety/output_file.h"
#include "file_safety/resolved_name.h"
#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;
namespace fs = std::filesystem;

namespace {

class LinkTargets : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directories(dir_ / "run");
        fs::create_directories(dir_ / "results");
    }
    // Every name under the test's folder, as "folder/name".
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto &e : fs::recursive_directory_iterator(dir_))
            if (!fs::is_directory(e.symlink_status())) names.push_back(e.path().lexically_relative(dir_).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The links of each case are made in the folder "run"; a relative target
// is read against the folder of the link that holds it, never against the
// working folder.
struct LinkCase {
    const char *what;
    std::vector<std::pair<const char *, const char *>> links;  // name in run/, its target
    const char *name;                                          // in run/
    const char *lands;                                         // under the test's folder
};

const LinkCase kLinkCases[] = {
    {"no link", {}, "t.img", "run/t.img"},
    {"a relative link whose target is missing", {{"link.img", "../results/n.img"}}, "link.img", "results/n.img"},
    {"a link to a missing file in its own folder", {{"link.img", "n.img"}}, "link.img", "run/n.img"},
    {"a chain of links", {{"a.img", "b.img"}, {"b.img", "../results/c.img"}}, "a.img", "results/c.img"},
    {"a chain through a link in another folder",
     {{"a.img", "../results/b.img"}, {"../results/b.img", "../run/c.img"}},
     "a.img",
     "run/c.img"},
};

}  // namespace

TEST_F(LinkTargets, AWriteLandsAtTheEndOfTheChain) {
    for (const LinkCase &c : kLinkCases) {
        SCOPED_TRACE(c.what);
        for (const auto &[name, target] : c.links) fs::create_symlink(target, dir_ / "run" / name);
        const LinkTarget landing = link_target((dir_ / "run" / c.name).string());
        EXPECT_EQ(landing.error, 0);
        EXPECT_EQ(fs::weakly_canonical(landing.path), fs::weakly_canonical(dir_ / c.lands));
        for (const auto &[name, target] : c.links) fs::remove(dir_ / "run" / name);
    }
    // A relative name is read against the working folder, the links in it
    // against their own folder.
    fs::create_symlink("../results/n.img", dir_ / "run" / "link.img");
    const fs::path was = fs::current_path();
    fs::current_path(dir_ / "run");
    const LinkTarget landing = link_target("link.img");
    fs::current_path(was);
    EXPECT_EQ(fs::weakly_canonical(landing.path), fs::weakly_canonical(dir_ / "results" / "n.img"));
}

TEST_F(LinkTargets, ALoopOfLinksIsTold) {
    fs::create_symlink("b.img", dir_ / "run" / "a.img");
    fs::create_symlink("a.img", dir_ / "run" / "b.img");
    const LinkTarget landing = link_target(path("run/a.img"));
    EXPECT_EQ(landing.error, ELOOP);
    EXPECT_EQ(landing.path, path("run/a.img"));
}

// An output named through a link makes (or replaces) the file at the end
// of the chain; every link stays a link, and nothing else is left: the
// claim and the temporary file went beside the target.
TEST_F(LinkTargets, AnOutputThroughALinkMakesItsTarget) {
    for (const bool there : {false, true}) {
        for (const LinkCase &c : kLinkCases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(there ? "target there" : "target missing");
            for (const auto &[name, target] : c.links) fs::create_symlink(target, dir_ / "run" / name);
            if (there) write_bytes(path(c.lands), "old");
            {
                OutputFile out;
                ASSERT_TRUE(out.create((dir_ / "run" / c.name).string())) << dll_error_message();
                // Held meanwhile: through its claim beside the target when
                // it is new.
                if (!there) {
                    EXPECT_TRUE(fs::exists(claim_name(path(c.lands))));
                }
                ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
                ASSERT_TRUE(out.commit());
            }
            EXPECT_EQ(read_bytes(path(c.lands)), "new");
            std::vector<std::string> expected{c.lands};
            for (const auto &[name, target] : c.links) {
                EXPECT_TRUE(fs::is_symlink(dir_ / "run" / name)) << name;
                expected.push_back((fs::path("run") / name).lexically_normal().string());
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(entries(), expected);
            for (const auto &[name, target] : c.links) fs::remove(dir_ / "run" / name);
            fs::remove(path(c.lands));
        }
    }
}

// A loop of links is refused with the system's reason; the links stay.
TEST_F(LinkTargets, AnOutputThroughALoopIsRefused) {
    fs::create_symlink("b.img", dir_ / "run" / "a.img");
    fs::create_symlink("a.img", dir_ / "run" / "b.img");
    OutputFile out;
    EXPECT_FALSE(out.create(path("run/a.img")));
    EXPECT_EQ(dll_error_message(),
              "Unable to open file \"" + path("run/a.img") + "\": Too many levels of symbolic links.");
    EXPECT_TRUE(fs::is_symlink(dir_ / "run" / "a.img"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"run/a.img", "run/b.img"}));
}

namespace {

constexpr uid_t kOther = 65534;  // nobody: another user than the test's

// Links in folders of each kind, owned by the user or by another: which
// are followed, as the system's protection of links follows them for this
// user whatever it is set to here.
class ProtectedLinks : public LinkTargets {
protected:
    void SetUp() override {
        LinkTargets::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
        write_bytes(path("results/thesis.txt"), "chapter 1");
        fs::create_directories(dir_ / "box");
    }
    // A link at `name` (under the test's folder) to `target`, owned by `owner`.
    void link(const std::string &name, const std::string &target, uid_t owner) {
        fs::create_symlink(target, path(name));
        ASSERT_EQ(::lchown(path(name).c_str(), owner, owner), 0);
    }
    // The folder "box" with this mode and owner.
    void box(mode_t mode, uid_t owner) {
        ASSERT_EQ(::chown(path("box").c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(path("box").c_str(), mode), 0);
    }
};

// Why the link is not followed, as link_target says it of the name itself.
constexpr const char *kNotFollowed =
    "it is a symbolic link of another user (nobody) in a sticky folder that others may write: not followed";

struct FollowCase {
    const char *what;
    mode_t mode;  // of the folder "box"
    uid_t box_owner;
    uid_t link_owner;
    bool followed;
};

}  // namespace

// In a sticky folder that others may write, only a link of the user's or of
// the folder's owner is followed; elsewhere any link is. Root is held to it.
TEST_F(ProtectedLinks, AnotherUsersLinkInAStickyFolderOthersMayWriteIsNotFollowed) {
    const FollowCase cases[] = {
        {"another user's link in a sticky folder others may write", 01777, 0, kOther, false},
        {"the user's own link there", 01777, 0, 0, true},
        {"the folder owner's link there", 01777, kOther, kOther, true},
        {"another user's link in a folder others may write, not sticky", 0777, 0, kOther, true},
        {"another user's link in a sticky folder only its group may write", 01775, 0, kOther, true},
    };
    for (const FollowCase &c : cases) {
        SCOPED_TRACE(c.what);
        box(c.mode, c.box_owner);
        link("box/out.img", "../results/thesis.txt", c.link_owner);
        const LinkTarget landing = link_target(path("box/out.img"));
        if (c.followed) {
            EXPECT_EQ(landing.error, 0);
            EXPECT_EQ(fs::weakly_canonical(landing.path), fs::weakly_canonical(path("results/thesis.txt")));
        } else {
            EXPECT_EQ(landing.error, EACCES);
            EXPECT_EQ(landing.path, path("box/out.img"));
            EXPECT_EQ(landing.reason(), kNotFollowed);
        }
        fs::remove(path("box/out.img"));
    }
}

// Every link on the way counts: one in the chain at the end, one in a
// folder of the name, one in a folder of a link's target.
TEST_F(ProtectedLinks, EveryLinkOnTheWayIsHeldToTheRule) {
    box(01777, 0);
    const fs::path was = fs::current_path();
    const struct {
        const char *what;
        std::vector<std::tuple<const char *, const char *, uid_t>> links;  // name, target, owner
        const char *name;
        const char *refused;
    } cases[] = {
        {"the second link of a chain",
         {{"run/a.img", "../box/b.img", 0}, {"box/b.img", "../results/thesis.txt", kOther}},
         "run/a.img",
         "box/b.img"},
        {"a folder of the name", {{"box/sub", "../results", kOther}}, "box/sub/thesis.txt", "box/sub"},
        {"a folder of a link's target",
         {{"run/a.img", "../box/sub/thesis.txt", 0}, {"box/sub", "../results", kOther}},
         "run/a.img",
         "box/sub"},
        {"a relative name through the working folder", {{"box/sub", "../results", kOther}}, "sub/x.img", "box/sub"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &[name, target, owner] : c.links) link(name, target, owner);
        const bool relative = std::string(c.name).starts_with("sub/");
        if (relative) fs::current_path(dir_ / "box");
        const LinkTarget landing = link_target(relative ? std::string(c.name) : path(c.name));
        fs::current_path(was);
        EXPECT_EQ(landing.error, EACCES);
        EXPECT_EQ(landing.refused_link, path(c.refused));
        EXPECT_EQ(landing.reason(),
                  std::string(1, '"').append(path(c.refused)).append("\" ") + std::string(kNotFollowed).substr(3));
        for (const auto &[name, target, owner] : c.links) fs::remove(path(name));
    }
}

// A link planted by another user in a sticky folder replaces nothing: an
// output through it to a file of the user's, or to a name not there yet,
// is refused saying so; the file stays, nothing is made, no claim is left
// anywhere, and the link stays.
TEST_F(ProtectedLinks, AnOutputThroughAPlantedLinkReplacesNothing) {
    box(01777, 0);
    link("box/out.img", "../results/thesis.txt", kOther);
    link("box/new.img", "../results/autostart.desktop", kOther);
    for (const char *name : {"box/out.img", "box/new.img"}) {
        SCOPED_TRACE(name);
        OutputFile out;
        EXPECT_FALSE(out.create(path(name)));
        EXPECT_EQ(dll_error_message(), "Unable to open file \"" + path(name) + "\": " + kNotFollowed + ".");
        FileHold hold;
        EXPECT_EQ(hold.take(path(name)), HoldOutcome::kHeld);
        EXPECT_FALSE(hold.holds());
    }
    EXPECT_EQ(read_bytes(path("results/thesis.txt")), "chapter 1");
    EXPECT_EQ(entries(), (std::vector<std::string>{"box/new.img", "box/out.img", "results/thesis.txt"}));
    EXPECT_TRUE(fs::is_symlink(path("box/out.img")));
}

// Names that another user chose (a folder's, a link's target) reach the
// user's terminal or a request's answer through a refusal: each is shown
// as one token on one line, its control characters as escapes, never raw.
TEST_F(ProtectedLinks, NamesInARefusalAreShownWithTheirControlCharactersEscaped) {
    const std::string hostile = "h\x1B]0;owned\x07\x1B[2J\r\nError = X\x7F";
    const std::string shown = "h\\x1B]0;owned\\x07\\x1B[2J\\r\\nError = X\\x7F";
    // Another user's link in a sticky folder of that name.
    fs::create_directories(dir_ / hostile);
    ASSERT_EQ(::chmod(path(hostile).c_str(), 01777), 0);
    link(hostile + "/sub", "../results", kOther);
    // Another user's link to a folder of that name that is not there.
    const std::string missing = "/nonexistent-" + std::to_string(::getpid()) + "/" + hostile;
    link("box/e", missing, kOther);
    const struct {
        const char *label;
        std::string name;
        std::string told;
    } cases[] = {
        {"a link refused in a folder of that name",
         path(hostile + "/sub/o.img"),
         "Unable to open file \"" + path(shown + "/sub/o.img") + "\": \"" + path(shown + "/sub") + "\" " +
             std::string(kNotFollowed).substr(3) + "."},
        {"a missing folder of that name through a link",
         path("box/e/o.img"),
         "Unable to open file \"" + path("box/e/o.img") +
             "\": the temporary file beside it cannot be made in the folder /nonexistent-" +
             std::to_string(::getpid()) + "/" + shown + ": No such file or directory."},
        {"the output's own name",
         path(hostile + ".img/"),
         "Unable to open file \"" + path(shown + ".img/") +
             "\": its name ends in a slash, as a folder's does, and there is no such folder."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        OutputFile out;
        EXPECT_FALSE(out.create(c.name));
        // The engine's messages fit 255 bytes: a long name is shortened in
        // its middle, and the reason stays whole.
        const std::string told = dll_error_message();
        if (c.told.size() <= 255) {
            EXPECT_EQ(told, c.told);
        } else {
            EXPECT_LE(told.size(), 255u);
            EXPECT_TRUE(told.starts_with("Unable to open file \"/")) << told;
            const std::string reason = c.told.substr(c.told.find("\": ") + 1);
            const std::string kept =
                reason.substr(reason.find(" is a symbolic") == std::string::npos ? reason.find("No such")
                                                                                 : reason.find(" is a symbolic"));
            EXPECT_TRUE(told.ends_with(kept)) << told;
            EXPECT_NE(told.find("..."), std::string::npos) << told;
        }
        for (const char ch : told) EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F) << told;
        clear_dll_error();
    }
}

namespace {

// The steps of a write between which the seam of resolved_name.h lets
// another user change what the output's name is: after the walk, before
// the temporary file is made, before the rename.
constexpr int kWriteSteps = 3;

}  // namespace

// A link put in the output's name after the name was walked (as another
// user toggling a link in a folder others may write puts it) is replaced
// by the rename, never followed; where it came while the old output's
// attributes were to be read, the output is refused instead. The file it
// leads to keeps its bytes, whichever step it came before and whether or
// not the output was there.
TEST_F(LinkTargets, ALinkSwappedInAfterTheWalkIsReplacedNotFollowed) {
    const std::string victim = path("results/victim.img"), out_name = path("run/out.img");
    for (int step = 1; step <= kWriteSteps; ++step) {
        for (const bool there : {false, true}) {
            SCOPED_TRACE("swapped in before step " + std::to_string(step) + (there ? ", output there" : ""));
            write_bytes(victim, "the victim's");
            fs::remove(out_name);
            if (there) write_bytes(out_name, "old");
            int calls = 0;
            {
                const WriteStepSeam seam([&] {
                    if (++calls != step) return;
                    fs::remove(out_name);
                    fs::create_symlink(victim, out_name);
                });
                OutputFile out;
                if (out.create(out_name)) {
                    ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
                    EXPECT_TRUE(out.commit()) << dll_error_message();
                    EXPECT_FALSE(fs::is_symlink(out_name));
                    EXPECT_EQ(read_bytes(out_name), "new");
                } else {
                    EXPECT_TRUE(there);
                    EXPECT_EQ(dll_error_message(),
                              "Unable to open file \"" + out_name + "\": it was replaced by another file meanwhile.");
                }
            }
            EXPECT_GE(calls, step);
            EXPECT_EQ(read_bytes(victim), "the victim's");
            EXPECT_EQ(entries(), (std::vector<std::string>{"results/victim.img", "run/out.img"}));
        }
    }
}

// A folder of the name swapped for a link after the walk changes nothing:
// the output lands in the folder the walk reached.
TEST_F(LinkTargets, AFolderSwappedForALinkAfterTheWalkIsNotFollowed) {
    fs::create_directories(dir_ / "run" / "sub");
    const std::string out_name = path("run/sub/out.img");
    bool swapped = false;
    {
        const WriteStepSeam seam([&] {
            if (std::exchange(swapped, true)) return;
            fs::rename(dir_ / "run" / "sub", dir_ / "run" / "moved");
            fs::create_symlink(dir_ / "results", dir_ / "run" / "sub");
        });
        OutputFile out;
        ASSERT_TRUE(out.create(out_name)) << dll_error_message();
        ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
        EXPECT_TRUE(out.commit()) << dll_error_message();
    }
    EXPECT_EQ(read_bytes(path("run/moved/out.img")), "new");
    EXPECT_FALSE(fs::exists(path("results/out.img")));
}

}  // namespace VELDRA_TEST_FILE
