// A replaced file carries what the old one carried: its access list, its
// other extended attributes and its mode; where an access list or a
// security label cannot be kept the output is refused and the old file
// stays, and another attribute is dropped with a message. Another user's
// change leaves the file its owner's. Another hard link to the old file
// keeps the old content.
#include "file_safety/file_attributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "access_list.h"
#include "child_as_user.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "file_safety/output_file.h"
#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::optional<std::string> attribute(const std::string &path, const char *name) {
    char value[4096];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    if (size < 0) return std::nullopt;
    return std::string(value, static_cast<std::size_t>(size));
}

bool run(const std::string &command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

// Another user's file, for the user nobody whom child_as_user.h runs as.
constexpr uid_t kOwner = 4321;
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// What the engine's messages said in this process.
std::string said;
void record_message(const char *, const char *text) { said += std::string(text) + "\n"; }

class FileAttributes : public TempDirTest {
protected:
    // A file of mode 600 whose access list lets the user nobody read and
    // write it, and shuts its group out, with an attribute of the user's.
    // False where the file system keeps neither.
    bool shared_file(const std::string &p) {
        write_bytes(p, "old");
        ::chmod(p.c_str(), 0600);
        return run("setfacl -m u:nobody:rw,g::- '" + p + "'") &&
               ::setxattr(p.c_str(), "user.project", "ndvi", 4, 0) == 0;
    }
};

// Written anew (create) or changed in place (update), the file keeps its
// list and attributes byte for byte, and its mode: the group bits stay
// the list's mask, the user the list let in may still read it.
TEST_F(FileAttributes, AReplacedFileKeepsItsAccessListAndAttributes) {
    for (const bool update : {false, true}) {
        SCOPED_TRACE(update ? "update" : "create");
        const std::string file = path("h.img");
        if (!shared_file(file)) GTEST_SKIP() << "the file system here keeps no access lists or user attributes";
        const std::optional<std::string> list = attribute(file, kAccessList);
        ASSERT_TRUE(list.has_value());
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        {
            OutputFile out;
            ASSERT_TRUE(update ? out.update(file) : out.create(file)) << dll_error_message();
            ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
            ASSERT_TRUE(out.commit());
        }
        EXPECT_EQ(read_bytes(file), "new");
        EXPECT_EQ(attribute(file, kAccessList), list);
        EXPECT_EQ(attribute(file, "user.project"), std::optional<std::string>("ndvi"));
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written in place
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (::geteuid() == 0) {
            ::chmod(dir_.c_str(), 0755);
            EXPECT_EQ(answer_as_user([&] { return read_bytes(file); }), "new");
        }
        fs::remove(file);
    }
}

// A new file that took an access list from its folder's default list is
// left with the old file's mode alone when the old file had none.
TEST_F(FileAttributes, AFolderDefaultListDoesNotWidenAReplacedFile) {
    const std::string file = path("h.img");
    write_bytes(file, "old");
    ::chmod(file.c_str(), 0640);
    if (!run("setfacl -d -m u:nobody:rwx '" + dir_.string() + "'"))
        GTEST_SKIP() << "the file system here keeps no access lists";
    OutputFile out;
    ASSERT_TRUE(out.create(file)) << dll_error_message();
    ASSERT_TRUE(out.commit());
    EXPECT_FALSE(attribute(file, kAccessList).has_value());
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// An attribute that the process may not set (a security attribute, for a
// user who is not root, on the user's own file) refuses the output with
// the reason before anything is written; the old file stays and nothing is
// left beside it.
TEST_F(FileAttributes, AnAttributeThatCannotBeKeptRefusesTheOutput) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may set the security attribute of the case";
    const std::string file = path("h.img");
    write_bytes(file, "old");
    if (::setxattr(file.c_str(), "security.veldra", "x", 1, 0) != 0)
        GTEST_SKIP() << "the file system here keeps no security attributes";
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNoGroup), 0);
    ::chmod(file.c_str(), 0666);
    ::chmod(dir_.c_str(), 0777);
    for (const bool update : {false, true}) {
        SCOPED_TRACE(update ? "update" : "create");
        const std::string told = answer_as_user([&] {
            OutputFile out;
            if (update ? out.update(file) : out.create(file)) return std::string("made");
            return dll_error_message();
        });
        EXPECT_EQ(told,
                  "Unable to open file \"" + file +
                      "\": its extended attribute \"security.veldra\" cannot be kept: Operation not permitted.");
        EXPECT_EQ(read_bytes(file), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }
}

