// The files of a shapefile replaced as one set: a process ended at any
// moment of the replacement leaves a set that the next read or command
// puts back whole, old or new; a journal that is not the set's own touches
// nothing.
//
// The kills are made in a child process at its n-th rename or unlink: this
// binary stands in for the two system calls (the engine's library calls
// them through the binary's definitions), counts them in the child and
// raises the signal before the counted one is made.
#include "file_safety/file_set.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "child_as_user.h"
#include "common/runaway.h"
#include "file_safety/ending_signals.h"
#include "file_safety/resolved_name.h"
#include "file_safety/temporary_files.h"
#include "hold_reporter_scope.h"
#include "raster_fixture.h"
#include "vector/shp.h"

namespace VELDRA_TEST_FILE {

namespace {

int kill_at = 0;  // the call that raises the signal; 0: none
int calls = 0;
int kill_signal = SIGKILL;

void count_call() {
    if (kill_at > 0 && ++calls == kill_at) ::raise(kill_signal);
}

}  // namespace

extern "C" int renameat(int from_folder, const char *from, int to_folder, const char *to) {
    count_call();
    return static_cast<int>(::syscall(SYS_renameat2, from_folder, from, to_folder, to, 0));
}

extern "C" int unlinkat(int folder, const char *path, int flags) {
    count_call();
    return static_cast<int>(::syscall(SYS_unlinkat, folder, path, flags));
}

extern "C" int rename(const char *from, const char *to) { return renameat(AT_FDCWD, from, AT_FDCWD, to); }

extern "C" int unlink(const char *path) { return unlinkat(AT_FDCWD, path, 0); }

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
    // Through a link, its table is "target/o.dbf", which "o.dbf" leads to.
    void start_from_old(bool table_through_link = false) {
        for (const fs::path &folder : {dir_, dir_ / "target"}) {
            if (!fs::exists(folder)) continue;
            for (const auto &entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("o.", 0) == 0 || name.rfind(".o.", 0) == 0) fs::remove(entry.path());
            }
        }
        for (const char *ending : kEndings)
            fs::copy_file(path(std::string("old") + ending), path(std::string("o") + ending));
        if (table_through_link) {
            fs::create_directories(dir_ / "target");
            fs::rename(path("o.dbf"), path("target/o.dbf"));
            fs::create_symlink("target/o.dbf", path("o.dbf"));
        }
    }
    // The hidden names of the set's replacement: its journals and the old
    // members moved aside, in the test's folder and the folders under it.
    std::set<std::string> replacement_names() const {
        std::set<std::string> names;
        for (const auto &entry : fs::recursive_directory_iterator(dir_)) {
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
    void kill_at_every_step(int signal_number, bool table_through_link = false);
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
void FileSets::kill_at_every_step(int signal_number, bool table_through_link) {
    const std::vector<std::string> old_set = set_bytes("old"), new_set = set_bytes("new");
    bool saw_old = false, saw_new = false;
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("signal " + std::to_string(signal_number) + " at call " + std::to_string(n));
        start_from_old(table_through_link);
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
        if (table_through_link) {
            EXPECT_TRUE(fs::is_symlink(path("o.dbf")));
        }
    }
    EXPECT_GT(n, 4) << "too few steps were met";
    EXPECT_TRUE(saw_old);
    EXPECT_TRUE(saw_new);
    // Run to its end, the export put the new set in place.
    EXPECT_EQ(set_bytes("o"), new_set);
}

// A set's name is walked as an output's name is before any member's name
// is made of it: one that names a folder (a slash at its end, "." or "..")
// is refused with what is true of it, and nothing is made, in that folder
// or beside it.
TEST_F(FileSets, ASetsNameThatNamesAFolderIsRefusedWithNothingMade) {
    fs::create_directories(dir_ / "xs");
    write_bytes(path("f"), "a file");
    const struct {
        const char *label;
        std::string name;
        std::string reason;
    } cases[] = {
        {"a folder with a slash", path("xs/"), "Is a directory"},
        {"nothing there, with a slash",
         path("x/"),
         "its name ends in a slash, as a folder's does, and there is no such folder"},
        {"a file with a slash", path("f/"), "Not a directory"},
        {"a folder's dot", path("xs/."), "Is a directory"},
        {"a folder's dot dot", path("xs/.."), "Is a directory"},
        {"a missing folder with a slash", path("none/x/"), "No such file or directory"},
    };
    const std::vector<std::string> before = entries();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(run("PROCESS EXPORT SHAPE", path("new.bna") + ", " + c.name));
        EXPECT_EQ(error(), "Unable to open file \"" + c.name + "\": " + c.reason + ".");
        EXPECT_EQ(entries(), before);
        EXPECT_TRUE(fs::is_empty(dir_ / "xs"));
    }
    // Without the slash, the set's files lie beside the folder.
    EXPECT_TRUE(run("PROCESS EXPORT SHAPE", path("new.bna") + ", " + path("xs"))) << error();
    EXPECT_EQ(set_bytes("xs"), set_bytes("new"));
}

