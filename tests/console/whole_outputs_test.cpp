// Every engine command that writes a file writes it whole or not at all,
// run as users run it: from mvp5dos command files, and through libmvp5.so
// with a Cancel from the host. An output that is one of the command's
// inputs is refused and the input stays as it was; a command that fails,
// is cancelled or cannot write leaves no file and no temporary file behind,
// and an output that existed before stays byte for byte as it was, or is
// replaced by one that carries what it carried. An output through a link
// is the link's target.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../engine/grid_image.h"
#include "../engine/shape_bytes.h"
#include "common/user_name.h"
#include "console_fixture.h"
#include "file_safety/ending_signals.h"
#include "mvp5.h"

namespace VELDRA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

// A command with its output left open: "%o" in its parameters stands for
// the output's name.
struct OutputCommand {
    const char *name;
    const char *parameters;
    const char *input;             // an input that the output may not be ("" for none)
    const char *failing;           // parameters of a run that fails
    bool in_place = false;         // changes an existing file (paste, header commands)
    bool reports_progress = true;  // can be cancelled while it runs
    const char *companion = "";    // a second output written beside "%o" ("" for none)
};

const OutputCommand kCommands[] = {
    {.name = "P S X", .parameters = "list.txt, %o", .input = "a.img", .failing = "mixed.lst, %o"},
    {.name = "P S M", .parameters = "list.txt, %o", .input = "b.img", .failing = "mixed.lst, %o"},
    {.name = "P S A", .parameters = "list.txt, %o", .input = "list.txt", .failing = "mixed.lst, %o"},
    {.name = "P S I", .parameters = "list.txt, %o", .input = "c.img", .failing = "mixed.lst, %o"},
    {.name = "P S R", .parameters = "list.txt, %o", .input = "a.img", .failing = "mixed.lst, %o"},
    {.name = "P S S", .parameters = "list.txt, %o, 2", .input = "a.img", .failing = "mixed.lst, %o, 2"},
    {.name = "P S C", .parameters = "list.txt, %o", .input = "a.img", .failing = "mixed.lst, %o"},
    {.name = "P S V", .parameters = "list.txt, %o", .input = "a.img", .failing = "mixed.lst, %o"},
    {.name = "P S D", .parameters = "list.txt, %o, 10", .input = "a.img", .failing = "mixed.lst, %o, 10"},
    {.name = "P S L", .parameters = "list.txt, %o, 1", .input = "a.img", .failing = "mixed.lst, %o, 1"},
    {.name = "P S T", .parameters = "list.txt, %o", .input = "a.img", .failing = "mixed.lst, %o"},
    {.name = "P S E", .parameters = "list.txt, %o", .input = "a.img", .failing = "mixed.lst, %o"},
    {.name = "P I A", .parameters = "A+B, %o, A, a.img, B, b.img", .input = "b.img", .failing = "A+, %o, A, a.img"},
    {.name = "P I C", .parameters = "a.img, %o, 2", .input = "a.img", .failing = "a.img, %o, 300"},
    {.name = "P I W", .parameters = "a.img, %o, 1, 1, 2, 2", .input = "a.img", .failing = "a.img, %o, 0, 0, 9, 9"},
    {.name = "P I F", .parameters = "a.img, %o, 3, 1", .input = "a.img", .failing = "a.img, %o, 2, 1"},
    {.name = "P I D", .parameters = "a.img, b.img, %o", .input = "b.img", .failing = "a.img, w16.img, %o"},
    {.name = "P I N", .parameters = "%o, 4, 3, 9", .input = "", .failing = "%o, 4, 3, 300"},
    {.name = "P I P", .parameters = "s.img, %o", .input = "s.img", .failing = "far.img, %o", .in_place = true},
    {.name = "P I O", .parameters = "list.txt, %o", .input = "c.img", .failing = "notimg.lst, %o"},
    {.name = "P H E",
     .parameters = "%o, T, 0, 0, 3, 4, 0, 0, 1, 1, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0",
     .input = "",
     .failing = "%o, T, 0, 0, 3, 4, 0, 0, 1, 1, 1, 1, 0, 0, 0, 255, 300, 1, 0, 0",
     .in_place = true,
     .reports_progress = false},
    {.name = "P H C",
     .parameters = "%o, LOWER, 3",
     .input = "",
     .failing = "%o, MISSING, 300",
     .in_place = true,
     .reports_progress = false},
    {.name = "P H C V",
     .parameters = "%o, TITLE, New",
     .input = "",
     .failing = "%o, NOSUCH, 1",
     .in_place = true,
     .reports_progress = false},
    {.name = "P M A", .parameters = "a.txt, %o, 4, 3", .input = "a.txt", .failing = "bad.txt, %o, 4, 3"},
    {.name = "P M B",
     .parameters = "a.raw, %o, 4, 3, 0, 1, 0, N",
     .input = "a.raw",
     .failing = "a.raw, %o, 4, 3, 9999, 1, 0, N"},
    {.name = "P E A", .parameters = "a.img, %o", .input = "a.img", .failing = "a.txt, %o"},
    {.name = "P E B", .parameters = "a.img, %o", .input = "a.img", .failing = "a.txt, %o"},
    {.name = "P R", .parameters = "a.img, b.img, %o", .input = "b.img", .failing = "a.txt, b.img, %o"},
    {.name = "P M H", .parameters = "p.shp, %o, NAME, NAME", .input = "p.dbf", .failing = "bad.shp, %o, NAME, NAME"},
    {.name = "P M V", .parameters = "p.vec, %o", .input = "p.vec", .failing = "bad.vec, %o"},
    {.name = "P T A",
     .parameters = "list.txt, in.bna, %o, 1",
     .input = "in.bna",
     .failing = "mixed.lst, in.bna, %o, 1"},
    {.name = "P T C", .parameters = "list.txt, p.shp, %o, 3", .input = "c.img", .failing = "list.txt, bad.shp, %o, 3"},
    {.name = "P I M", .parameters = "in.bna, %o", .input = "in.bna", .failing = "bad.shp, %o", .in_place = true},
    {.name = "P E E", .parameters = "a.img, %o", .input = "a.img", .failing = "w16.img, %o"},
    {.name = "P M E", .parameters = "a.lan, %o, 1, 1, 1", .input = "a.lan", .failing = "a.img, %o, 1, 1, 1"},
    {.name = "P M T", .parameters = "a.trl, %o", .input = "a.trl", .failing = "a.img, %o", .reports_progress = false},
    {.name = "P E I", .parameters = "a.img, %o", .input = "a.img", .failing = "w16.img, %o", .companion = "o.doc"},
    {.name = "P M I", .parameters = "a.rst, %o", .input = "a.rst", .failing = "b.img, %o"},
    {.name = "P E S", .parameters = "a.img, %o", .input = "a.img", .failing = "w16.img, %o"},
    {.name = "P M S", .parameters = "a.grd, %o", .input = "a.grd", .failing = "a.img, %o"},
    {.name = "P E L", .parameters = "m.bna, %o, a.img", .input = "m.bna", .failing = "bad.bna, %o, a.img"},
    {.name = "P M P", .parameters = "p.plt, %o, a.img, 4", .input = "p.plt", .failing = "p.plt, %o, a.img, 0"},
};

