// The claim beside a file: made with the rights of the file's writers and
// no one else's, removed by its holder, trusted only by what another user
// cannot forge, and told apart from anything else of its name, which is
// never followed, opened for its side effects or removed.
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
#include <vector>

#include "access_list.h"
#include "common/pending_error.h"
#include "common/user_name.h"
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

// Users and groups of the judgments below. The owners of a claim are users
// that the system knows (root, nobody), since a claim's owner is judged with
// the groups the system gives her; the others need not be known.
constexpr uid_t kNobody = 65534;
constexpr uid_t kAlice = 0;  // the file's owner: root stands for her
constexpr uid_t kTom = 4242;
constexpr uid_t kMallory = 4343;
constexpr gid_t kTeam = 5151;
constexpr gid_t kOwnGroup = 5252;
constexpr std::uint16_t kRw = kReadRight | kWriteRight;

struct Status {
    uid_t owner;
    gid_t group;
    mode_t mode;
};

struct stat status_of(Status s, mode_t type = S_IFREG, nlink_t links = 1) {
    struct stat st {};
    st.st_uid = s.owner;
    st.st_gid = s.group;
    st.st_mode = type | s.mode;
    st.st_nlink = links;
    return st;
}

// The writers of a file `file` (with `list` added to its mode's entries)
// in a folder `folder`, or of a name in that folder when `file` is none.
NameWriters writers_of(std::optional<Status> file, const AccessList &list, Status folder,
                       const AccessList &folder_list = {}) {
    NameWriters w;
    w.folder = status_of(folder, S_IFDIR);
    w.folder_list = mode_access_list(folder.mode);
    for (const AccessEntry &e : folder_list) w.folder_list.push_back(e);
    put_in_order(w.folder_list);
    if (file) {
        w.file_there = true;
        w.file = status_of(*file);
        w.file_list = mode_access_list(file->mode);
        for (const AccessEntry &e : list) w.file_list.push_back(e);
        put_in_order(w.file_list);
    }
    return w;
}

// The entries with a mask, in the system's order.
AccessList with_mask(AccessList list, std::uint16_t mask) {
    list.push_back({kMaskEntry, mask, kNoId});
    put_in_order(list);
    return list;
}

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

