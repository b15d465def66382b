// Where a write through a symbolic link lands, and that an output written
// through one makes or replaces the link's target while the link stays.
#include "common/link_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "common/file_hold.h"
#include "common/hold_claim.h"
#include "common/output_file.h"
#include "common/pending_error.h"
#include "orb_fixture.h"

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
    EXPECT_EQ(landing.path, "../results/n.img");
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