// An attribute that guards no access and that the new file cannot be
// given (here a "user." attribute of a file that its owner may write but
// not read, so not read its attributes either) is dropped: the output is
// replaced, and a message says so.
TEST_F(FileAttributes, AnAttributeThatGuardsNoAccessIsDroppedWithAWord) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a file of another user";
    const std::string file = path("h.img");
    write_bytes(file, "old");
    if (::setxattr(file.c_str(), "user.project", "ndvi", 4, 0) != 0)
        GTEST_SKIP() << "the file system here keeps no user attributes";
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNoGroup), 0);
    ::chmod(file.c_str(), 0200);
    ::chmod(dir_.c_str(), 0777);
    const std::string told = answer_as_user([&] {
        set_message_handler(record_message);
        OutputFile out;
        if (!out.create(file) || !file_write_exactly(out.binary(), "new", 3) || !out.commit())
            return dll_error_message();
        return said;
    });
    EXPECT_EQ(told, "h.img: attribute \"user.project\" dropped (Permission denied)\n");
    EXPECT_EQ(read_bytes(file), "new");
    EXPECT_FALSE(attribute(file, "user.project").has_value());
}

// Another user whom the file's access list or its group lets write it (a
// collaborator; another member of a setgid group folder) changes it,
// anew or in place: the file stays its owner's, with its group, mode,
// access list and security label, and nothing is left beside it.
TEST_F(FileAttributes, AnotherUsersChangeLeavesTheFileItsOwners) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a file of another user";
    struct Case {
        const char *name;
        std::function<bool(const std::string &)> share;
    };
    const Case cases[] = {
        {"an access list lets him write",
         [&](const std::string &file) {
             ::chmod(dir_.c_str(), 0777);
             return ::chown(file.c_str(), kOwner, kOwner) == 0 && let_in(file, kNobody, 6);
         }},
        {"his group may write, in a group folder",
         [&](const std::string &file) {
             return ::chown(dir_.c_str(), 0, kNoGroup) == 0 && ::chmod(dir_.c_str(), 02775) == 0 &&
                    ::chown(file.c_str(), kOwner, kNoGroup) == 0 && ::chmod(file.c_str(), 0664) == 0;
         }},
    };
    for (const Case &c : cases) {
        for (const bool update : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (update ? ", update" : ", create"));
            const std::string file = path("h.img");
            write_bytes(file, "the old content");
            if (!c.share(file)) GTEST_SKIP() << "the file system here keeps no access lists";
            const bool labelled = ::setxattr(file.c_str(), "security.veldra", "x", 1, 0) == 0;
            struct stat before {};
            ASSERT_EQ(::stat(file.c_str(), &before), 0);
            const std::optional<std::string> list = attribute(file, kAccessList);
            const std::string told = answer_as_user([&] {
                OutputFile out;
                if (!(update ? out.update(file) : out.create(file)) || !file_write_exactly(out.binary(), "new", 3) ||
                    !out.commit())
                    return dll_error_message();
                return std::string("done");
            });
            EXPECT_EQ(told, "done");
            EXPECT_EQ(read_bytes(file), update ? "new old content" : "new");
            struct stat after {};
            ASSERT_EQ(::stat(file.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_uid, kOwner);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(attribute(file, kAccessList), list);
            if (labelled) {
                EXPECT_EQ(attribute(file, "security.veldra"), std::optional<std::string>("x"));
            }
            EXPECT_EQ(entries(), std::vector<std::string>{"h.img"});
            fs::remove(file);
        }
    }
}

// One whom the access list lets read the file but not write it is refused
// before anything is written, as the system refuses him: a rename in a
// folder he may write would have made the file his.
TEST_F(FileAttributes, AnotherUserWhoMayNotWriteTheFileIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a file of another user";
    const std::string file = path("h.img");
    write_bytes(file, "old");
    ::chmod(dir_.c_str(), 0777);
    if (::chown(file.c_str(), kOwner, kOwner) != 0 || !let_in(file, kNobody, 4))
        GTEST_SKIP() << "the file system here keeps no access lists";
    const std::string told = answer_as_user([&] {
        OutputFile out;
        if (out.create(file)) return std::string("made");
        return dll_error_message();
    });
    EXPECT_EQ(told, "Unable to open file \"" + file + "\": Permission denied.");
    EXPECT_EQ(read_bytes(file), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"h.img"});
}

// Another hard link to the file is another name of the old file, not the
// file replaced: it keeps the old content, and the name written leads to
// the new one.
TEST_F(FileAttributes, AHardLinkKeepsTheOldContent) {
    const std::string file = path("h.img");
    write_bytes(file, "old");
    fs::create_hard_link(file, path("hard.img"));
    OutputFile out;
    ASSERT_TRUE(out.update(file)) << dll_error_message();
    ASSERT_TRUE(file_write_exactly(out.binary(), "new", 3));
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(read_bytes(file), "new");
    EXPECT_EQ(read_bytes(path("hard.img")), "old");
    EXPECT_EQ(fs::hard_link_count(file), 1u);
    EXPECT_EQ(fs::hard_link_count(path("hard.img")), 1u);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