TEST_F(FileSets, AKillAtAnyStepLeavesTheOldOrTheNewSetWhole) { kill_at_every_step(SIGKILL); }

// SIGTERM's handler removes the temporary files before the process ends.
TEST_F(FileSets, AnEndBySigtermAtAnyStepLeavesTheOldOrTheNewSetWhole) { kill_at_every_step(SIGTERM); }

// A member named through a link is replaced where the link leads, and its
// journal is settled there: the link stays a link at every step.
TEST_F(FileSets, AKillAtAnyStepOfASetThroughALinkLeavesItWhole) { kill_at_every_step(SIGKILL, true); }

// Through a link whose target is not there yet, an export makes the target
// and keeps the link, and the set reads back through it.
TEST_F(FileSets, ASetThroughADanglingLinkMakesItsTargetAndKeepsTheLink) {
    fs::create_directories(dir_ / "target");
    fs::create_symlink("target/d.dbf", path("d.dbf"));
    ASSERT_TRUE(run("PROCESS EXPORT SHAPE", path("new.bna") + ", " + path("d"))) << error();
    EXPECT_TRUE(fs::is_symlink(path("d.dbf")));
    EXPECT_EQ(read_bytes(path("target/d.dbf")), read_bytes(path("new.dbf")));
    EXPECT_EQ(set_bytes("d"), set_bytes("new"));
    EXPECT_TRUE(replacement_names().empty()) << *replacement_names().begin();
    ASSERT_TRUE(run("PROCESS IMPORT SHAPE", path("d.shp") + ", " + path("back.bna") + ", PRIMARY, SECONDARY"))
        << error();
    EXPECT_TRUE(read_bytes(path("back.bna")).starts_with("\"1 ")) << read_bytes(path("back.bna"));
}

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
    ASSERT_EQ(::chmod(journal.c_str(), 0600), 0);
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
// user's own file (which stays), when its journal's name is taken, and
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
                EXPECT_NE(error().find("\".o.shp.veldra-set\" beside it is not this set's journal: it is a folder"),
                          std::string::npos)
                    << error();
                fs::remove(journal);
                break;
            case Block::Stop:
                break;
        }
        EXPECT_TRUE(replacement_names().empty()) << *replacement_names().begin();
    }
}

// A journal as this program writes it: the mark, then for each member its
// kind ('o' had an old file, 'n' is new), the set's name of it and where it
// lands, each ended by a zero byte; an older build named where each member
// lands only.
struct JournalMember {
    char kind;
    std::string name;  // empty in the older form
    std::string lands;
};

std::string journal_of(const std::vector<JournalMember> &members) {
    const bool older = !members.empty() && members.front().name.empty();
    std::string text = older ? "veldra file set\n" : "veldra file set 2\n";
    for (const JournalMember &m : members) {
        text += m.kind;
        if (!older) text += m.name + '\0';
        text += m.lands + '\0';
    }
    return text + "end\n";
}

constexpr uid_t kNobody = 65534;

// Writes a journal as this program makes it: readable and writable by its
// owner alone, of one link.
void write_set_journal(const std::string &journal, const std::string &text) {
    std::ofstream(journal, std::ios::binary | std::ios::trunc) << text;
    ASSERT_EQ(::chmod(journal.c_str(), 0600), 0);
}

