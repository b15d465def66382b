// A file changed in place stays the file it is (its other hard links
// follow the change), leaves nothing beside it, puts its old content back
// when the change fails, and is not written once its name leads elsewhere.
#include "common/in_place_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "orb_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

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
        ASSERT_EQ(in_place.open(file, before), "");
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
    ASSERT_EQ(in_place.open(file, status(file)), "");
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
    ASSERT_EQ(in_place.open(file, status(file)), "");
    fs::rename(file, path(".h.img.aside"));
    EXPECT_EQ(in_place.replace(content("new")),
              "it stays its owner's only when changed in place, and its name no longer leads to it");
    EXPECT_EQ(read_bytes(path(".h.img.aside")), "old");
    EXPECT_FALSE(fs::exists(file));

    write_bytes(path("other.img"), "other");
    write_bytes(file, "old");
    EXPECT_EQ(in_place.open(file, status(path("other.img"))), "another file took its name while it was opened");
    EXPECT_FALSE(in_place.is_open());
}

}  // namespace
