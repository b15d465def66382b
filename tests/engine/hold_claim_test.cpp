// The claim beside a new file: made with its mark, removed by its holder,
// and told apart from anything else of its name, which is never followed,
// opened for its side effects or removed.
#include "file_safety/hold_claim.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "common/pending_error.h"
#include "ended_process.h"
#include "file_safety/file_hold.h"
#include "file_safety/output_file.h"
#include "flock_holder.h"
#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;
namespace fs = std::filesystem;

namespace {

class Claims : public TempDirTest {
protected:
    // Short, so that the whole of a message fits the pending error.
    std::string folder_name() const override { return "claims"; }
};

}  // namespace

// The claim is named after its file, beside it; a relative name is made
// whole.
TEST_F(Claims, AClaimIsNamedAfterItsFileBesideIt) {
    EXPECT_EQ(claim_name("/a/b/new.img"), "/a/b/.new.img.veldra-hold");
    EXPECT_EQ(claim_name("new.img"), fs::current_path().string() + "/.new.img.veldra-hold");
    // A long name is cut so that the claim's stays a valid file name.
    const std::string longest(255, 'x');
    const std::string claim = claim_name("/a/" + longest);
    EXPECT_EQ(claim.size() - 3, 255u);
    EXPECT_TRUE(claim.ends_with(".veldra-hold"));
}

// While a new file is held its claim carries the mark and nothing else; no
// temporary file of its making is left; the claim goes with the hold.
TEST_F(Claims, AClaimCarriesItsMarkWhileItIsHeld) {
    {
        FileHold hold;
        ASSERT_EQ(hold.take(path("new.img")), HoldOutcome::kHeld);
        ASSERT_TRUE(hold.holds());
        EXPECT_EQ(read_bytes(path(".new.img.veldra-hold")), kClaimMark);
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{".new.img.veldra-hold"});
    }
    EXPECT_TRUE(fs::is_empty(dir_));
}

// Whatever else lies where a claim goes stops the hold and every output of
// that name, with a message that names it and says how to go on; it is
// left as it was, and once it is moved away the output is made.
TEST_F(Claims, WhatIsNoClaimIsRefusedNamingItAndKept) {
    const std::string claim = path(".new.img.veldra-hold");
    const struct Case {
        const char *what;
        std::function<void(const std::string &)> make;
        const char *said;
    } cases[] = {
        {"a link to a file",
         [&](const std::string &p) {
             write_bytes(path("elsewhere"), "theirs"), fs::create_symlink(path("elsewhere"), p);
         },
         "a symbolic link"},
        {"a link that leads nowhere",
         [](const std::string &p) { fs::create_symlink("nowhere", p); },
         "a symbolic link"},
        {"a named pipe", [](const std::string &p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a named pipe"},
        {"a folder", [](const std::string &p) { fs::create_directory(p); }, "a folder"},
        {"a user's own file", [&](const std::string &p) { write_bytes(p, "my notes\n"); }, "a file of other content"},
        {"an empty file", [&](const std::string &p) { write_bytes(p, ""); }, "a file of other content"},
        {"a file that begins with the mark",
         [&](const std::string &p) { write_bytes(p, std::string(kClaimMark) + "more"); },
         "a file of other content"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.make(claim);
        const std::string reason = "\".new.img.veldra-hold\" beside it is " + std::string(c.said) +
                                   ", not this program's claim: remove or rename it";
        const fs::file_status before = fs::symlink_status(claim);
        {
            FileHold hold;
            EXPECT_EQ(hold.take(path("new.img")), HoldOutcome::kFailed);
            EXPECT_FALSE(hold.holds());
            EXPECT_EQ(hold.error(), EEXIST);
            EXPECT_EQ(hold.reason(), reason);
        }
        {
            OutputFile out;
            EXPECT_FALSE(out.create(path("new.img")));
            EXPECT_EQ(dll_error_message(),
                      "Unable to lock file \"" + path("new.img") + "\" against other commands: " + reason + ".");
            clear_dll_error();
        }
        EXPECT_EQ(fs::symlink_status(claim).type(), before.type());
        EXPECT_FALSE(fs::exists(path("new.img")));
        if (std::string(c.what) == "a user's own file") {
            EXPECT_EQ(read_bytes(claim), "my notes\n");
        }
        fs::remove_all(claim);
        OutputFile out;
        ASSERT_TRUE(out.create(path("new.img"))) << dll_error_message();
        EXPECT_TRUE(out.commit());
        EXPECT_TRUE(fs::exists(path("new.img")));
        fs::remove(path("new.img"));
        fs::remove(path("elsewhere"));
    }
}

// A claim of an ended process (the mark, no lock) is removed by the next
// write of an output that is there now; a user's file of the claim's name
// beside it is left alone, and so is a claim that another process holds.
TEST_F(Claims, OnlyAClaimNoOneHoldsIsRemovedBesideAFile) {
    const std::string claim = path(".out.img.veldra-hold");
    const struct {
        const char *what;
        std::string content;
        bool locked;
        bool removed;
    } cases[] = {
        {"a claim left", std::string(kClaimMark), false, true},
        {"a claim held", std::string(kClaimMark), true, false},
        {"a user's own file", "my notes\n", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(path("out.img"), "old");
        write_bytes(claim, c.content);
        std::optional<FlockHolder> other;
        if (c.locked) {
            other.emplace(claim);
            ASSERT_TRUE(other->held());
        }
        remove_stale_claim(path("out.img"));
        EXPECT_EQ(!fs::exists(claim), c.removed);
        if (!c.removed) {
            EXPECT_EQ(read_bytes(claim), c.content);
        }
        other.reset();
        fs::remove(claim);
    }
}

// A command killed while it made a claim may leave the claim's own
// temporary file beside it. The next hold of the name removes it, whether
// the file is still to be made or there now, as output temporaries go:
// only a regular file of the user's, of that name's form, whose process
// no longer runs. Anything else that looks alike stays.
TEST_F(Claims, AClaimsTemporaryLeftByAKillGoesWithTheNextHold) {
    const std::string ended = std::to_string(ended_process());
    const std::string prefix = "..new.img.veldra-hold.veldra-tmp.";
    const std::string left = prefix + ended + ".Ab3dE9";
    std::vector<std::string> kept = {
        prefix + std::to_string(::getppid()) + ".Ab3dE9",  // a running process's
        prefix + ended + ".folder",                        // a folder
        prefix + ended + ".link00",                        // a link
    };
    const bool root = ::geteuid() == 0;
    if (root) kept.push_back(prefix + ended + ".nobody");  // another user's
    for (const bool file_there : {false, true}) {
        SCOPED_TRACE(file_there ? "the file is there" : "the file is to be made");
        for (const auto &e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        if (file_there) write_bytes(path("new.img"), "old");
        write_bytes(path(".new.img.veldra-hold"), std::string(kClaimMark));
        write_bytes(path(left), std::string(kClaimMark));
        write_bytes(path(kept[0]), std::string(kClaimMark));
        fs::create_directory(path(kept[1]));
        fs::create_symlink("new.img", path(kept[2]));
        if (root) {
            write_bytes(path(kept[3]), std::string(kClaimMark));
            ASSERT_EQ(::chown(path(kept[3]).c_str(), 65534, 65534), 0);
        }
        {
            FileHold hold;
            ASSERT_EQ(hold.take(path("new.img")), HoldOutcome::kHeld);
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(path(left))));
        for (const std::string &name : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(path(name)))) << name;
        EXPECT_FALSE(fs::exists(path(".new.img.veldra-hold")));
    }
}

}  // namespace VELDRA_TEST_FILE
