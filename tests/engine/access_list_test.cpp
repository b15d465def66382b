// A file's access list, read from the file or made of its mode, and
// judged as the kernel judges an opening: the owner's rights for its owner,
// the group's for a member, the others' for anyone else, an access list
// where the file has one, and every right for a process that may override
// them; a list given to a file reads back as it was given.
#include "file_safety/access_list.h"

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

class AccessLists : public TempDirTest {};

}  // namespace

TEST_F(AccessLists, AreJudgedAsTheKernelWouldLetTheFileBeOpenedForWriting) {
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
        EXPECT_EQ(list_grants(c.who, st.st_uid, st.st_gid, access_list_of(fd, st.st_mode), kWriteRight), c.may);
        ::close(fd);
    }
}

// A list given to a file is the one read back; a list that no entry
// names is said by its mode; the mode of a list is its owner's, group's and
// others' entries.
TEST_F(AccessLists, AGivenListReadsBack) {
    EXPECT_EQ(mode_of(mode_access_list(0751)), 0751u);
    EXPECT_TRUE(said_by_mode(mode_access_list(0644)));
    AccessList list = {
        {kOtherEntry, 0, kNoId}, {kUserEntry, 6, kListed}, {kOwnerEntry, 6, kNoId}, {kGroupOwnerEntry, 4, kNoId}};
    put_in_order(list);
    EXPECT_FALSE(said_by_mode(list));
    const AccessList ordered = {{kOwnerEntry, 6, kNoId},
                                {kUserEntry, 6, kListed},
                                {kGroupOwnerEntry, 4, kNoId},
                                {kMaskEntry, 6, kNoId},
                                {kOtherEntry, 0, kNoId}};
    EXPECT_EQ(list, ordered);
    EXPECT_EQ(mode_of(list), 0640u);
    const std::string file = path("h.img");
    write_bytes(file, "hers");
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(own_access_list(fd).empty());
    if (!give_access_list(fd, list)) {
        ::close(fd);
        GTEST_SKIP() << "no access lists here";
    }
    EXPECT_EQ(own_access_list(fd), list);
    ::close(fd);
    // A folder opened as a place only is read too.
    const int place = ::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(place, 0);
    ASSERT_TRUE(let_in(dir_, kListed, 7));
    EXPECT_FALSE(own_access_list(place).empty());
    ::close(place);
}

}  // namespace VELDRA_TEST_FILE
