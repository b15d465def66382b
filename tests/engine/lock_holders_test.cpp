// Whether the holder of a lock may write the file, judged as the kernel
// judges an opening for writing: the owner's rights for its owner, the
// group's for a member, the others' for anyone else, an access list where
// the file has one, and every right for a process that may override them.
#include "file_safety/lock_holders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "access_list.h"
#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

constexpr uid_t kOwner = 4321;
constexpr gid_t kGroup = 5432;
constexpr uid_t kListed = 6543;
constexpr uid_t kStranger = 7654;
constexpr gid_t kOtherGroup = 8765;

class LockHolders : public TempDirTest {};

}  // namespace

TEST_F(LockHolders, AHolderMayWriteAsTheKernelWouldLetItOpenTheFileForWriting) {
    const struct {
        const char *label;
        mode_t mode;
        std::optional<uint16_t> listed;  // kListed's rights in an access list
        Credentials who;
        bool may;
    } cases[] = {
        {"the owner, rw-r--r--", 0644, std::nullopt, {.user = kOwner, .group = kOtherGroup}, true},
        {"the owner, r--rw-rw-", 0466, std::nullopt, {.user = kOwner, .group = kGroup}, false},
        {"a member of the group, rw-rw-r--", 0664, std::nullopt, {.user = kStranger, .group = kGroup}, true},
        {"a member of the group, rw-r--rw-", 0646, std::nullopt, {.user = kStranger, .group = kGroup}, false},
        {"a member by a further group, rw-rw-r--",
         0664,
         std::nullopt,
         {.user = kStranger, .group = kOtherGroup, .groups = {kGroup}},
         true},
        {"anyone else, rw-r--rw-", 0646, std::nullopt, {.user = kStranger, .group = kOtherGroup}, true},
        {"anyone else, rw-r--r--", 0644, std::nullopt, {.user = kStranger, .group = kOtherGroup}, false},
        {"one who overrides permissions, r--r--r--",
         0444,
         std::nullopt,
         {.user = kStranger, .group = kOtherGroup, .overrides_permissions = true},
         true},
        {"a user the access list lets write", 0600, 6, {.user = kListed, .group = kOtherGroup}, true},
        {"a user the access list lets read", 0600, 4, {.user = kListed, .group = kOtherGroup}, false},
        {"anyone else beside an access list", 0600, 6, {.user = kStranger, .group = kOtherGroup}, false},
        {"the owner beside an access list", 0600, 4, {.user = kOwner, .group = kOtherGroup}, true},
    };
    const std::string file = path("h.img");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ::unlink(file.c_str());
        write_bytes(file, "hers");
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.listed && !let_in(file, kListed, *c.listed)) GTEST_SKIP() << "no access lists here";
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        // As if the file were kOwner's and of kGroup: only the status is
        // judged against, and the access list is read from the file.
        st.st_uid = kOwner;
        st.st_gid = kGroup;
        EXPECT_EQ(may_write(c.who, fd, st), c.may);
        ::close(fd);
    }
}

// The holders of a lock are told by their user and process, with how
// many more hold the file; none is told of a file that no one holds, or
// whose holders the system does not tell.
TEST_F(LockHolders, TheHolderIsNamedByItsUserAndProcess) {
    EXPECT_FALSE(named_holder({}).known());
    EXPECT_FALSE(named_holder({{.pid = 12, .known = false}}).known());
    EXPECT_EQ(holders_text(named_holder({})), "");
    EXPECT_EQ(holders_text(named_holder({{.pid = 12, .known = false}})), "");
    const std::string root = "root, process 42";
    EXPECT_EQ(holders_text(named_holder({{.pid = 42, .user = 0, .known = true}})), root);
    const std::vector<LockHolder> shared = {{.pid = 43, .known = false}, {.pid = 42, .user = 0, .known = true}};
    EXPECT_EQ(named_holder(shared), (NamedHolder{.user = "root", .pid = 42, .more = 1}));
    EXPECT_EQ(holders_text(named_holder(shared)), root + " and 1 more");
    EXPECT_FALSE(held_by_readers_only({}));
    EXPECT_TRUE(held_by_readers_only({{.pid = 42, .known = true, .may_write = false}}));
    EXPECT_FALSE(held_by_readers_only({{.pid = 42, .known = true, .may_write = false}, {.pid = 43}}));
}

}  // namespace VELDRA_TEST_FILE