// Journals planted beside the set by someone else: naming files elsewhere,
// in other folders, through links, or of another owner. Reading the set
// (the display's open, the import of the console and the program) and
// exporting over it touch nothing outside the set, and the journal stays.
TEST_F(FileSets, APlantedJournalTouchesNothingOutsideTheSet) {
    const bool root = ::geteuid() == 0;
    fs::create_directories(dir_ / "home");
    const std::string thesis = path("home/thesis.txt"), report = path("home/report.txt");
    const std::string report_aside = path("home/.report.txt.veldra-old");
    struct Planted {
        const char *what;
        std::vector<JournalMember> members;
        bool needs_root = false;  // for the owners the case gives
        // What the case sets up beside the set: a link of the set's names,
        // files handed to another user.
        std::function<void()> setup = [] {};
    };
    const std::string o_shp = path("o.shp");
    const std::vector<Planted> cases = {
        {"the older form naming files elsewhere", {{'n', "", thesis}, {'n', "", path("home/work.csv")}}},
        {"the set's first member, then a file elsewhere", {{'o', "o.shp", o_shp}, {'n', "o.dbf", thesis}}},
        {"a name in another folder", {{'o', "o.shp", o_shp}, {'n', "../home/thesis.txt", thesis}}},
        {"a name not of the set, with an old file planted aside",
         {{'o', "o.shp", o_shp}, {'o', "report.txt", report}},
         false,
         [&] { write_bytes(report_aside, "planted"); }},
        {"the set's name through a link to a file its writer did not make",
         {{'o', "o.shp", o_shp}, {'n', "o.cpg", thesis}},
         true,
         [&] {
             fs::remove(path("o.cpg"));
             fs::create_symlink(thesis, path("o.cpg"));
             for (const char *name : {"o.shp", "o.shx", "o.dbf"})
                 ASSERT_EQ(::lchown(path(name).c_str(), kNobody, kNobody), 0);
             ASSERT_EQ(::lchown(path("o.cpg").c_str(), kNobody, kNobody), 0);
         }},
        {"another user's journal of the set", {{'o', "o.shp", o_shp}, {'n', "o.cpg", path("o.cpg")}}, true},
    };
    const std::vector<std::string> old_set = set_bytes("old");
    for (const Planted &c : cases) {
        if (c.needs_root && !root) continue;
        for (const int reader : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", reader " + std::to_string(reader));
            start_from_old();
            write_bytes(thesis, "chapter 1");
            write_bytes(report, "my report");
            fs::remove(report_aside);
            c.setup();
            const std::string journal = engine::file_set_journal(o_shp);
            write_set_journal(journal, journal_of(c.members));
            if (c.needs_root) {
                ASSERT_EQ(::chown(journal.c_str(), kNobody, kNobody), 0);
            }
            switch (reader) {
                case 0:
                    EXPECT_EQ(engine::read_shape_map(o_shp).error, "");
                    break;
                case 1:
                    EXPECT_TRUE(run("PROCESS IMPORT SHAPE", o_shp + ", " + path("back.bna") + ", X, X")) << error();
                    break;
                case 2:
                    EXPECT_FALSE(run("PROCESS EXPORT SHAPE", path("new.bna") + ", " + path("o")));
                    EXPECT_NE(error().find(".o.shp.veldra-set\" beside it is not this set's journal"),
                              std::string::npos)
                        << error();
                    break;
            }
            EXPECT_EQ(read_bytes(thesis), "chapter 1");
            EXPECT_EQ(read_bytes(report), "my report");
            EXPECT_TRUE(fs::exists(journal));
            if (fs::exists(report_aside)) {
                EXPECT_EQ(read_bytes(report_aside), "planted");
            }
            if (!fs::is_symlink(path("o.cpg"))) {
                EXPECT_EQ(set_bytes("o"), old_set);
            }
            fs::remove(journal);
        }
    }
}