// A claim gives read and write to the file's writers, by the entries that
// let them write it, and nothing to anyone else; the claim it makes is one
// its own judgment trusts, and lets in every writer that the entries name.
TEST(ClaimRights, AreTheWritersOfTheFileAndNoOneElse) {
    const Status home{kAlice, kOwnGroup, 0755};
    const struct Case {
        const char *label;
        std::optional<Status> file;
        AccessList list;  // the file's named entries
        Status folder;
        AccessList folder_list;
        uid_t maker;
        gid_t group;
        AccessList rights;  // the claim's; a mode alone when it names no one
    } cases[] = {
        {"her own file, rw-r--r--",
         Status{kAlice, kOwnGroup, 0644},
         {},
         home,
         {},
         kAlice,
         kOwnGroup,
         mode_access_list(0600)},
        {"her file that her group writes, rw-rw-r--",
         Status{kAlice, kTeam, 0664},
         {},
         home,
         {},
         kAlice,
         kTeam,
         mode_access_list(0660)},
        {"a file every user writes",
         Status{kAlice, kOwnGroup, 0666},
         {},
         home,
         {},
         kAlice,
         kOwnGroup,
         mode_access_list(0666)},
        {"her file that tom's group writes, his claim",
         Status{kAlice, kTeam, 0664},
         {},
         home,
         {},
         kTom,
         kOwnGroup,
         with_mask({{kOwnerEntry, kRw, kNoId},
                    {kUserEntry, kRw, kAlice},
                    {kGroupOwnerEntry, 0, kNoId},
                    {kGroupEntry, kRw, kTeam},
                    {kOtherEntry, 0, kNoId}},
                   kRw)},
        {"her file that an entry lets tom write, her claim",
         Status{kAlice, kOwnGroup, 0644},
         with_mask({{kUserEntry, 6, kTom}}, 6),
         home,
         {},
         kAlice,
         kOwnGroup,
         with_mask({{kOwnerEntry, kRw, kNoId},
                    {kUserEntry, kRw, kTom},
                    {kGroupOwnerEntry, 0, kNoId},
                    {kOtherEntry, 0, kNoId}},
                   kRw)},
        {"her file that an entry lets tom write, his claim",
         Status{kAlice, kOwnGroup, 0644},
         with_mask({{kUserEntry, 6, kTom}}, 6),
         home,
         {},
         kTom,
         kTeam,
         with_mask({{kOwnerEntry, kRw, kNoId},
                    {kUserEntry, kRw, kAlice},
                    {kGroupOwnerEntry, 0, kNoId},
                    {kGroupEntry, 0, kOwnGroup},
                    {kOtherEntry, 0, kNoId}},
                   kRw)},
        {"an entry that lets mallory read: named, and let in to nothing",
         Status{kAlice, kOwnGroup, 0600},
         with_mask({{kUserEntry, 4, kMallory}}, 4),
         home,
         {},
         kAlice,
         kOwnGroup,
         with_mask({{kOwnerEntry, kRw, kNoId},
                    {kUserEntry, 0, kMallory},
                    {kGroupOwnerEntry, 0, kNoId},
                    {kOtherEntry, 0, kNoId}},
                   0)},
        {"an entry for tom that the mask keeps from writing",
         Status{kAlice, kOwnGroup, 0600},
         with_mask({{kUserEntry, 6, kTom}}, 4),
         home,
         {},
         kAlice,
         kOwnGroup,
         with_mask(
             {{kOwnerEntry, kRw, kNoId}, {kUserEntry, 0, kTom}, {kGroupOwnerEntry, 0, kNoId}, {kOtherEntry, 0, kNoId}},
             0)},
        {"a new file in her folder", std::nullopt, {}, home, {}, kAlice, kOwnGroup, mode_access_list(0600)},
        {"a new file in a folder her group writes",
         std::nullopt,
         {},
         Status{kAlice, kTeam, 02775},
         {},
         kAlice,
         kTeam,
         mode_access_list(0660)},
        {"a new file in a folder that lets tom make files",
         std::nullopt,
         {},
         home,
         with_mask({{kUserEntry, 7, kTom}}, 7),
         kAlice,
         kOwnGroup,
         with_mask({{kOwnerEntry, kRw, kNoId},
                    {kUserEntry, kRw, kTom},
                    {kGroupOwnerEntry, 0, kNoId},
                    {kOtherEntry, 0, kNoId}},
                   kRw)},
        {"a new file in a shared sticky folder, tom's claim: his alone",
         std::nullopt,
         {},
         Status{0, 0, 01777},
         {},
         kTom,
         kOwnGroup,
         mode_access_list(0600)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const NameWriters writers = writers_of(c.file, c.list, c.folder, c.folder_list);
        const AccessList rights = claim_rights(writers, c.maker, c.group);
        EXPECT_EQ(rights, c.rights);
        // No one whom the claim lets in may not write the file (or make
        // it), whatever groups she is in.
        for (const uid_t user : {kAlice, kTom, kMallory, kNobody})
            for (const std::vector<gid_t> &groups : {std::vector<gid_t>{}, {kTeam}, {kOwnGroup}, {0}}) {
                if (user == c.maker) continue;
                const Credentials who{.user = user, .group = 7777, .groups = groups};
                const bool opens = list_grants(who, c.maker, c.group, rights, kReadRight) ||
                                   list_grants(who, c.maker, c.group, rights, kWriteRight);
                EXPECT_FALSE(opens && !writers.may(who)) << user;
            }
    }
}

// A claim found beside the file is trusted only as a regular file of one
// link, owned by root or by a writer of the file, that lets no one else in;
// anything else is in the way, and what it is is said.
TEST(ClaimJudgment, TrustsWhatNoOtherUserCanForge) {
    // Nobody's image, which an entry lets tom write and mallory read, in a
    // folder that only nobody may write.
    const NameWriters writers = writers_of(Status{kNobody, kNobody, 0644},
                                           with_mask({{kUserEntry, 6, kTom}, {kUserEntry, 4, kMallory}}, 6),
                                           Status{kNobody, kNobody, 0755});
    const struct Case {
        const char *label;
        struct stat claim;
        AccessList rights;
        ClaimObstacle judged;
    } cases[] = {
        {"her own, rw-------", status_of({kNobody, kNobody, 0600}), mode_access_list(0600), ClaimObstacle::kNone},
        {"root's, rw-------", status_of({0, 0, 0600}), mode_access_list(0600), ClaimObstacle::kNone},
        {"hers, letting tom in",
         status_of({kNobody, kNobody, 0600}),
         with_mask({{kOwnerEntry, kRw, kNoId},
                    {kUserEntry, kRw, kTom},
                    {kGroupOwnerEntry, 0, kNoId},
                    {kOtherEntry, 0, kNoId}},
                   kRw),
         ClaimObstacle::kNone},
        {"hers, rw-r--r--", status_of({kNobody, kNobody, 0644}), mode_access_list(0644), ClaimObstacle::kOpen},
        {"hers, letting her group read",
         status_of({kNobody, kTeam, 0640}),
         mode_access_list(0640),
         ClaimObstacle::kOpen},
        {"hers, letting mallory read",
         status_of({kNobody, kNobody, 0600}),
         with_mask({{kOwnerEntry, kRw, kNoId},
                    {kUserEntry, 4, kMallory},
                    {kGroupOwnerEntry, 0, kNoId},
                    {kOtherEntry, 0, kNoId}},
                   4),
         ClaimObstacle::kOpen},
        {"hers, of two links",
         status_of({kNobody, kNobody, 0600}, S_IFREG, 2),
         mode_access_list(0600),
         ClaimObstacle::kLinked},
        {"a user's who may not write the file",
         status_of({kMallory, kNobody, 0600}),
         mode_access_list(0600),
         ClaimObstacle::kNoWriters},
        {"a symbolic link", status_of({kNobody, kNobody, 0777}, S_IFLNK), {}, ClaimObstacle::kLink},
        {"a folder", status_of({kNobody, kNobody, 0700}, S_IFDIR), {}, ClaimObstacle::kFolder},
        {"a named pipe", status_of({kNobody, kNobody, 0600}, S_IFIFO), {}, ClaimObstacle::kPipe},
        {"a device", status_of({kNobody, kNobody, 0600}, S_IFCHR), {}, ClaimObstacle::kOtherKind},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(judge_claim(c.claim, c.rights, writers), c.judged);
    }
    // In a shared sticky folder anyone may make the file while it is not
    // there, but only its writers may change it once it is.
    const struct stat anyones = status_of({kNobody, kNobody, 0600});
    EXPECT_EQ(judge_claim(anyones, mode_access_list(0600), writers_of(std::nullopt, {}, Status{0, 0, 01777})),
              ClaimObstacle::kNone);
    EXPECT_EQ(
        judge_claim(anyones, mode_access_list(0600), writers_of(Status{kTom, kTeam, 0644}, {}, Status{0, 0, 01777})),
        ClaimObstacle::kNoWriters);
}

// The claim of a hold is made beside the file with the rights of its
// writers: none for anyone else, whatever the umask or the folder's
// default list would give a new file; it goes with the hold.
TEST_F(Claims, AClaimOpensOnlyToTheFilesWriters) {
    const struct Case {
        const char *label;
        std::optional<mode_t> file;  // none: a new file
        bool list;                   // an entry lets nobody write the file (or make it)
        bool default_list;           // the folder lets everyone read its new files
        mode_t mode;                 // the claim's
        bool named;                  // and nobody in its list
    } cases[] = {
        {"a file only its owner writes", 0644, false, false, 0600, false},
        {"a file its group writes", 0664, false, false, 0660, false},
        {"a file everyone writes", 0666, false, false, 0666, false},
        {"a new file", std::nullopt, false, false, 0600, false},
        {"a file only its owner writes, a folder's default list", 0644, false, true, 0600, false},
        {"a file an entry lets nobody write", 0644, true, false, 0660, true},
        {"a new file that an entry lets nobody make", std::nullopt, true, false, 0660, true},
    };
    const std::string file = path("h.img");
    const std::string claim = path(".h.img.veldra-hold");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
        if (c.default_list && !give_default_list(dir_, 7, 5, 5)) GTEST_SKIP() << "no access lists here";
        if (c.file) {
            write_bytes(file, "hers");
            ASSERT_EQ(::chmod(file.c_str(), *c.file), 0);
            if (c.list && !let_in(file, kNobody, 6)) GTEST_SKIP() << "no access lists here";
        } else if (c.list && !let_in(dir_, kNobody, 7)) {
            GTEST_SKIP() << "no access lists here";
        }
        {
            FileHold hold;
            ASSERT_EQ(hold.take(file), HoldOutcome::kHeld);
            ASSERT_TRUE(hold.holds());
            struct stat st {};
            ASSERT_EQ(::lstat(claim.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_nlink, 1u);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            const int fd = ::open(claim.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const AccessList list = own_access_list(fd);
            ::close(fd);
            EXPECT_EQ(!list.empty(), c.named);
            if (c.named) {
                EXPECT_NE(std::find(list.begin(), list.end(), AccessEntry{kUserEntry, kRw, kNobody}), list.end());
            }
            // Nothing but the claim is made beside the file.
            std::size_t names = 0;
            for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir_)) ++names;
            EXPECT_EQ(names, c.file ? 2u : 1u);
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(claim)));
    }
}

