// Who holds a lock on a file, as the system lists it, and how a wait
// names him.
#include "file_safety/lock_holders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

class LockHolders : public TempDirTest {};

}  // namespace

// The system lists the holder of a lock on a file, by the file's device
// and inode, with its process and user; a waiter is not a holder, and a
// file no one holds has none.
TEST_F(LockHolders, TheSystemListsWhoHoldsAFile) {
    const std::string file = path("h.img");
    write_bytes(file, "hers");
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(flock_holders(fd).empty());
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const std::vector<LockHolder> holders = flock_holders(fd);
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].pid, ::getpid());
    EXPECT_TRUE(holders[0].known);
    EXPECT_EQ(holders[0].user, ::geteuid());
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(flock_holders(identity_of(st)).size(), 1u);
    ::close(fd);
    EXPECT_TRUE(flock_holders(identity_of(st)).empty());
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
}

}  // namespace VELDRA_TEST_FILE