// Journals that another user who may write the folder could make of the
// user's own files: a group-writable file of hers rewritten and renamed to
// the journal's name, hard-linked to it, one that others may write, one
// that names a member by a path, one whose member is a link to a file of
// hers. Each would remove her file if acted on; each is left alone, named
// in one line by the reader that meets it, and her files keep their bytes.
TEST_F(FileSets, AJournalThisProgramDidNotWriteIsLeftAlone) {
    fs::create_directories(dir_ / "home");
    const std::string thesis = path("home/thesis.txt"), notes = path("notes.txt");
    const std::string o_shp = path("o.shp");
    struct Forged {
        const char *what;
        std::vector<JournalMember> members;
        // Makes the journal at the given name from the given text.
        std::function<void(const std::string &, const std::string &)> make;
        const char *why;  // what the reader says of it
    };
    const auto as_program_writes = [](const std::string &journal, const std::string &text) {
        write_set_journal(journal, text);
    };
    const std::vector<JournalMember> her_table = {{'o', "o.shp", o_shp}, {'n', "o.cpg", path("o.cpg")}};
    const std::vector<Forged> cases = {
        {"her group-writable file rewritten and renamed",
         her_table,
         [&](const std::string &journal, const std::string &text) {
             write_bytes(notes, text);
             ASSERT_EQ(::chmod(notes.c_str(), 0664), 0);
             fs::rename(notes, journal);
         },
         "it is not a journal of this program (its mode is 664, not 600)"},
        {"her file hard-linked to the journal's name",
         her_table,
         [&](const std::string &journal, const std::string &text) {
             write_set_journal(notes, text);
             fs::create_hard_link(notes, journal);
         },
         "it is not a journal of this program (it has another name)"},
        {"one that others may write",
         her_table,
         [&](const std::string &journal, const std::string &text) {
             write_set_journal(journal, text);
             ASSERT_EQ(::chmod(journal.c_str(), 0622), 0);
         },
         "it is not a journal of this program (its mode is 622, not 600)"},
        {"a member named by a path",
         {{'o', "o.shp", o_shp}, {'n', "../home/thesis.txt", thesis}},
         as_program_writes,
         "it names files that are not the set's"},
        {"a member not of the set's files",
         {{'o', "o.shp", o_shp}, {'n', "o.txt", path("o.txt")}},
         as_program_writes,
         "it names files that are not the set's"},
        {"a member through a link to her file", her_table, as_program_writes, "it names files that are not the set's"},
    };
    const std::vector<std::string> old_set = set_bytes("old");
    for (const Forged &c : cases) {
        SCOPED_TRACE(c.what);
        start_from_old();
        write_bytes(thesis, "chapter 1");
        write_bytes(path("o.txt"), "my text");
        // The set's first member is missing, so that the reader says why.
        fs::rename(o_shp, engine::file_set_aside_name(o_shp));
        if (std::string_view(c.what).find("link") != std::string_view::npos) {
            fs::remove(path("o.cpg"));
            fs::create_symlink(thesis, path("o.cpg"));
        }
        const std::string journal = engine::file_set_journal(o_shp);
        c.make(journal, journal_of(c.members));
        EXPECT_EQ(engine::settle_file_set(o_shp),
                  "\".o.shp.veldra-set\" beside it is not this set's journal: " + std::string(c.why));
        EXPECT_FALSE(run("PROCESS IMPORT SHAPE", o_shp + ", " + path("back.bna") + ", X, X"));
        EXPECT_NE(error().find(c.why), std::string::npos) << error();
        EXPECT_EQ(read_bytes(thesis), "chapter 1");
        EXPECT_EQ(read_bytes(path("o.txt")), "my text");
        EXPECT_TRUE(fs::exists(journal));
        EXPECT_TRUE(fs::exists(engine::file_set_aside_name(o_shp)));
        if (!fs::is_symlink(path("o.cpg"))) {
            EXPECT_EQ(read_bytes(path("o.cpg")), old_set[3]);
        }
        fs::remove(journal);
        fs::remove(notes);
    }
}

// A member of a set swapped for a link to another file of the user's
// between the steps of an export, once its name was walked, is replaced
// by the rename, never followed; or, where the old member's attributes
// were about to be read from it, the export is refused before anything
// moves. The file the link leads to keeps its bytes either way. The
// steps: the walk of each of the four files and the making of its
// temporary file (1 to 8, the table's walk being the fifth), then their
// renames (9 to 12, the table's being the eleventh).
TEST_F(FileSets, AMemberSwappedForALinkDuringAnExportIsReplacedNotFollowed) {
    fs::create_directories(dir_ / "home");
    const std::string thesis = path("home/thesis.txt");
    const std::vector<std::string> old_set = set_bytes("old"), new_set = set_bytes("new");
    constexpr int kTablesWalk = 5, kTablesRename = 11;
    for (int step = kTablesWalk + 1; step <= kTablesRename; ++step) {
        SCOPED_TRACE("swapped in before step " + std::to_string(step));
        start_from_old();
        write_bytes(thesis, "chapter 1");
        int calls = 0;
        bool done = false;
        {
            const engine::WriteStepSeam seam([&] {
                if (++calls != step) return;
                fs::remove(path("o.dbf"));
                fs::create_symlink(thesis, path("o.dbf"));
            });
            done = run("PROCESS EXPORT SHAPE", path("new.bna") + ", " + path("o"));
        }
        EXPECT_GE(calls, step);
        EXPECT_EQ(read_bytes(thesis), "chapter 1");
        if (done) {
            EXPECT_FALSE(fs::is_symlink(path("o.dbf")));
            EXPECT_EQ(set_bytes("o"), new_set);
        } else {
            EXPECT_NE(error().find("it was replaced by another file meanwhile"), std::string::npos) << error();
            EXPECT_EQ(read_bytes(path("o.shp")), old_set[0]);
        }
        EXPECT_TRUE(replacement_names().empty()) << *replacement_names().begin();
    }
}