// An ERDAS header of a one-band 8-bit image.
std::string erdas_image(int32_t columns, int32_t rows) {
    std::string h(128, '\0');
    h.replace(0, 6, "HEAD74");
    h[8] = 1;
    std::memcpy(&h[16], &columns, 4);
    std::memcpy(&h[20], &rows, 4);
    return h;
}

// An ERDAS trailer with pixels of class 1.
std::string erdas_trailer() {
    std::string t(2048, '\0');
    t.replace(0, 7, "TRAIL74");
    const float count = 12;
    std::memcpy(&t[1024 + 4], &count, 4);
    return t;
}

// A Surfer grid of values 1, 2, 3, ...
std::string surfer_grid(int16_t columns, int16_t rows) {
    std::string g(56, '\0');
    g.replace(0, 4, "DSBB");
    std::memcpy(&g[4], &columns, 2);
    std::memcpy(&g[6], &rows, 2);
    for (float v = 1; v <= columns * rows; ++v) g.append(reinterpret_cast<const char *>(&v), 4);
    return g;
}

std::string with_output(const char *parameters, const std::string &output) {
    std::string text = parameters;
    const auto at = text.find("%o");
    return text.replace(at, 2, output);
}

// The command-file line of a command.
std::string line_of(const OutputCommand &c, const char *parameters, const std::string &output) {
    return std::string(c.name) + ", \"" + with_output(parameters, output) + "\"\r\n";
}

