// The files of a shapefile replaced as one set: a process ended at any
// moment of the replacement leaves a set that the next read or command
// puts back whole, old or new.
//
// The kills are made in a child process at its n-th rename or unlink: this
// binary stands in for the two system calls (the engine's library calls
// them through the binary's definitions), counts them in the child and
// raises the signal before the counted one is made.
#include "common/file_set.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/runaway.h"
#include "common/temporary_files.h"
#include "raster_fixture.h"
#include "vector/shp.h"

namespace {

int kill_at = 0;  // the call that raises the signal; 0: none
int calls = 0;
int kill_signal = SIGKILL;

void count_call() {
    if (kill_at > 0 && ++calls == kill_at) ::raise(kill_signal);
}

}  // namespace

extern "C" int rename(const char *from, const char *to) {
    count_call();
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

extern "C" int unlink(const char *path) {
    count_call();
    return ::unlinkat(AT_FDCWD, path, 0);
}

namespace {

namespace fs = std::filesystem;

const char *const kEndings[] = {".shp", ".shx", ".dbf", ".cpg"};

// A BNA map of triangles named 1, 2, ...
std::string map_of(int features) {
    std::ostringstream bna;
    for (int k = 0; k < features; ++k) {
        const int x = 10 + 2 * k;
        bna << '"' << k + 1 << "\",\"n\",4\r\n" << x << ",1\r\n" << x << ".5,1\r\n" << x << ",2\r\n" << x << ",1\r\n";
    }
    return bna.str();
}

class FileSets : public RasterCommandTest {
protected:
    void SetUp() override {
        RasterCommandTest::SetUp();
        write_bytes(path("old.bna"), map_of(4));
        write_bytes(path("new.bna"), map_of(3));
        ASSERT_TRUE(run("PROCESS EXPORT SHAPE", path("old.bna") + ", " + path("old"))) << error();
        ASSERT_TRUE(run("PROCESS EXPORT SHAPE", path("new.bna") + ", " + path("new"))) << error();
    }
    // The bytes of the four files of a set, "-" for a missing one.
    std::vector<std::string> set_bytes(const std::string &name) const {
        std::vector<std::string> bytes;
        for (const char *ending : kEndings) {
            const std::string p = path(name + ending);
            bytes.push_back(fs::exists(p) ? read_bytes(p) : "-");
        }
        return bytes;
    }
    // The old set in place under the name "o", and nothing else of it.
    void start_from_old() {
        for (const auto &entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("o.", 0) == 0 || name.rfind(".o.", 0) == 0) fs::remove(entry.path());
        }
        for (const char *ending : kEndings)
            fs::copy_file(path(std::string("old") + ending), path(std::string("o") + ending));
    }
    // The hidden names of the set's replacement: its journals and the old
    // members moved aside.
    std::set<std::string> replacement_names() const {
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".veldra-set") != std::string::npos || name.find(".veldra-old") != std::string::npos)
                names.insert(name);
        }
        return names;
    }
    // Exports the new map over "o" in a child process that the signal ends
    // at its n-th rename or unlink. True when the signal ended it; false
    // when it ran to its end first.
    bool export_killed_at(int n, int signal_number) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            engine::remove_temporaries_on_signals();
            kill_signal = signal_number;
            kill_at = n;
            engine::clear_dll_error();
            engine::interpretfunction("PROCESS EXPORT SHAPE", path("new.bna") + ", " + path("o"));
            ::_exit(engine::dll_status() == 1 ? 0 : 2);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        return WIFSIGNALED(status);
    }
    void kill_at_every_step(int signal_number);
};

// A replacement puts every member in place, a member the old set lacked
// too, and leaves nothing of itself beside them.
TEST_F(FileSets, TheNewSetReplacesTheOldWhole) {
    start_from_old();
    fs::remove(path("o.cpg"));
    ASSERT_TRUE(run("PROCESS EXPORT SHAPE", path("new.bna") + ", " + path("o"))) << error();
    EXPECT_EQ(set_bytes("o"), set_bytes("new"));
    EXPECT_TRUE(replacement_names().empty());
}

// Killed at every rename and unlink of its replacement, an export leaves
// a set that the next read, or the next command, finds old or new and
// whole; the first kills leave the old set, the last the new one.
void FileSets::kill_at_every_step(int signal_number) {
    const std::vector<std::string> old_set = set_bytes("old"), new_set = set_bytes("new");
    bool saw_old = false, saw_new = false;
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("signal " + std::to_string(signal_number) + " at call " + std::to_string(n));
        start_from_old();
        if (!export_killed_at(n, signal_number)) break;
        // The next to meet the set: a read of the map, or a command that
        // reads it.
        if (n % 2 == 1) {
            const engine::VectorMap map = engine::read_shape_map(path("o.shp"));
            EXPECT_EQ(map.error, "");
        } else {
            EXPECT_TRUE(run("PROCESS IMPORT SHAPE", path("o.shp") + ", " + path("back.bna") + ", X, X")) << error();
        }
        const std::vector<std::string> found = set_bytes("o");
        EXPECT_TRUE(found == old_set || found == new_set);
        saw_old = saw_old || found == old_set;
        saw_new = saw_new || found == new_set;
        EXPECT_TRUE(replacement_names().empty()) << *replacement_names().begin();
    }
    EXPECT_GT(n, 4) << "too few steps were met";
    EXPECT_TRUE(saw_old);
    EXPECT_TRUE(saw_new);
    // Run to its end, the export put the new set in place.
    EXPECT_EQ(set_bytes("o"), new_set);
}