// A reader that cannot read the set because a journal beside it was left
// alone says why, in the display's open and in the import.
TEST_F(FileSets, AReaderThatCannotReadTheSetSaysWhichJournalWasLeftAlone) {
    start_from_old();
    fs::rename(path("o.shp"), engine::file_set_aside_name(path("o.shp")));
    const std::string journal = engine::file_set_journal(path("o.shp"));
    write_set_journal(journal, journal_of({{'o', "o.shp", path("o.shp")}, {'n', "o.dbf", path("home/thesis.txt")}}));
    const std::string why =
        "; \".o.shp.veldra-set\" beside it is not this set's journal: it names files that are "
        "not the set's.";
    EXPECT_EQ(engine::read_shape_map(path("o.shp")).error,
              "Unable to open file " + path("o.shp") + ": No such file or directory" + why);
    EXPECT_FALSE(run("PROCESS IMPORT SHAPE", path("o.shp") + ", " + path("back.bna") + ", X, X"));
    EXPECT_EQ(error(), "Unable to open file \"" + path("o.shp") + "\": No such file or directory" + why);
    EXPECT_TRUE(fs::exists(engine::file_set_aside_name(path("o.shp"))));
    EXPECT_TRUE(fs::exists(journal));
}

// A journal of an earlier build names where each member lands only; one of
// the set's own files is settled as before.
TEST_F(FileSets, AJournalOfAnEarlierBuildIsSettled) {
    const std::vector<std::string> old_set = set_bytes("old");
    start_from_old();
    fs::rename(path("o.shp"), engine::file_set_aside_name(path("o.shp")));
    write_set_journal(engine::file_set_journal(path("o.shp")), journal_of({{'o', "", path("o.shp")}}));
    EXPECT_EQ(engine::settle_file_set(path("o.shp")), "");
    EXPECT_EQ(set_bytes("o"), old_set);
    EXPECT_TRUE(replacement_names().empty()) << *replacement_names().begin();
}

// A replacement that another user's process left half-way in a set that
// user owns is put back by whoever reads it next: its journal is the set's
// owner's.
TEST_F(FileSets, TheJournalOfTheSetsOwnerIsSettled) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give the files to another user";
    const std::vector<std::string> old_set = set_bytes("old");
    start_from_old();
    ASSERT_TRUE(export_killed_at(3, SIGKILL));
    ASSERT_FALSE(replacement_names().empty());
    for (const auto &entry : fs::directory_iterator(dir_))
        ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(engine::settle_file_set(path("o.shp")), "");
    EXPECT_EQ(set_bytes("o"), old_set);
    EXPECT_TRUE(replacement_names().empty()) << *replacement_names().begin();
}

// Another user whose rights let him write the set's files (a group folder,
// an access list) would take them from their owner by the renames of a
// replacement: the export is refused before anything moves, saying whose
// the set is, and the set stays as it was, its owner's.
TEST_F(FileSets, AnotherUsersSetIsRefusedBeforeAnythingMoves) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a set that another user may write";
    const std::vector<std::string> old_set = set_bytes("old");
    start_from_old();
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    for (const char *ending : kEndings) ASSERT_EQ(::chmod(path(std::string("o") + ending).c_str(), 0666), 0);
    const std::string told = answer_as_user([&] {
        engine::clear_dll_error();
        engine::interpretfunction("PROCESS EXPORT SHAPE", path("new.bna") + ", " + path("o"));
        return engine::dll_status() == 1 ? std::string("done") : engine::dll_error_message();
    });
    EXPECT_NE(told.find("it is root's"), std::string::npos) << told;
    EXPECT_EQ(set_bytes("o"), old_set);
    for (const char *ending : kEndings) {
        struct stat st {};
        ASSERT_EQ(::stat(path(std::string("o") + ending).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u) << ending;
    }
    EXPECT_TRUE(replacement_names().empty()) << *replacement_names().begin();
}