// Whatever else lies where a claim goes stops the hold and every output of
// that name, with a message that names it and its owner and says how to go
// on; it is left as it was, and once it is moved away the output is made.
TEST_F(Claims, WhatIsNoClaimIsRefusedNamingItAndKept) {
    const std::string claim = path(".new.img.veldra-hold");
    const bool root = ::geteuid() == 0;
    const struct Case {
        const char *what;
        std::function<void(const std::string &)> make;
        const char *said;
        bool as_root;
    } cases[] = {
        {"a link to a file",
         [&](const std::string &p) {
             write_bytes(path("elsewhere"), "theirs"), fs::create_symlink(path("elsewhere"), p);
         },
         "a symbolic link",
         false},
        {"a link that leads nowhere",
         [](const std::string &p) { fs::create_symlink("nowhere", p); },
         "a symbolic link",
         false},
        {"a named pipe", [](const std::string &p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a named pipe", false},
        {"a folder", [](const std::string &p) { fs::create_directory(p); }, "a folder", false},
        {"a file others may read",
         [&](const std::string &p) {
             write_bytes(p, "my notes\n");
             ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
         },
         "a file open to users who may not write it",
         false},
        {"a file of two links",
         [&](const std::string &p) {
             write_bytes(path("other"), "");
             ASSERT_EQ(::chmod(path("other").c_str(), 0600), 0);
             fs::create_hard_link(path("other"), p);
         },
         "a file of more than one link",
         false},
        {"another user's file",
         [&](const std::string &p) {
             write_bytes(p, "");
             ASSERT_EQ(::chmod(p.c_str(), 0600), 0);
             ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         },
         "a file of a user who may not write it",
         true},
    };
    for (const Case &c : cases) {
        if (c.as_root && !root) continue;
        SCOPED_TRACE(c.what);
        c.make(claim);
        struct stat made {};
        ASSERT_EQ(::lstat(claim.c_str(), &made), 0);
        const std::string reason = "\".new.img.veldra-hold\" beside it is " + std::string(c.said) + " (" +
                                   user_name(made.st_uid) + "'s), not this program's claim: remove or rename it";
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
        if (std::string(c.what) == "a file others may read") {
            EXPECT_EQ(read_bytes(claim), "my notes\n");
        }
        fs::remove_all(claim);
        OutputFile out;
        ASSERT_TRUE(out.create(path("new.img"))) << dll_error_message();
        EXPECT_TRUE(out.commit());
        EXPECT_TRUE(fs::exists(path("new.img")));
        for (const char *name : {"new.img", "elsewhere", "other"}) fs::remove(path(name));
    }
}

// A claim left by a process killed outright (no lock) is held by the next
// hold of the name, which removes it when it ends; one that another
// process holds is waited for, and stays.
TEST_F(Claims, AClaimLeftBehindIsHeldAndThenRemoved) {
    const std::string claim = path(".out.img.veldra-hold");
    for (const bool file_there : {false, true}) {
        for (const bool locked : {false, true}) {
            SCOPED_TRACE(std::string(file_there ? "the file is there" : "the file is to be made") +
                         (locked ? ", held" : ", left"));
            fs::remove(path("out.img"));
            if (file_there) write_bytes(path("out.img"), "old");
            {
                // A hold's claim, as a command killed outright leaves it.
                FlockHolder left(path("out.img"));
                ASSERT_TRUE(left.held());
            }
            ASSERT_TRUE(fs::exists(claim));
            std::optional<FlockHolder> other;
            if (locked) {
                other.emplace(path("out.img"));
                ASSERT_TRUE(other->held());
            }
            const HoldWaitLimitScope limit(std::chrono::milliseconds(50));
            {
                FileHold hold;
                EXPECT_EQ(hold.take(path("out.img")), locked ? HoldOutcome::kInUse : HoldOutcome::kHeld);
                EXPECT_TRUE(fs::exists(claim));
            }
            EXPECT_EQ(fs::exists(claim), locked);
            other.reset();
            fs::remove(claim);
        }
    }
}

}  // namespace VELDRA_TEST_FILE