TEST_F(FileSets, AKillAtAnyStepLeavesTheOldOrTheNewSetWhole) { kill_at_every_step(SIGKILL); }

// SIGTERM's handler removes the temporary files before the process ends.
TEST_F(FileSets, AnEndBySigtermAtAnyStepLeavesTheOldOrTheNewSetWhole) { kill_at_every_step(SIGTERM); }

// A journal still locked belongs to a replacement under way: the set is
// left as it stands until the lock goes. A journal its writer did not
// finish lists nothing moved, and goes alone.
TEST_F(FileSets, OnlyAnUnlockedJournalIsSettled) {
    const std::vector<std::string> old_set = set_bytes("old");
    start_from_old();
    // Killed at its second call, the export has moved the old .shp aside.
    ASSERT_TRUE(export_killed_at(2, SIGKILL));
    ASSERT_FALSE(fs::exists(path("o.shp")));
    const std::string journal = engine::file_set_journal(path("o.shp"));
    const int held = ::open(journal.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    engine::settle_file_set(path("o.shp"));
    EXPECT_FALSE(fs::exists(path("o.shp")));
    EXPECT_TRUE(fs::exists(journal));
    ::close(held);
    engine::settle_file_set(path("o.shp"));
    EXPECT_EQ(set_bytes("o"), old_set);
    EXPECT_TRUE(replacement_names().empty());

    write_bytes(journal, "");
    engine::settle_file_set(path("o.shp"));
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(set_bytes("o"), old_set);
}

// What lies where a journal goes but is none (a pipe, a folder) is left
// alone, and meeting it does not wait: the set beside it stays as it is.
TEST_F(FileSets, WhatIsNoJournalIsLeftAlone) {
    const std::vector<std::string> old_set = set_bytes("old");
    start_from_old();
    const std::string journal = engine::file_set_journal(path("o.shp"));
    ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
    engine::settle_file_set(path("o.shp"));
    EXPECT_TRUE(fs::is_fifo(journal));
    EXPECT_EQ(set_bytes("o"), old_set);
    fs::remove(journal);
    fs::create_directory(journal);
    engine::settle_file_set(path("o.shp"));
    EXPECT_TRUE(fs::is_directory(journal));
    EXPECT_EQ(set_bytes("o"), old_set);
}

// A replacement that cannot go through leaves the old set whole and
// nothing of itself: when the name an old member moves aside to is a
// user's own file (which stays), when its journal cannot be written, and
// when a stop was asked.
TEST_F(FileSets, AFailedReplacementKeepsTheOldSet) {
    const std::vector<std::string> old_set = set_bytes("old");
    enum class Block { AsideTaken, JournalFolder, Stop };
    for (const Block block : {Block::AsideTaken, Block::JournalFolder, Block::Stop}) {
        SCOPED_TRACE(int(block));
        start_from_old();
        const std::string aside = engine::file_set_aside_name(path("o.dbf"));
        const std::string journal = engine::file_set_journal(path("o.shp"));
        if (block == Block::AsideTaken) write_bytes(aside, "my notes");
        if (block == Block::JournalFolder) fs::create_directory(journal);
        engine::OutputFile shp, dbf;
        ASSERT_TRUE(shp.create(path("o.shp"))) << error();
        ASSERT_TRUE(dbf.create(path("o.dbf"))) << error();
        ASSERT_TRUE(engine::file_write_exactly(shp.binary(), "new", 3));
        ASSERT_TRUE(engine::file_write_exactly(dbf.binary(), "new", 3));
        if (block == Block::Stop) engine::run_away_cancel();
        EXPECT_FALSE(engine::commit_file_set({&shp, &dbf}));
        engine::run_away_called();
        EXPECT_EQ(set_bytes("o"), old_set);
        switch (block) {
            case Block::AsideTaken:
                EXPECT_NE(error().find(aside), std::string::npos) << error();
                EXPECT_EQ(read_bytes(aside), "my notes");
                fs::remove(aside);
                break;
            case Block::JournalFolder:
                EXPECT_NE(error().find(journal), std::string::npos) << error();
                fs::remove(journal);
                break;
            case Block::Stop:
                break;
        }
        EXPECT_TRUE(replacement_names().empty()) << *replacement_names().begin();
    }
}

}  // namespace
