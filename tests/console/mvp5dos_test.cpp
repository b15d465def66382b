#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "../engine/control_bytes.h"
#include "../engine/grid_image.h"
#include "../engine/orb_bytes.h"
#include "../engine/shape_bytes.h"
#include "common/shown_name.h"
#include "console_fixture.h"
#include "workbook/workbook.h"

namespace VELDRA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

// Caps the program's memory far below what reading a file without line
// breaks whole would take, so that such a read ends in an allocation
// failure instead of the refusal. (The sanitizers reserve more address
// space than any such cap.)
void limit_memory() {
#if !defined(__SANITIZE_ADDRESS__)
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = rlim_t{512} << 20;
    ::setrlimit(RLIMIT_AS, &limit);
#endif
}

// Ends a run that would wait for ever (the alarm outlives the program's
// start), so that a reader that never ends fails its test.
void end_a_run_that_never_ends() { ::alarm(120); }

using Mvp5dos = ConsoleTest;

}  // namespace

TEST_F(Mvp5dos, NoArgumentPrintsUsage) {
    ProgramResult r = run({});
    EXPECT_EQ(r.out, "\nmvp5dos <function, \"parameters\"> or <cmd file>\n\n");
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(Mvp5dos, CommandFileStopsAtTheFirstError) {
    std::string cmd = write("run.cmd",
                            "Process Threshold, \"10, 200, 60\"\r\n"
                            "Process Nothing, \"1\"\r\n"
                            "P T, \"0, 0, 50\"\r\n");
    ProgramResult r = run({cmd});
    EXPECT_EQ(r.out,
              "Process Threshold,  \"10, 200, 60\"\n"
              ".....done.\n"
              "Process Nothing,  \"1\"\n"
              "ERROR: Unable to interpret OptionFunction : PROCESS NOTHING\n"
              "ROUTINE: toplevel.interpretfunction\n");
    EXPECT_EQ(r.exit_code, 1);
}

TEST_F(Mvp5dos, CommandFileCompletes) {
    std::string cmd = write("ok.cmd", "P T, \"1, 2, 3\"\nxy\n\nP T, \"0, 0, 50\"");
    ProgramResult r = run({cmd});
    EXPECT_EQ(r.out,
              "P T,  \"1, 2, 3\"\n.....done.\n"
              "P T,  \"0, 0, 50\"\n.....done.\n"
              "cmd file complete...\n");
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(Mvp5dos, ArgumentsAreJoinedWithBlanks) {
    ProgramResult r = run({"Process", "Threshold,", "1, 2, 3"});
    EXPECT_EQ(r.out, "Process Threshold,  1, 2, 3\n.....done.\n");
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(Mvp5dos, FormErrors) {
    struct Case {
        std::string content;
        std::string out;
    };
    const Case cases[] = {
        {"abc\n", "ERROR: Poorly formed command: abc\nROUTINE: mvp5dos.ParseCmd\n"},
        {"P T, \"" + std::string(1 << 20, '1') + "\"\n",
         "ERROR: Line 1 of bad.cmd is longer than 1048576 bytes\nROUTINE: mvp5dos.ReadCmd\n"},
        {"P X, \"1\"\n",
         "P X,  \"1\"\nERROR: Unable to interpret OptionFunction : P X\n"
         "ROUTINE: toplevel.interpretfunction\n"},
    };
    for (const Case &c : cases) {
        write("bad.cmd", c.content);
        ProgramResult r = run({"bad.cmd"});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.exit_code, 1);
    }
}

TEST_F(Mvp5dos, MissingCommandFile) {
    // A single argument is always a command file, even when it reads like a
    // command.
    for (const char *argument : {"missing.cmd", "P T, 1, 2, 3"}) {
        ProgramResult r = run({argument});
        EXPECT_EQ(r.out,
                  std::string("ERROR: Unable to open cmd file: ") + argument +
                      ": No such file or directory (looked for in the working folder " + dir_.string() +
                      ")\nROUTINE: mvp5dos.ReadCmd\n");
        EXPECT_EQ(r.exit_code, 1);
    }
}

TEST_F(Mvp5dos, ACommandLineLongerThanATextLineIsRefused) {
    // Joined with blanks, "P T," and its values make at most a text's
    // longest line to run; one more and nothing runs. (One argument holds
    // at most 128 KiB, so the blanks come as several.)
    constexpr std::size_t kLimit = std::size_t(1) << 20;
    for (const std::size_t length : {kLimit, kLimit + 1}) {
        SCOPED_TRACE(length);
        std::vector<std::string> args = {"P", "T,", "1, 2, 3"};
        std::size_t joined = 12;  // "P T, 1, 2, 3"
        while (joined < length) {
            const std::size_t blanks = std::min<std::size_t>(length - joined - 1, 100000);
            args.push_back(std::string(blanks, ' '));
            joined += blanks + 1;
        }
        ASSERT_EQ(joined, length);
        const ProgramResult r = run(args);
        if (length == kLimit) {
            EXPECT_EQ(r.out.substr(r.out.size() - 11), ".....done.\n");
            EXPECT_EQ(r.exit_code, 0);
        } else {
            EXPECT_EQ(r.out, "ERROR: The command line is longer than 1048576 bytes\nROUTINE: mvp5dos\n");
            EXPECT_EQ(r.exit_code, 1);
        }
    }
}

// A line of several absolute paths, longer than a short text, runs whole;
// each parameter keeps the engine's bound of 255 characters, and a longer
// one is refused, never cut (a cut name would name another file).
TEST_F(Mvp5dos, ALineOfLongPathsRunsWhole) {
    fs::path deep = dir_;
    while (deep.string().size() < 180) deep /= std::string(40, 'd');
    fs::create_directories(deep);
    const std::string map = (deep / "m.bna").string(), vec = (deep / "m.vec").string();
    write("m.bna", "\"A\",\"\",5\r\n19.5,9.5\r\n20.5,9.5\r\n20.5,10.5\r\n19.5,10.5\r\n19.5,9.5\r\n");
    fs::rename(dir_ / "m.bna", map);
    const std::string line = "P E V, \"" + map + ", " + vec + "\"";
    ASSERT_GT(line.size(), 360u);
    write("paths.cmd", line + "\r\n");
    ProgramResult r = run({"paths.cmd"});
    EXPECT_EQ(r.out, "P E V,  \"" + map + ", " + vec + "\"\n.....done.\ncmd file complete...\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(fs::exists(vec));

    fs::path deeper = deep;
    while (deeper.string().size() < 260) deeper /= std::string(40, 'e');
    fs::create_directories(deeper);
    const std::string too_long = (deeper / "o.vec").string();
    write("longer.cmd", "P E V, \"" + map + ", " + too_long + "\"\r\n");
    r = run({"longer.cmd"});
    EXPECT_NE(r.out.find("ERROR: Parameter longer than 255 characters: " + too_long.substr(0, 100)), std::string::npos)
        << r.out;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(fs::exists(too_long));
}

TEST_F(Mvp5dos, ALongCommandFileNameIsTakenWhole) {
    // A decoy stands where the first 255 characters of the name point.
    fs::path deep = dir_;
    while (deep.string().size() < 300) deep /= std::string(60, 'c');
    fs::create_directories(deep);
    const std::string cmd = (deep / "run.cmd").string();
    write_bytes(cmd, "P T, \"1, 2, 3\"\n");
    write_bytes(cmd.substr(0, 255), "P T, \"4, 5, 6\"\n");
    ProgramResult r = run({cmd});
    EXPECT_EQ(r.out, "P T,  \"1, 2, 3\"\n.....done.\ncmd file complete...\n");
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(Mvp5dos, TrailingControlCharactersMakeTheNameUnknown) {
    // The console trims only blanks and tabs around a command name; the
    // error names it with its carriage return shown as an escape.
    ProgramResult r = run({"P T\r,", "1, 2, 3"});
    EXPECT_NE(r.out.find("ERROR: Unable to interpret OptionFunction : P T\\r\n"), std::string::npos) << r.out;
}

// Names another user chose reach the terminal as one token each: the
// command as read, an error naming an input, a command file that does not
// open. Every line of the output ends in its own line feed, and nothing
// else in it is a control character.
TEST_F(Mvp5dos, NamesShowTheirControlCharactersAsEscapes) {
    for (const HostileName &hostile : kHostileNames) {
        SCOPED_TRACE(hostile.what);
        write(hostile.name, "hello\n");
        const std::string escaped = engine::shown_name(hostile.name);
        for (const ProgramResult &r : {run({"P I C,", hostile.name + ", o.img, 2"}), run({hostile.name + ".cmd"})}) {
            EXPECT_EQ(r.exit_code, 1);
            std::string lines = r.out;
            std::erase(lines, '\n');
            EXPECT_FALSE(hasControlByte(lines)) << r.out;
            EXPECT_NE(r.out.find(escaped), std::string::npos) << r.out;
        }
    }
}

TEST_F(Mvp5dos, AFileWithoutLineBreaksIsReadNoFurtherThanItsFirstLine) {
    // A generated line of a megabyte after a good one, and files of more
    // than a text's longest line without a line break: as command file,
    // list file and ASCII grid.
    write("long.cmd", "P T, \"1, 2, 3\"\r\n" + std::string((1 << 20) + 1, 'x') + "\r\nP T, \"4, 5, 6\"\r\n");
    write("nul", std::string((1 << 20) + 1, '\0'));
    write("nullist.cmd", "P S X, \"nul, o.img\"\r\n");
    write("nulgrid.cmd", "P M A, \"nul, o.img, 2, 2\"\r\n");
    // An ArcInfo GEN map burnt into an image, which stays as it was.
    write("long.gen", std::string((1 << 20) + 1, '7'));
    write("gen.cmd", "P I M, \"long.gen, g.img\"\r\n");
    ASSERT_EQ(run({"P I N,", "g.img, 4, 3, 9"}).exit_code, 0);
    const std::string image = read("g.img");
    const struct {
        const char *argument;
        std::string out;
    } cases[] = {
        {"long.cmd",
         "P T,  \"1, 2, 3\"\n.....done.\n"
         "ERROR: Line 2 of long.cmd is longer than 1048576 bytes\nROUTINE: mvp5dos.ReadCmd\n"},
        {"nul", "ERROR: Line 1 of nul is longer than 1048576 bytes\nROUTINE: mvp5dos.ReadCmd\n"},
        {"nullist.cmd", "Line 1 of nul is longer than 1048576 bytes"},
        {"nulgrid.cmd", "ERROR: Invalid numeric format: "},
        {"gen.cmd", "Line 1 of long.gen is longer than 1048576 bytes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument);
        const ProgramResult r = run({c.argument}, limit_memory);
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_EQ(r.exit_code, 1);
    }
    EXPECT_FALSE(fs::exists(dir_ / "o.img"));
    EXPECT_EQ(read("g.img"), image);
}

// Every reader of text measures a line by one rule: what the line holds
// counts against the longest line (1 MiB), its LF or CR LF does not. Each
// reader is driven by its command, with one line of its input padded with
// blanks to exactly the limit (read) and to one byte more (refused, naming
// the file and the line, in the reader's own words, without an exception's
// address).
TEST_F(Mvp5dos, EveryReaderTakesALineOfTheLimitWithEitherEnd) {
    constexpr std::size_t kLimit = std::size_t(1) << 20;
    ASSERT_EQ(run({"P I N,", "g.img, 4, 3, 9"}).exit_code, 0);
    ASSERT_EQ(run({"P E I,", "g.img, i.img"}).exit_code, 0);
    std::vector<std::string> doc;
    {
        std::istringstream in(read("i.doc"));
        for (std::string l; std::getline(in, l);) doc.push_back(l.substr(0, l.find('\r')));
    }
    doc.push_back("lineage     : made by the test");
    const std::vector<std::string> bna = {"\"A\",\"\",5", "19.5,9.5", "20.5,9.5", "20.5,10.5", "19.5,10.5", "19.5,9.5"};
    const struct {
        const char *reader;
        const char *file;  // the input, named in the message
        std::vector<std::string> lines;
        std::size_t padded;             // the 0-based line padded with blanks
        std::vector<std::string> args;  // no arguments: the input is the command file
    } readers[] = {
        {"command file", "run.cmd", {"P T, \"1, 2, 3\""}, 0, {}},
        {"BNA, IDRISI vector export", "m.bna", bna, 1, {"P E V,", "m.bna, o.vec"}},
        {"BNA, shapefile export", "m.bna", bna, 1, {"P E H,", "m.bna, o"}},
        {"BNA, blanking file export", "m.bna", bna, 1, {"P E L,", "m.bna, o.bln, g.img"}},
        {"BNA, burnt into an image", "m.bna", bna, 1, {"P I M,", "m.bna, g.img"}},
        {"ArcInfo GEN, burnt into an image",
         "m.gen",
         {"1", "19.5,9.5", "20.5,9.5", "20.5,10.5", "19.5,10.5", "19.5,9.5", "END", "END"},
         1,
         {"P I M,", "m.gen, g.img"}},
        {"IDRISI vector import",
         "m.vec",
         {"1 5", "19.5 9.5", "20.5 9.5", "20.5 10.5", "19.5 10.5", "19.5 9.5", "0 0"},
         1,
         {"P M V,", "m.vec, o.bna"}},
        {"ASCII grid import", "m.txt", {"1 2 3 4", "5 6 7 8", "9 10 11 12"}, 0, {"P M A,", "m.txt, o.img, 4, 3"}},
        {"Surfer plot import", "m.plt", {"MA1,1", "PA 2 1", "PA 2 2", "PU"}, 3, {"P M P,", "m.plt, o.bna, g.img, 1"}},
        {"IDRISI documentation", "i.doc", doc, doc.size() - 1, {"P M I,", "i.img, o.img"}},
    };
    for (const auto &r : readers) {
        for (const char *end : {"\n", "\r\n"}) {
            for (const std::size_t length : {kLimit, kLimit + 1}) {
                SCOPED_TRACE(std::string(r.reader) + (end[0] == '\r' ? ", CR LF, " : ", LF, ") +
                             std::to_string(length));
                std::string text;
                for (std::size_t i = 0; i < r.lines.size(); ++i) {
                    std::string line = r.lines[i];
                    if (i == r.padded) line.resize(length, ' ');
                    text += line + end;
                }
                write(r.file, text);
                const ProgramResult result = run(r.args.empty() ? std::vector<std::string>{r.file} : r.args);
                if (length == kLimit) {
                    EXPECT_NE(result.out.find(".....done."), std::string::npos) << result.out.substr(0, 300);
                    EXPECT_EQ(result.exit_code, 0);
                } else {
                    const std::string refusal = "ERROR: Line " + std::to_string(r.padded + 1) + " of " + r.file +
                                                " is longer than 1048576 bytes\nROUTINE: ";
                    EXPECT_NE(result.out.find(refusal), std::string::npos) << result.out.substr(0, 300);
                    EXPECT_EQ(result.exit_code, 1);
                }
            }
        }
    }
}

// Readers that read a file to its end or seek in it refuse what is no
// regular file: a device that never ends and a pipe that no one writes
// are named as the input (or as the command file), and every command fails
// at once, writing nothing.
TEST_F(Mvp5dos, InputsThatNeverEndAreRefused) {
    ASSERT_EQ(run({"P I N,", "g.img, 4, 3, 9"}).exit_code, 0);
    write("l.lst", "g.img\r\n");
    write("m.bna", "\"1\",\"\",1,0,0\r\n");
    fs::create_symlink("/dev/zero", dir_ / "zero");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    const char *commands[][2] = {
        {"P E H,", "%, o"},                  // map to shapefile
        {"P E V,", "%, o.vec"},              // map to IDRISI vector
        {"P E L,", "%, o.bln, g.img"},       // map to blanking file
        {"P I M,", "%, g.img"},              // map burnt into an image
        {"P T A,", "l.lst, %, o.txt, 1"},    // statistics over a map
        {"P M P,", "%, o.bna, g.img, 1"},    // plot file to map
        {"P M V,", "%, o.bna"},              // IDRISI vector to map
        {"P M H,", "%, o.bna, NAME, NAME"},  // shapefile to map
        {"P M E,", "%, o.img, 1, 1, 1"},     // ERDAS image
        {"P E I,", "%, o.rst"},              // native image
        {"P S X,", "%, o.img"},              // list of a series
        {"P I O,", "%, o.img"},              // list of a mosaic
        {"P T A,", "%, m.bna, o.txt, 1"},    // list of statistics over a map
        {"P M A,", "%, o.img, 4, 3"},        // ASCII grid
    };
    for (const char *input : {"zero", "fifo"}) {
        for (const auto &[name, parameters] : commands) {
            std::string text = parameters;
            text.replace(text.find('%'), 1, input);
            SCOPED_TRACE(std::string(name) + ", " + text);
            const ProgramResult r = run({name, text}, end_a_run_that_never_ends);
            EXPECT_EQ(r.exit_code, 1) << r.out;
            EXPECT_NE(r.out.find("is not a regular file"), std::string::npos) << r.out;
        }
        // The command file itself.
        const ProgramResult r = run({input}, end_a_run_that_never_ends);
        EXPECT_EQ(r.out,
                  "ERROR: Unable to open cmd file: " + std::string(input) +
                      ": it is not a regular file\nROUTINE: mvp5dos.ReadCmd\n");
        EXPECT_EQ(r.exit_code, 1);
    }
    for (const auto &entry : fs::directory_iterator(dir_))
        EXPECT_NE(entry.path().filename().string().substr(0, 2), "o.") << entry.path();
}

// Commands that would report done on an input they cannot use refuse it,
// naming the cause, and leave every file as it was: a shapefile record
// with a coordinate that is no finite number (BNA text cannot hold it: the
// next command would read it as 0), and a map burnt into an image whose
// header says it has no column.
TEST_F(Mvp5dos, InputsThatWouldGiveAWrongSuccessAreRefused) {
    using namespace shape_bytes;
    const double inf = std::numeric_limits<double>::infinity();
    write("nf.shp",
          main_file(engine::kPointShape, {point_record(28, -1), point_record(30, -inf), point_record(29, 0.5)}));
    write("nf.dbf", dbf_file({{"NAME", 'C', 4, 0}}, {{"a"}, {"b"}, {"c"}}));
    write("nf.bna", "\"old\",\"\",1,0,0\r\n");
    engine::OrbHeader narrow;
    narrow.HEIGHT = 40;  // and no column
    write("narrow.img", orb_file_bytes(narrow));
    write("m.bna", "\"17\",\"\",5\r\n0,0\r\n1,0\r\n1,1\r\n0,1\r\n0,0\r\n");
    const struct {
        const char *command;
        const char *changed;  // the file that stays as it was
        std::string out;
    } cases[] = {
        {"P M H, nf.shp, nf.bna, NAME, NAME",
         "nf.bna",
         "ERROR: Record 2 of nf.shp holds a coordinate that is not a finite number, which a BNA map cannot hold\n"
         "ROUTINE: shp.ShpToBna\n"},
        {"P I M, m.bna, narrow.img",
         "narrow.img",
         "ERROR: Image narrow.img has 0 columns and 40 rows; a map is burnt only into an image with at least one of "
         "each\nROUTINE: pix_proc.process_map\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        const std::string command_file = write("run.cmd", std::string(c.command) + "\r\n");
        const std::string before = read(c.changed);
        const auto listed = entries();
        const ProgramResult r = run({command_file});
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(read(c.changed), before);
        EXPECT_EQ(entries(), listed);
    }
}

// An output image that would have no column or no row, whether a number of
// the command gives its size or an input without pixels does, is refused
// with the reason, and the file already at the output's name stays byte for
// byte (the console reads a number strictly: "abc" is refused as it stands).
TEST_F(Mvp5dos, OutputsWithoutPixelsAreRefusedAndTheOldFileKept) {
    engine::OrbHeader h;
    h.WIDTH = 4;
    h.HEIGHT = 3;
    write("keep.img", orb_file_bytes(h, std::string(12, '\x07')));
    h.WIDTH = h.HEIGHT = 3;
    write("in.img", orb_file_bytes(h, std::string(9, '\x05')));
    h.WIDTH = 0;
    h.HEIGHT = 10;
    write("narrow.img", orb_file_bytes(h));
    write("two.lst", "in.img\r\nin.img\r\n");
    write("raw.bin", std::string(12, '\x03'));
    const std::string width0 = "Width 0: the image would be 0 pixels wide; give a width of 1 to 32767";
    const struct {
        std::vector<std::string> arguments;  // a command line, or one line of a command file
        std::string reason;
        const char *routine;
    } cases[] = {
        {{"P I N,", "keep.img, 0, 30, 9"}, width0, "pix_proc.process_new"},
        {{"P I N, \"keep.img, 0, 30, 9\""}, width0, "pix_proc.process_new"},
        {{"P I N, \"keep.img, 30, 0, 9\""},
         "Height 0: the image would be 0 pixels high; give a height of 1 to 32767",
         "pix_proc.process_new"},
        {{"P I N, \"keep.img, 40000, 30, 9\""},
         "Width 40000 is more than the 32767 pixels an image holds: give a width of 1 to 32767",
         "pix_proc.process_new"},
        {{"P I N, \"keep.img, abc, 30, 9\""}, "Unable to convert parameter string to integer", "toplevel.getinteger"},
        {{"P M B, \"raw.bin, keep.img, 0, 3, 0, 1, 0, N\""}, width0, "pix_proc.import_binary"},
        {{"P M B, \"raw.bin, keep.img, 4, 3, 12, 1, 0, N\""},
         "Header size 12 leaves no pixel data in raw.bin, which holds 12 bytes: give a header size of 0 to 11",
         "pix_proc.import_binary"},
        {{"P I C, \"in.img, keep.img, 9\""},
         "Compression factor 9: image in.img is 3 pixels wide and 3 high, so the compressed image would be 0 "
         "pixels wide and 0 high; give a factor of 1 to 3",
         "pix_proc.process_compress"},
        {{"P H C, \"keep.img, WIDTH, 0\""}, width0, "toplevel.proc_header_change"},
        {{"P S S, \"two.lst, keep.img, 0\""},
         "Factor 0 would make every valid pixel of the sum 0: give a factor other than 0",
         "pix_proc.process_images"},
        {{"P R, \"in.img, narrow.img, keep.img\""},
         "Image keep.img would be 0 pixels wide and 10 high: an image is at least 1 pixel wide and 1 high",
         "img_hdr.hdr_write"},
    };
    const std::string before = read("keep.img");
    for (const auto &c : cases) {
        const bool one_line = c.arguments.size() == 1;
        SCOPED_TRACE(one_line ? c.arguments.front() : c.arguments.back());
        if (one_line) write("run.cmd", c.arguments.front() + "\r\n");
        const auto listed = entries();
        const ProgramResult r = run(one_line ? std::vector<std::string>{"run.cmd"} : c.arguments);
        const std::string expected = "ERROR: " + c.reason + "\nROUTINE: " + c.routine + "\n";
        EXPECT_TRUE(r.out.ends_with(expected)) << r.out;
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(read("keep.img"), before);
        EXPECT_EQ(entries(), listed);
    }
}

// Each line of a command file, and the command line, is read as the main
// program reads a batch line: UTF-8 where it is valid UTF-8, else Latin-1
// (a byte-order mark before the file's first line dropped). A Latin-1 file
// written by an older tool then names the same files as its UTF-8 copy, and
// a title reaches the header as UTF-8 whichever encoding gave it.
TEST_F(Mvp5dos, LinesAreReadAsUtf8WhereValidElseAsLatin1) {
    engine::OrbHeader h;
    h.WIDTH = h.HEIGHT = 2;
    fs::create_directories(dir_ /
                           "d\xc3\xa9"
                           "cade");  // "décade" as the system names it
    write(
        "d\xc3\xa9"
        "cade/in.img",
        orb_file_bytes(h, std::string(4, '\x05')));
    write("t.img", orb_file_bytes(h, std::string(4, '\x05')));
    const struct {
        const char *encoding;
        std::vector<std::string> arguments;  // a command line, or the bytes of a command file
        const char *made;                    // a file the command makes, or none
        std::string title;                   // the title it stores in t.img, or none
    } cases[] = {
        {"ASCII", {"P H C, \"t.img, TITLE, Plain title\"\r\n"}, nullptr, "Plain title"},
        {"UTF-8", {"P H C, \"t.img, TITLE, R\xc3\xa9gion\"\r\n"}, nullptr, "R\xc3\xa9gion"},
        {"Latin-1", {"P H C, \"t.img, TITLE, R\xe9gion\"\r\n"}, nullptr, "R\xc3\xa9gion"},
        {"UTF-8 with a byte-order mark",
         {"\xef\xbb\xbfP H C, \"t.img, TITLE, C\xc3\xb4te\"\r\n"},
         nullptr,
         "C\xc3\xb4te"},
        {"Latin-1 with a byte-order mark",
         {"\xef\xbb\xbfP H C, \"t.img, TITLE, R\xe9gion\"\r\n"},
         nullptr,
         "R\xc3\xa9gion"},
        {"Latin-1 command line", {"P H C,", "t.img, TITLE, Z\xfcrich"}, nullptr, "Z\xc3\xbcrich"},
        {"UTF-8 path",
         {"P I C, \"d\xc3\xa9"
          "cade/in.img, d\xc3\xa9"
          "cade/u.img, 1\"\r\n"},
         "d\xc3\xa9"
         "cade/u.img",
         ""},
        {"Latin-1 path",
         {"P I C, \"d\xe9"
          "cade/in.img, d\xe9"
          "cade/l.img, 1\"\r\n"},
         "d\xc3\xa9"
         "cade/l.img",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoding);
        const bool one_line = c.arguments.size() == 1;
        if (one_line) write("run.cmd", c.arguments.front());
        const ProgramResult r = run(one_line ? std::vector<std::string>{"run.cmd"} : c.arguments);
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_NE(r.out.find(".....done."), std::string::npos) << r.out;
        if (c.made) {
            EXPECT_TRUE(fs::exists(dir_ / c.made));
        }
        if (c.title.empty()) continue;
        EXPECT_EQ(read("t.img").substr(engine::orb_offset::TITLE, engine::kOrbTitleLength),
                  c.title + std::string(engine::kOrbTitleLength - c.title.size(), ' '));
    }
}

// The byte-order mark belongs before a text's first line only (a command
// file's, the command line's): there it is dropped and the command runs.
// Anywhere else (two files joined, a mark pasted into a line) the command
// is refused as every program refuses it, naming the mark, not showing its
// bytes; the run stops there with exit code 1, and the lines before it are
// done.
TEST_F(Mvp5dos, AByteOrderMarkOnlyBeginsAText) {
    engine::OrbHeader h;
    h.WIDTH = h.HEIGHT = 2;
    const std::string refusal =
        "ERROR: A byte-order mark stands inside a command (a mark may only stand before a text's first line): ";
    const struct {
        const char *where;
        std::vector<std::string> arguments;  // a command line, or the bytes of a command file
        const char *title;                   // the title t.img ends with, or none: t.img unchanged
        std::string refused;                 // the line that refuses it, or none
    } cases[] = {
        {"before the file's first line",
         {"\xef\xbb\xbfP H C, \"t.img, TITLE, first\"\r\nP H C, \"t.img, TITLE, second\"\r\n"},
         "second",
         ""},
        {"before a later line",
         {"P H C, \"t.img, TITLE, first\"\r\n\xef\xbb\xbfP H C, \"t.img, TITLE, second\"\r\n"},
         "first",
         refusal + "<byte-order mark>P H C, \"t.img, TITLE, second\"\n"},
        {"before a later line of Latin-1",
         {"P H C, \"t.img, TITLE, first\"\r\n\xef\xbb\xbfP H C, \"t.img, TITLE, R\xe9gion\"\r\n"},
         "first",
         refusal + "<byte-order mark>P H C, \"t.img, TITLE, R\xc3\xa9gion\"\n"},
        {"in the middle of a line",
         {"P H C, \"t.img, TITLE, fi\xef\xbb\xbfrst\"\r\n"},
         "",
         refusal + "P H C, \"t.img, TITLE, fi<byte-order mark>rst\"\n"},
        {"before the command line", {"\xef\xbb\xbfP H C,", "t.img, TITLE, first"}, "first", ""},
        {"in the middle of the command line",
         {"P H C,",
          "t.img, TITLE, \xef\xbb\xbf"
          "first"},
         "",
         refusal + "P H C, t.img, TITLE, <byte-order mark>first\n"},
    };
    const std::string fresh = orb_file_bytes(h, std::string(4, '\x05'));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        write("t.img", fresh);
        const bool one_line = c.arguments.size() == 1;
        if (one_line) write("run.cmd", c.arguments.front());
        const ProgramResult r = run(one_line ? std::vector<std::string>{"run.cmd"} : c.arguments);
        EXPECT_EQ(r.exit_code, c.refused.empty() ? 0 : 1) << r.out;
        if (!c.refused.empty()) {
            EXPECT_NE(r.out.find(c.refused), std::string::npos) << r.out;
        }
        // The mark's bytes are never shown.
        EXPECT_EQ(r.out.find("\xef\xbb\xbf"), std::string::npos) << r.out;
        const std::string title(c.title);
        if (title.empty()) {
            EXPECT_EQ(read("t.img"), fresh);
        } else {
            EXPECT_EQ(read("t.img").substr(engine::orb_offset::TITLE, title.size() + 1), title + ' ');
        }
    }
}

// What the engine tells of a command that succeeded is printed before the
// command's ".....done.": a new table written into a workbook's first
// worksheet while a sheet behind it holds the table of the map's names
// says where it went. The next run extends the table it wrote, with
// nothing to say.
TEST_F(Mvp5dos, TheEnginesNoticesPrintBeforeDone) {
    write_grid_image(path("a.img"), placed_header(10, 10, 0, 0), counting_pixels(10 * 10, 1));
    write("one.lst", "a.img\r\n");
    write("m.bna", "\"A\",\"x\",5\r\n1,-1\r\n3,-1\r\n3,-3\r\n1,-3\r\n1,-1\r\n");
    engine::Workbook book;
    book.sheets.resize(2);
    book.sheets[0].name = "Data";
    book.sheets[0].set(2, 3, engine::WorkbookCell::of_text("notes"));
    engine::Worksheet &stats = book.sheets[1];
    stats.name = "Stats";
    const char *const labels[] = {"stats", "code", "1"};
    for (std::size_t c = 0; c < 3; ++c) stats.set(0, c, engine::WorkbookCell::of_text(labels[c]));
    stats.set(1, 0, engine::WorkbookCell::of_text("A"));
    stats.set(1, 1, engine::WorkbookCell::of_text("x"));
    stats.set(1, 2, engine::WorkbookCell::of_number(17));
    std::string bytes, error;
    ASSERT_TRUE(engine::workbook_bytes(book, bytes, error)) << error;
    write("front.xlsx", bytes);

    const std::string command = "P T X, \"one.lst, m.bna, front.xlsx, 1\"";
    write("run.cmd", command + "\r\n" + command + "\r\n");
    const ProgramResult r = run({"run.cmd"});
    const std::string echo = "P T X,  \"one.lst, m.bna, front.xlsx, 1\"\n";
    EXPECT_EQ(r.out,
              echo +
                  "Table written in the first worksheet, \"Data\"\n"
                  "Sheet \"Stats\" holds a table of the map's names\n"
                  ".....done.\n" +
                  echo + ".....done.\ncmd file complete...\n");
    EXPECT_EQ(r.exit_code, 0);
}

// A line of a command file ends at LF, CR LF or CR alone, in any mix: each
// command runs on its own, and no output takes the next line into its name.
TEST_F(Mvp5dos, EveryLineEndEndsACommand) {
    const std::string a = "P I N, \"a.img, 3, 3, 1\"", b = "P I N, \"b.img, 3, 3, 2\"", c = "P I N, \"c.img, 3, 3, 3\"";
    const struct {
        const char *ends;
        std::string file;
    } cases[] = {
        {"LF", a + "\n" + b + "\n" + c + "\n"},
        {"CR LF", a + "\r\n" + b + "\r\n" + c + "\r\n"},
        {"CR alone", a + "\r" + b + "\r" + c + "\r"},
        {"mixed, empty lines between", a + "\r\r\n" + b + "\n\r" + c},
        {"CR alone, empty lines first and last", "\r\r" + a + "\r" + b + "\r" + c + "\r\r\r"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.ends);
        const ProgramResult r = run_file(k.file);
        EXPECT_EQ(r.out,
                  "P I N,  \"a.img, 3, 3, 1\"\n.....done.\n"
                  "P I N,  \"b.img, 3, 3, 2\"\n.....done.\n"
                  "P I N,  \"c.img, 3, 3, 3\"\n.....done.\n"
                  "cmd file complete...\n");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(entries(), (std::vector<std::string>{"a.img", "b.img", "c.img"}));
        EXPECT_EQ(pixels("c.img"), std::vector<uint8_t>(9, 3));
        for (const char *name : {"a.img", "b.img", "c.img"}) fs::remove(path(name));
    }
}

// A file whose name on disk is in Latin-1 bytes (copied from an older
// system), named by a command file in Latin-1: the decoded name names
// nothing, so the line's own bytes are tried and find it. The decoded name
// comes first, a new output takes the decoded name, and a UTF-8 line names
// only what it says.
TEST_F(Mvp5dos, ALatin1LineFindsANameAsItIsOnDisk) {
    write_image("one.img", 1, 1, 2, {3, 3});
    write_image("two.img", 1, 1, 2, {7, 7});
    const std::string latin1_list =
        "d\xe9"
        "cade.lst";
    const std::string utf8_list =
        "d\xc3\xa9"
        "cade.lst";
    const struct {
        const char *what;
        std::string line;
        bool utf8_list_there;
        std::vector<uint8_t> pixels;  // of the output, none when refused
    } cases[] = {
        {"Latin-1 line",
         "P S X, \"d\xe9"
         "cade.lst, m\xe9.img\"\r\n",
         false,
         {3, 3}},
        {"Latin-1 line with a byte-order mark",
         "\xef\xbb\xbfP S X, \"d\xe9"
         "cade.lst, m\xe9.img\"\r\n",
         false,
         {3, 3}},
        {"Latin-1 line, the decoded name there too",
         "P S X, \"d\xe9"
         "cade.lst, m\xe9.img\"\r\n",
         true,
         {7, 7}},
        {"UTF-8 line",
         "P S X, \"d\xc3\xa9"
         "cade.lst, m\xc3\xa9.img\"\r\n",
         false,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write(latin1_list, "one.img\r\n");
        if (c.utf8_list_there) write(utf8_list, "two.img\r\n");
        const ProgramResult r = run_file(c.line);
        const std::string output = "m\xc3\xa9.img";
        if (c.pixels.empty()) {
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_NE(error_of(r).find("Unable to open file " + utf8_list), std::string::npos) << r.out;
            EXPECT_NE(error_of(r).find("No such file or directory"), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.exit_code, 0) << r.out;
            EXPECT_EQ(pixels(output), c.pixels);
        }
        EXPECT_FALSE(fs::exists(path("m\xe9.img")));
        fs::remove(path(output));
        fs::remove(path(utf8_list));
    }
}

// The console's own rule for a new output named in Latin-1 on its command
// line, as in its command files: the decoded (UTF-8) name, not the bytes
// (a caller of the processing library gets its bytes).
TEST_F(Mvp5dos, ALatin1CommandLineNamesANewOutputDecoded) {
    const ProgramResult r = run({"P I N,", "n\xe9w.img, 3, 3, 1"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(entries(), std::vector<std::string>{"n\xc3\xa9w.img"});
}

// A file changed in place keeps its name on disk: a header change named
// by a Latin-1 line changes the file named in Latin-1 bytes and makes no
// file under the decoded name.
TEST_F(Mvp5dos, ALatin1LineChangesAFileNamedInLatin1) {
    const std::string on_disk = "\xe9t\xe9.img";
    engine::OrbHeader h;
    h.WIDTH = h.HEIGHT = 2;
    write(on_disk, orb_file_bytes(h, std::string(4, '\x05')));
    const ProgramResult r = run_file("P H C, \"\xe9t\xe9.img, TITLE, Nord\"\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(read(on_disk).substr(engine::orb_offset::TITLE, 4), "Nord");
    EXPECT_EQ(entries(), std::vector<std::string>{on_disk});
}

}  // namespace VELDRA_TEST_FILE