// Makes every write to a file past its first few bytes fail, as on a full
// disk: the file size limit as a user's shell sets it (ulimit -f), whose
// signal has its default action, which would end the program without a
// word. Every output of the table is larger.
void limit_file_size() {
    ::signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = 8;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

class WholeOutputs : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // Three 4 x 3 images on one grid, a 2 x 2 one inside it and one
        // reaching past it, a 16-bit one; lists, grids and raw data.
        write_grid_image(path("a.img"), placed_header(3, 4, 0, 0), counting_pixels(12, 1));
        write_grid_image(path("b.img"), placed_header(3, 4, 0, 0), counting_pixels(12, 40));
        write_grid_image(path("c.img"), placed_header(3, 4, 0, 0), counting_pixels(12, 90));
        write_grid_image(path("s.img"), placed_header(2, 2, 1, 1), {5, 6, 7, 8});
        write_grid_image(path("far.img"), placed_header(2, 2, 2, 3), {5, 6, 7, 8});
        write_grid_image(path("w16.img"), placed_header(3, 4, 0, 0, 216), std::vector<uint8_t>(24, 1));
        write("list.txt", "a.img\r\nb.img\r\nc.img\r\n");
        write("mixed.lst", "a.img\r\nw16.img\r\nc.img\r\n");
        write("notimg.lst", "a.txt\r\n");
        write("a.txt", "1 2 3 4\r\n5 6 7 8\r\n9 10 11 12\r\n");
        write("bad.txt", "1 x 3 4\r\n");
        write("a.raw", std::string(12, '\x07'));
        // A shapefile of two points with its table, and one whose second
        // record is numbered wrongly; an IDRISI vector file and a broken one.
        using namespace shape_bytes;
        const std::string points = main_file(1, {point_record(36.8, -1.3), point_record(37.1, -0.5)});
        std::string renumbered = points;
        renumbered.replace(100 + 28, 4, be32(5));
        const std::string table = dbf_file({{"NAME", 'C', 8, 0}}, {{"Nairobi"}, {"Embu"}});
        write("p.shp", points);
        write("p.dbf", table);
        write("bad.shp", renumbered);
        write("bad.dbf", table);
        write("p.vec", "1 3\r\n0 0\r\n1 0\r\n0 0\r\n0 0\r\n");
        // A BNA map of one point on row 1, column 1 of the images.
        write("in.bna", "\"9\",\"\",1,1,-1\r\n");
        write("bad.vec", "1 3\r\n0 0\r\n1 x\r\n");
        write("a.lan", erdas_image(4, 3) + std::string(12, '\x05'));
        write("a.trl", erdas_trailer());
        write("a.rst", std::string(12, '\x03'));
        write("a.doc",
              "data type   : byte\r\nfile type   : binary\r\ncolumns     : 4\r\nrows        : 3\r\n"
              "min. X : 0\r\nmax. X : 4\r\nmin. Y : 0\r\nmax. Y : 3\r\n");
        write("a.grd", surfer_grid(4, 3));
        write("m.bna", "\"Well\",\"\",1,1,-1\r\n\"Lake\",\"\",3\r\n0,0\r\n1,-1\r\n0,-1\r\n");
        write("bad.bna", "\"Lake\",\"\",x\r\n");
        write("p.plt", "MA 1 1\r\nPA 1 2\r\nPA 2 2\r\nPA 2 1\r\nPA 1 1\r\n");
        fixtures_ = contents();
    }

    // Every file of the folder (hidden temporary files too) and its bytes.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> files;
        for (const auto &e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename();
            // Folders and pipes by their kind: a pipe read would wait.
            const fs::file_status kind = e.symlink_status();
            files[name] = fs::is_symlink(kind)         ? "-> " + fs::read_symlink(e.path()).string()
                          : fs::is_directory(kind)     ? "(folder)"
                          : !fs::is_regular_file(kind) ? "(special file)"
                                                       : read(name);
        }
        return files;
    }
    // The output that a command changing a file in place finds: an image.
    void existing_output() const { fs::copy_file(path("a.img"), path("o.img"), fs::copy_options::overwrite_existing); }

    std::map<std::string, std::string> fixtures_;
};

}  // namespace