// Something at the journal's name of a new set that is no journal of the
// set refuses the export, naming it and saying what the user can do: remove
// or rename it where she may; in a sticky folder, where another user's file
// is hers neither to remove nor to rename, export under another name or
// ask its owner, named, to remove it. Nothing is written either way. (A
// folder of a short name, so that the whole message shows.)
class FileSetRefusals : public FileSets {
protected:
    std::string folder_name() const override { return "refusal"; }
};

TEST_F(FileSetRefusals, TheRefusalAtAJournalsNameSaysWhatTheUserCanDo) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a file of another user";
    const struct {
        const char *label;
        mode_t folder;
        uid_t owner;  // of the file at the journal's name
        std::string told;
    } cases[] = {
        {"another user's, in a sticky folder",
         01777,
         0,
         "it is owned by another user (root); export under another name, or ask its owner (root) to remove it."},
        {"another user's, in a folder she may change",
         0777,
         0,
         "it is owned by another user (root); remove or rename it."},
        {"her own, in a sticky folder",
         01777,
         kNobody,
         "it is not a journal of this program (its mode is 644, not 600); remove or rename it."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string journal = path(".n.shp.veldra-set");
        write_bytes(journal, "not a journal");
        ASSERT_EQ(::chmod(journal.c_str(), 0644), 0);
        ASSERT_EQ(::chown(journal.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(dir_.c_str(), c.folder), 0);
        const std::string told = answer_as_user([&] {
            engine::clear_dll_error();
            engine::interpretfunction("PROCESS EXPORT SHAPE", path("new.bna") + ", " + path("n"));
            return engine::dll_status() == 1 ? std::string("done") : engine::dll_error_message();
        });
        EXPECT_EQ(told,
                  "Unable to replace file \"" + path("n.shp") +
                      "\": \".n.shp.veldra-set\" beside it is not this set's journal: " + c.told);
        for (const char *ending : kEndings) EXPECT_FALSE(fs::exists(path(std::string("n") + ending))) << ending;
        EXPECT_EQ(read_bytes(journal), "not a journal");
        fs::remove(journal);
    }
}

// The set's journal held by a replacement under way in another process
// (which this one may meet when it found the first member moved aside and
// held its name by a claim): the next replacement waits for it rather than
// failing on the journal's name, then settles what that one left, ended or
// killed, and puts its own set in place.
TEST_F(FileSets, AReplacementWaitsForOneUnderWayAndSettlesWhatItLeft) {
    static int holder = -1;        // the other replacement's journal, locked
    static bool put_back = false;  // it ends by putting the old set back itself
    static int looks = 0;
    static std::string shp, aside, journal;
    shp = path("o.shp");
    aside = engine::file_set_aside_name(shp);
    journal = engine::file_set_journal(shp);
    const std::vector<std::string> new_set = set_bytes("new");
    for (const bool ends_itself : {true, false}) {
        SCOPED_TRACE(ends_itself ? "it ends" : "it is killed");
        start_from_old();
        ASSERT_TRUE(export_killed_at(2, SIGKILL));
        ASSERT_TRUE(fs::exists(aside));
        holder = ::open(journal.c_str(), O_RDONLY);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        put_back = ends_itself;
        looks = 0;
        // Each look of the wait lets the other replacement end.
        const HoldReporterScope reporter({.pump = [] {
            ++looks;
            if (put_back) {
                ::rename(aside.c_str(), shp.c_str());
                ::unlink(journal.c_str());
            }
            ::close(holder);
            return false;
        }});
        engine::OutputFile outputs[4];
        for (int k = 0; k < 4; ++k) {
            ASSERT_TRUE(outputs[k].create(path(std::string("o") + kEndings[k]))) << error();
            ASSERT_TRUE(engine::file_write_exactly(outputs[k].binary(), new_set[k].data(), new_set[k].size()));
        }
        EXPECT_TRUE(engine::commit_file_set({&outputs[0], &outputs[1], &outputs[2], &outputs[3]})) << error();
        EXPECT_EQ(looks, 1);
        EXPECT_EQ(set_bytes("o"), new_set);
        EXPECT_TRUE(replacement_names().empty()) << *replacement_names().begin();
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
