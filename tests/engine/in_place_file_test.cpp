// A file changed in place stays the file it is (its other hard links
// follow the change), leaves nothing beside it, puts its old content back
// when the change fails (a sparse one too, on a full disk), and is not
// written once its name leads elsewhere. A copy of the old content left by
// a process killed outright is its owner's to read and copy back (a signal
// that ends the process waits for the change: ending_signals_test.cpp).
#include "file_safety/in_place_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "access_list.h"
#include "file_safety/resolved_name.h"
#include "file_safety/temporary_files.h"
#include "orb_fixture.h"
#include "sparse_file.h"

namespace VELDRA_TEST_FILE {

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Opens the file at `p` to be changed in place through its folder, as a
// write does (the folder walked to, the file's name there).
std::string open_in_place(InPlaceFile &in_place, const std::string &p, const struct stat &old) {
    const int folder = ::open(fs::path(p).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string why = in_place.open(folder, fs::path(p).filename().string(), p, old);
    if (folder >= 0) ::close(folder);
    return why;
}

class InPlaceFiles : public TempDirTest {
protected:
    // A file of the new content, open for reading, as an output's
    // temporary file is; closed when the test ends.
    int content(const std::string &bytes) {
        const std::string p = path("content");
        write_bytes(p, bytes);
        if (content_ >= 0) ::close(content_);
        content_ = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        fs::remove(p);
        return content_;
    }
    void TearDown() override {
        if (content_ >= 0) ::close(content_);
        TempDirTest::TearDown();
    }
    static struct stat status(const std::string &p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        return st;
    }

private:
    int content_ = -1;
};

// Longer or shorter than the old content, the new one takes the file's
// place whole; the file keeps its inode, so another hard link follows.
TEST_F(InPlaceFiles, TheFileTakesTheNewContentAndStaysItself) {
    for (const std::string &bytes : {std::string(200000, 'n'), std::string("new")}) {
        SCOPED_TRACE(bytes.size());
        const std::string file = path("h.img");
        write_bytes(file, std::string(1000, 'o'));
        fs::create_hard_link(file, path("hard.img"));
        const struct stat before = status(file);
        InPlaceFile in_place;
        ASSERT_EQ(open_in_place(in_place, file, before), "");
        EXPECT_EQ(in_place.replace(content(bytes)), "");
        EXPECT_EQ(read_bytes(file), bytes);
        EXPECT_EQ(read_bytes(path("hard.img")), bytes);
        EXPECT_EQ(status(file).st_ino, before.st_ino);
        EXPECT_EQ(entries(), (std::vector<std::string>{"h.img", "hard.img"}));
        fs::remove(file);
        fs::remove(path("hard.img"));
    }
}

// A write that fails half-way (here past a file-size limit) puts the old
// content back, and the reason says so; no copy is left beside the file.
TEST_F(InPlaceFiles, AFailedChangePutsTheOldContentBack) {
    const std::string file = path("h.img");
    write_bytes(file, "the old content");
    InPlaceFile in_place;
    ASSERT_EQ(open_in_place(in_place, file, status(file)), "");
    const int bytes = content(std::string(300000, 'n'));
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limited = before;
    limited.rlim_cur = 100000;
    const auto signal_before = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string why = in_place.replace(bytes);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, signal_before);
    EXPECT_EQ(why, "File too large, and its old content was put back");
    EXPECT_EQ(read_bytes(file), "the old content");
    EXPECT_EQ(entries(), std::vector<std::string>{"h.img"});
}

// A name that leads to another file by now (a set of files moved the old
// one aside meanwhile), or that did when it was opened, is not written.
TEST_F(InPlaceFiles, ANameThatLeadsElsewhereIsNotWritten) {
    const std::string file = path("h.img");
    write_bytes(file, "old");
    InPlaceFile in_place;
    ASSERT_EQ(open_in_place(in_place, file, status(file)), "");
    fs::rename(file, path(".h.img.aside"));
    EXPECT_EQ(in_place.replace(content("new")),
              "it stays its owner's only when changed in place, and its name no longer leads to it");
    EXPECT_EQ(read_bytes(path(".h.img.aside")), "old");
    EXPECT_FALSE(fs::exists(file));

    write_bytes(path("other.img"), "other");
    write_bytes(file, "old");
    EXPECT_EQ(open_in_place(in_place, file, status(path("other.img"))),
              "another file took its name while it was opened");
    EXPECT_FALSE(in_place.is_open());
}

// Another user who may write the folder above swaps the file's folder for
// his link to a folder of the writer's own (as `renameat2` exchanges them),
// moves the file away in its folder, or puts another file or a link at its
// name: before the change, once the copy of the old content is named, or
// once the change is made. Nothing of the change lands anywhere but beside
// the file: the folder reached keeps it whole, the other folder gets
// nothing. A file whose name no longer leads to it is left, or put back,
// as it was.
TEST_F(InPlaceFiles, NothingOfTheChangeLandsElsewhereThanBesideTheFile) {
    const std::string moved = "it stays its owner's only when changed in place, and its name no longer leads to it";
    const std::string put_back = "its name no longer leads to it, and its old content was put back";
    const struct {
        const char *label;
        std::function<void(const std::string &)> does;  // given the folder m
        std::vector<std::string> in_m;                  // what the folder reached holds after
        const char *file_afterwards;                    // the file opened, by its name then
        bool changed;
    } cases[] = {
        {"the folder swapped for a link to another",
         [&](const std::string &m) {
             fs::rename(m, path("m.real"));
             fs::create_symlink(path("inbox"), m);
         },
         {"h.img"},
         "m.real/h.img",
         true},
        {"the file moved away in its folder",
         [&](const std::string &m) { fs::rename(m + "/h.img", m + "/h.moved"); },
         {"h.moved"},
         "m/h.moved",
         false},
        {"another file at its name",
         [&](const std::string &m) {
             fs::rename(m + "/h.img", m + "/h.moved");
             write_bytes(m + "/h.img", "his");
         },
         {"h.img", "h.moved"},
         "m/h.moved",
         false},
        {"a link at its name",
         [&](const std::string &m) {
             fs::rename(m + "/h.img", m + "/h.moved");
             fs::create_symlink(path("inbox/x.img"), m + "/h.img");
         },
         {"h.img", "h.moved"},
         "m/h.moved",
         false},
    };
    constexpr int kSteps = 3;  // before the change is asked, before it is made, once made
    for (const auto &c : cases) {
        for (int step = 0; step < kSteps; ++step) {
            SCOPED_TRACE(std::string(c.label) + ", step " + std::to_string(step));
            for (const char *folder : {"m", "m.real", "inbox"}) fs::remove_all(path(folder));
            fs::create_directories(path("m"));
            fs::create_directories(path("inbox"));
            const std::string file = path("m/h.img");
            write_bytes(file, std::string(5000, 'o'));
            InPlaceFile in_place;
            ASSERT_EQ(open_in_place(in_place, file, status(file)), "");
            const int new_content = content(std::string(7000, 'n'));
            if (step == 0) c.does(path("m"));
            int calls = 0;
            std::string why;
            {
                const WriteStepSeam seam([&] {
                    if (++calls == step) c.does(path("m"));
                });
                why = in_place.replace(new_content);
            }
            if (c.changed) {
                EXPECT_EQ(why, "");
            } else {
                EXPECT_EQ(why, step < 2 ? moved : put_back);
            }
            EXPECT_EQ(read_bytes(path(c.file_afterwards)), c.changed ? std::string(7000, 'n') : std::string(5000, 'o'));
            const fs::path reached = fs::is_symlink(path("m")) ? path("m.real") : path("m");
            std::vector<std::string> in_m;
            for (const auto &e : fs::directory_iterator(reached)) in_m.push_back(e.path().filename());
            std::sort(in_m.begin(), in_m.end());
            EXPECT_EQ(in_m, c.in_m);
            EXPECT_TRUE(fs::is_empty(path("inbox")));
        }
    }
}

// The name of the copy of the old content of `file` in its folder, or ""
// when there is none.
std::string in_place_copy_beside(const std::string &file) {
    const std::string folder = fs::path(file).parent_path().string();
    std::string found;
    if (DIR *directory = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(directory))
            if (names_old_content_copy(file, entry->d_name)) found = folder + "/" + entry->d_name;
        ::closedir(directory);
    }
    return found;
}