// The runs that the other tests make fail do succeed as they stand.
TEST_F(WholeOutputs, EveryCommandWritesItsOutput) {
    for (const OutputCommand &c : kCommands) {
        SCOPED_TRACE(c.name);
        if (c.in_place) existing_output();
        const ProgramResult r = run_file(line_of(c, c.parameters, "o.img"));
        EXPECT_EQ(error_of(r), "(no error)") << r.out;
        std::map<std::string, std::string> expected = fixtures_;
        expected["o.img"] = read("o.img");
        if (*c.companion) expected[c.companion] = read(c.companion);
        EXPECT_EQ(contents(), expected);  // the output and nothing else
        EXPECT_GT(expected["o.img"].size(), 0u);
        if (c.in_place) {
            EXPECT_NE(read("o.img"), read("a.img"));
        }
        fs::remove(path("o.img"));
        if (*c.companion) fs::remove(path(c.companion));
    }
}

TEST_F(WholeOutputs, AnOutputThatIsAnInputIsRefused) {
    // Each command with the input's own name and one other spelling of it,
    // in turn: relative with a dot, through a link, absolute. (Telling the
    // spellings apart is the writer's, the same for every command.)
    std::size_t turn = 0;
    for (const OutputCommand &c : kCommands) {
        if (!*c.input) continue;
        fs::create_symlink(c.input, path("link"));
        const std::map<std::string, std::string> before = contents();
        const std::string others[] = {"./" + std::string(c.input), "link", path(c.input)};
        for (const std::string &spelling : {std::string(c.input), others[turn++ % std::size(others)]}) {
            SCOPED_TRACE(std::string(c.name) + " into " + spelling);
            const ProgramResult r = run_file(line_of(c, c.parameters, spelling));
            EXPECT_EQ(error_of(r).substr(0, error_of(r).find('\n')),
                      "ERROR: Output file \"" + spelling + "\" is also an input of the command.");
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_EQ(contents(), before);
        }
        fs::remove(path("link"));
    }
}

TEST_F(WholeOutputs, AFailingCommandLeavesTheOutputAsItWas) {
    for (const OutputCommand &c : kCommands) {
        SCOPED_TRACE(c.name);
        existing_output();
        const std::map<std::string, std::string> before = contents();
        const ProgramResult r = run_file(line_of(c, c.failing, "o.img"));
        EXPECT_NE(error_of(r), "(no error)") << r.out;
        EXPECT_EQ(contents(), before);
        // And a new output is not created.
        fs::remove(path("o.img"));
        if (c.in_place) continue;
        const ProgramResult fresh = run_file(line_of(c, c.failing, "o.img"));
        EXPECT_NE(error_of(fresh), "(no error)") << fresh.out;
        EXPECT_EQ(contents(), fixtures_);
    }
}

// An output that is a loop of links leads to no file: it is refused with
// the system's reason, and the links stay as they were.
TEST_F(WholeOutputs, AnOutputThatIsALoopOfLinksIsRefused) {
    fs::create_symlink("o.img.2", path("o.img"));
    fs::create_symlink("o.img", path("o.img.2"));
    const std::map<std::string, std::string> before = contents();
    for (const OutputCommand &c : kCommands) {
        SCOPED_TRACE(c.name);
        const ProgramResult r = run_file(line_of(c, c.parameters, "o.img"));
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(error_of(r).rfind("ERROR: Unable to open file ", 0), 0u) << r.out;
        // A change in place may read the file first, and that reading fails.
        if (!c.in_place) {
            EXPECT_NE(error_of(r).find(": Too many levels of symbolic links"), std::string::npos) << r.out;
        }
        EXPECT_EQ(contents(), before);
    }
}