// Waits (10 s at most) for the copy of the old content of `file` to
// appear, the change being then under way, and sends the process
// `signal_number` from the calling thread.
void signal_once_the_copy_appears(const std::string &file, int signal_number) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (in_place_copy_beside(file).empty() && std::chrono::steady_clock::now() < limit) {}
    ::kill(::getpid(), signal_number);
}

// How a child process that ran `work` ended: its wait status, or -1.
int in_place_child_status(const std::function<void()> &work) {
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child ? status : -1;
}

// Becomes the user (and group) in a child; false when it may not.
bool in_place_become(uid_t user, gid_t group) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(group) == 0 && ::setuid(user) == 0;
}

// Another user's change killed outright once the copy of the old content is
// named leaves that copy whole beside the file. The copy is the writer's,
// but the file's owner may read it (and nobody may write it, nor read it
// who could not read the file), and copying it back over the file, as the
// README says, gives her file its old content while it stays hers.
TEST_F(InPlaceFiles, AKilledChangeLeavesACopyItsOwnerCanReadAndCopyBack) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a file of another user";
    constexpr uid_t kFileOwner = 4321;
    constexpr uid_t kStranger = 4444;
    constexpr uid_t kWriter = 65534;
    constexpr gid_t kWriterGroup = 65534;
    struct Case {
        const char *name;
        std::function<bool(const std::string &)> share;
    };
    const Case cases[] = {
        {"an access list lets him write",
         [&](const std::string &file) {
             ::chmod(dir_.c_str(), 0777);
             return ::chown(file.c_str(), kFileOwner, kFileOwner) == 0 && ::chmod(file.c_str(), 0600) == 0 &&
                    let_in(file, kWriter, 6);
         }},
        {"his group may write, in a group folder",
         [&](const std::string &file) {
             return ::chown(dir_.c_str(), 0, kWriterGroup) == 0 && ::chmod(dir_.c_str(), 02775) == 0 &&
                    ::chown(file.c_str(), kFileOwner, kWriterGroup) == 0 && ::chmod(file.c_str(), 0660) == 0;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("h.img");
        const std::string old_bytes(4 << 20, 'o');
        write_bytes(file, old_bytes);
        if (!c.share(file)) GTEST_SKIP() << "the file system here keeps no access lists";
        const struct stat before = status(file);
        const int new_content = content(std::string(8 << 20, 'n'));
        // Again (with the old content, written into the same file) where
        // the kill came only after the change: a machine under load.
        std::string copy;
        for (int attempt = 0; attempt < 3 && copy.empty(); ++attempt) {
            write_bytes(file, old_bytes);
            const int ended = in_place_child_status([&] {
                if (!in_place_become(kWriter, kWriterGroup)) ::_exit(2);
                InPlaceFile in_place;
                if (!open_in_place(in_place, file, before).empty()) ::_exit(3);
                std::thread killer(signal_once_the_copy_appears, file, SIGKILL);
                in_place.replace(new_content);
                killer.join();
                ::_exit(4);
            });
            ASSERT_TRUE(WIFSIGNALED(ended) && WTERMSIG(ended) == SIGKILL) << ended;
            copy = in_place_copy_beside(file);
        }
        ASSERT_NE(copy, "");
        EXPECT_TRUE(read_bytes(copy) == old_bytes);
        // Read and copied back by the owner, as "cp copy file" does: into
        // the file itself.
        const auto as_user = [&](uid_t user, const std::function<int()> &work) {
            return in_place_child_status([&] {
                if (!in_place_become(user, user)) ::_exit(2);
                ::_exit(work());
            });
        };
        EXPECT_EQ(as_user(kFileOwner, [&] { return ::open(copy.c_str(), O_WRONLY) < 0 && errno == EACCES ? 0 : 1; }),
                  0);
        EXPECT_EQ(as_user(kStranger, [&] { return ::open(copy.c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1; }), 0);
        EXPECT_EQ(as_user(kFileOwner,
                          [&] {
                              const std::string bytes = read_bytes(copy);
                              if (bytes != old_bytes) return 1;
                              const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
                              if (fd < 0) return 2;
                              const bool written =
                                  ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
                              return ::close(fd) == 0 && written ? 0 : 3;
                          }),
                  0);
        EXPECT_TRUE(read_bytes(file) == old_bytes);
        const struct stat after = status(file);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, kFileOwner);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        fs::remove(copy);
        fs::remove(file);
    }
}

// The holes of a sparse file stay holes: the new content's (and those of
// the copy of the old content, which the file takes back below).
TEST_F(InPlaceFiles, TheHolesOfASparseFileStayHoles) {
    const std::string file = path("h.img");
    write_bytes(file, "old");
    const std::string sparse = path("sparse");
    write_sparse_file(sparse, std::string(4096, 'd'), 16 << 20);
    const std::string bytes = read_bytes(sparse);
    const int new_content = ::open(sparse.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(new_content, 0);
    InPlaceFile in_place;
    ASSERT_EQ(open_in_place(in_place, file, status(file)), "");
    EXPECT_EQ(in_place.replace(new_content), "");
    ::close(new_content);
    EXPECT_TRUE(read_bytes(file) == bytes);
    EXPECT_LT(room_on_disk(file), 1 << 20);
}

// On a disk that fills up during the change, a sparse file is put back
// whole and sparse, and the reason says so; no copy is left. (Its holes
// written as zeros would not fit the disk.) A small disk of its own, in a
// child with a mount namespace of its own.
TEST_F(InPlaceFiles, ASparseFileIsPutBackOnAFullDisk) {
    const std::string disk = path("disk");
    fs::create_directory(disk);
    const std::string file = disk + "/h.img";
    const int new_content = content(std::string(2 << 20, 'n'));
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const int ended = in_place_child_status([&] {
        ::close(told[0]);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
            ::_exit(77);
        write_sparse_file(file, std::string(512, 'h'), 600 << 10);
        const std::string old_bytes = read_bytes(file);
        InPlaceFile in_place;
        std::string answer = open_in_place(in_place, file, status(file));
        if (answer.empty()) answer = in_place.replace(new_content);
        answer += read_bytes(file) == old_bytes ? "\nold" : "\nchanged";
        answer += in_place_copy_beside(file).empty() ? "\nno copy" : "\na copy";
        answer += room_on_disk(file) < (64 << 10) ? "\nsparse" : "\nfilled";
        ::_exit(::write(told[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    });
    ::close(told[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t n = 0; (n = ::read(told[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    ::close(told[0]);
    if (WIFEXITED(ended) && WEXITSTATUS(ended) == 77) GTEST_SKIP() << "no small disk may be mounted here";
    EXPECT_EQ(answer, "No space left on device, and its old content was put back\nold\nno copy\nsparse");
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