// A file rewritten by root keeps its owner and group (and its mode), so
// that its owner can still write it.
TEST_F(WholeOutputs, ARewrittenOutputKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const uid_t owner = 4321;
    const gid_t group = 5432;
    for (const OutputCommand &c : kCommands) {
        SCOPED_TRACE(c.name);
        if (c.in_place)
            existing_output();
        else
            ASSERT_EQ(run_file(line_of(c, c.parameters, "o.img")).exit_code, 0);
        ASSERT_EQ(::chown(path("o.img").c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(path("o.img").c_str(), 0640), 0);
        const ProgramResult r = run_file(line_of(c, c.parameters, "o.img"));
        EXPECT_EQ(error_of(r), "(no error)") << r.out;
        struct stat st {};
        ASSERT_EQ(::stat(path("o.img").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        fs::remove(path("o.img"));
        if (*c.companion) fs::remove(path(c.companion));
    }
}

// A rewritten file keeps its access list and its other extended
// attributes byte for byte, and its mode: the user the list lets in keeps
// its rights and the group gains none. The writer keeps them alike for
// every command: here the changes in place, a statistics table extended
// and a new image written over an old one.
TEST_F(WholeOutputs, ARewrittenOutputKeepsItsAccessListAndAttributes) {
    const std::vector<std::string> tried = {"P H E", "P H C", "P I P", "P I M", "P T A", "P I N"};
    const auto attribute = [&](const char *name) {
        char value[1024];
        const ssize_t size = ::getxattr(path("o.img").c_str(), name, value, sizeof value);
        return size < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(size));
    };
    for (const OutputCommand &c : kCommands) {
        if (std::find(tried.begin(), tried.end(), c.name) == tried.end()) continue;
        SCOPED_TRACE(c.name);
        if (c.in_place)
            existing_output();
        else
            ASSERT_EQ(run_file(line_of(c, c.parameters, "o.img")).exit_code, 0);
        ASSERT_EQ(::chmod(path("o.img").c_str(), 0600), 0);
        const std::string acl = "setfacl -m u:nobody:rw,g::- '" + path("o.img") + "' 2>/dev/null";
        if (std::system(acl.c_str()) != 0 || ::setxattr(path("o.img").c_str(), "user.project", "ndvi", 4, 0) != 0)
            GTEST_SKIP() << "the file system here keeps no access lists or user attributes";
        const std::string list = attribute("system.posix_acl_access");
        const ProgramResult r = run_file(line_of(c, c.parameters, "o.img"));
        EXPECT_EQ(error_of(r), "(no error)") << r.out;
        EXPECT_EQ(attribute("system.posix_acl_access"), list);
        EXPECT_EQ(attribute("user.project"), "ndvi");
        struct stat st {};
        ASSERT_EQ(::stat(path("o.img").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0660u);  // the group bits are the list's mask
        fs::remove(path("o.img"));
        if (*c.companion) fs::remove(path(c.companion));
    }
}

// An output named through a link whose target is not there yet makes the
// target, read from the link's folder; the link stays, and no claim or
// temporary file is left in either folder.
TEST_F(WholeOutputs, AnOutputThroughALinkToNoFileMakesItsTarget) {
    fs::create_directory(path("results"));
    fs::create_symlink("results/t.img", path("o.img"));
    for (const OutputCommand &c : kCommands) {
        if (c.in_place) continue;
        SCOPED_TRACE(c.name);
        const ProgramResult r = run_file(line_of(c, c.parameters, "o.img"));
        EXPECT_EQ(error_of(r), "(no error)") << r.out;
        EXPECT_TRUE(fs::is_symlink(path("o.img")));
        EXPECT_GT(read("results/t.img").size(), 0u);
        std::vector<std::string> results;
        for (const auto &e : fs::directory_iterator(path("results"))) results.push_back(e.path().filename());
        EXPECT_EQ(results, std::vector<std::string>{"t.img"});
        std::map<std::string, std::string> expected = fixtures_;
        expected["o.img"] = "-> results/t.img";
        expected["results"] = "(folder)";
        if (*c.companion) expected[c.companion] = read(c.companion);
        EXPECT_EQ(contents(), expected);
        fs::remove(path("results/t.img"));
        if (*c.companion) fs::remove(path(c.companion));
    }
}

// Whatever lies where a new output's claim goes and is no claim (each
// command meets one of them in turn) stops the command with a message that
// names it and says how to go on; it is left as it was, and no output is
// made.
TEST_F(WholeOutputs, WhatLiesWhereAClaimGoesIsNamedAndKept) {
    const std::string claim = path(".o.img.veldra-hold");
    const struct {
        const char *what;
        void (*make)(const std::string &);
    } obstacles[] = {
        {"a symbolic link", [](const std::string &p) { fs::create_symlink("elsewhere", p); }},
        {"a named pipe", [](const std::string &p) { ::mkfifo(p.c_str(), 0644); }},
        {"a folder", [](const std::string &p) { fs::create_directory(p); }},
        {"a file open to users who may not write it",
         [](const std::string &p) {
             write_bytes(p, "my notes\n");
             ::chmod(p.c_str(), 0644);
         }},
    };
    std::size_t turn = 0;
    for (const OutputCommand &c : kCommands) {
        if (c.in_place) continue;
        const auto &obstacle = obstacles[turn++ % std::size(obstacles)];
        SCOPED_TRACE(std::string(c.name) + " meets " + obstacle.what);
        obstacle.make(claim);
        const std::map<std::string, std::string> before = contents();
        const ProgramResult r = run_file(line_of(c, c.parameters, "o.img"));
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(error_of(r).find("against other commands: \".o.img.veldra-hold\" beside it is " +
                                   std::string(obstacle.what) + " (" + engine::user_name(::geteuid()) +
                                   "'s), not this program's claim: remove or rename it."),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(contents(), before);
        fs::remove_all(claim);
    }
}

TEST_F(WholeOutputs, AFailedWriteLeavesNoPartialFile) {
    for (const OutputCommand &c : kCommands) {
        SCOPED_TRACE(c.name);
        if (c.in_place) existing_output();
        const std::map<std::string, std::string> before = contents();
        const ProgramResult r = run_file(line_of(c, c.parameters, "o.img"), limit_file_size);
        EXPECT_NE(error_of(r).find("File too large"), std::string::npos) << r.out;
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(contents(), before);
        fs::remove(path("o.img"));
    }
}

namespace {

// libmvp5.so as the main program binds it, with a host whose Cancel click
// arrives while the engine handles the host's events during a progress
// report.
struct CancellingHost {
    void *handle = dlopen(MVP5_PATH, RTLD_NOW | RTLD_LOCAL);
    decltype(&ProcessFunction) function = bound<decltype(&ProcessFunction)>("ProcessFunction");
    decltype(&ProcessRunAwaySetup) setup = bound<decltype(&ProcessRunAwaySetup)>("ProcessRunAwaySetup");
    decltype(&ProcessRunAwayCancel) cancel = bound<decltype(&ProcessRunAwayCancel)>("ProcessRunAwayCancel");
    decltype(&ProcessRunAwayCalled) called = bound<decltype(&ProcessRunAwayCalled)>("ProcessRunAwayCalled");
    decltype(&ProcessGetDllError) get_error = bound<decltype(&ProcessGetDllError)>("ProcessGetDllError");
    Mvp5ProgressSink sink{};
    bool armed = false;
    int reports = 0;  // progress reports of the command

    CancellingHost() {
        sink.context = this;
        sink.client = {0, 0, 100, 20};
        sink.pump = [](void *context) {
            auto *host = static_cast<CancellingHost *>(context);
            if (host->armed && ++host->reports == 1) host->cancel();
        };
    }
    ~CancellingHost() {
        if (!handle) return;
        if (setup) setup(nullptr);
        dlclose(handle);
    }
    template <typename F>
    F bound(const char *name) {
        return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    }
    // Runs the command with the Cancel armed for its first progress
    // report; the engine's status.
    int32_t run(const char *name, const std::string &parameters) {
        armed = false;
        setup(&sink);
        armed = true;
        reports = 0;
        const int32_t status = function(name, parameters.c_str());
        armed = false;
        return status;
    }
    std::string error() {
        char message[MVP5_TEXT_SIZE], routine[MVP5_TEXT_SIZE];
        get_error(message, sizeof message, routine, sizeof routine);
        return message;
    }
};

// Runs the library in the fixture folder (its names are relative) and
// goes back where it was.
class InFolder {
public:
    explicit InFolder(const fs::path &dir) : was_(fs::current_path()) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(was_); }

private:
    fs::path was_;
};

}  // namespace

TEST_F(WholeOutputs, ACancelledRunLeavesNoOutput) {
    CancellingHost host;
    ASSERT_NE(host.handle, nullptr) << dlerror();
    ASSERT_NE(host.function, nullptr);
    InFolder here(dir_);
    for (const OutputCommand &c : kCommands) {
        if (!c.reports_progress) continue;
        SCOPED_TRACE(c.name);
        if (c.in_place) existing_output();
        const std::map<std::string, std::string> before = contents();
        EXPECT_EQ(host.run(c.name, with_output(c.parameters, "o.img")), 1) << host.error();  // a stop is no error
        EXPECT_GE(host.reports, 1);
        EXPECT_EQ(host.called(), -1);  // the stop was asked and seen
        EXPECT_EQ(contents(), before);
        fs::remove(path("o.img"));
    }
}

// A statistics table that exists is extended whole or not at all: a Cancel
// from the host leaves it as it was, as text and as a workbook.
TEST_F(WholeOutputs, ACancelLeavesAnExistingTableAsItWas) {
    CancellingHost host;
    ASSERT_NE(host.handle, nullptr) << dlerror();
    ASSERT_NE(host.function, nullptr);
    InFolder here(dir_);
    for (const std::string table : {"t.txt", "t.xls"}) {
        SCOPED_TRACE(table);
        const std::string parameters = "list.txt, in.bna, " + table + ", 1";
        ASSERT_EQ(host.function("P T A", parameters.c_str()), 1) << host.error();
        const std::map<std::string, std::string> before = contents();
        EXPECT_EQ(host.run("P T X", parameters), 1) << host.error();
        EXPECT_GE(host.reports, 1);
        EXPECT_EQ(host.called(), -1);
        EXPECT_EQ(contents(), before);
    }
    EXPECT_EQ(read("t.txt").substr(0, 35), "\"stats\", \"code\", \"1\", \"2\", \"3\"\r\n\"9\"");
}

namespace {

// Signals whose default action ends a process, sent by another process:
// the ten that the program took first, and one of each other kind (one
// that dumps core, SIGPWR, SIGIO, a fault's, the file-size limit's and a
// real-time one).
constexpr int kFirstEndingSignals[] = {
    SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
constexpr int kOtherEndingSignals[] = {SIGQUIT, SIGPWR, SIGIO, SIGSEGV, SIGXFSZ};

std::vector<int> ending_signals_sent() {
    std::vector<int> sent(std::begin(kFirstEndingSignals), std::end(kFirstEndingSignals));
    sent.insert(sent.end(), std::begin(kOtherEndingSignals), std::end(kOtherEndingSignals));
    sent.push_back(SIGRTMIN + 1);
    return sent;
}

// In the child: the default action for every signal the run may be
// stopped by, and no core file.
void default_signal_actions() {
    for (const engine::EndingSignal &s : engine::ending_signals()) ::signal(s.number, SIG_DFL);
    struct rlimit none {};
    ::setrlimit(RLIMIT_CORE, &none);
}

// The names in the folder that begin with `start`.
std::vector<std::string> names_beginning(const fs::path &dir, const std::string &start) {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        if (name.rfind(start, 0) == 0) names.push_back(name);
    }
    return names;
}

}  // namespace

// A run stopped half-way leaves the old output whole and no temporary file
// for good: a signal whose default action ends the program ends it after it
// removed its temporary file (and its claim); after SIGKILL, which leaves
// them, the next run writing the same output removes them.
TEST_F(WholeOutputs, ARunStoppedHalfWayLeavesNoTemporaryFile) {
    ASSERT_EQ(run({"P I N,", "big.img, 3000, 3000, 7"}).exit_code, 0);
    const std::vector<std::string> grid = {"P E S,", "big.img, out.grd"};
    std::vector<int> signals = ending_signals_sent();
    signals.push_back(SIGKILL);
    for (int signal_number : signals) {
        SCOPED_TRACE(signal_number);
        write("out.grd", "old grid");
        const pid_t pid = start_mvp5dos(grid, default_signal_actions);
        ASSERT_GT(pid, 0);
        // Stopped as soon as its temporary file is there.
        int status = 0;
        bool ended = false;
        while (names_beginning(dir_, ".out.grd.veldra-tmp.").empty()) {
            if ((ended = ::waitpid(pid, &status, WNOHANG) == pid)) break;
            ::usleep(200);
        }
        ASSERT_FALSE(ended) << "the run ended before it could be stopped";
        ::kill(pid, signal_number);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(read("out.grd"), "old grid");
        if (signal_number == SIGKILL) {
            // Its temporary file and its claim, which the next run removes.
            EXPECT_EQ(names_beginning(dir_, ".out.grd.veldra-tmp.").size(), 1u);
            EXPECT_EQ(names_beginning(dir_, ".out.grd.veldra-hold"), std::vector<std::string>{".out.grd.veldra-hold"});
            const ProgramResult again = run(grid);
            EXPECT_EQ(again.exit_code, 0) << again.out;
            EXPECT_EQ(fs::file_size(path("out.grd")), 56u + 4u * 3000 * 3000);
        }
        EXPECT_EQ(names_beginning(dir_, "."), std::vector<std::string>{});
    }
}

}  // namespace VELDRA_TEST_FILE
