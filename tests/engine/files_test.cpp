#include "common/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/pending_error.h"

namespace VELDRA_TEST_FILE {

using namespace engine;
namespace fs = std::filesystem;

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("veldra_files_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        clear_dll_error();
    }
    void TearDown() override {
        fs::remove_all(dir_);
        clear_dll_error();
    }
    std::string path(const char *name) { return (dir_ / name).string(); }
    void write(const std::string &p, const std::string &bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    fs::path dir_;
};

}  // namespace

TEST_F(Files, UpdateModeCreatesAMissingFile) {
    BinaryFile f;
    ASSERT_TRUE(OpenFile(f, path("new.bin"), kUpdate));
    EXPECT_EQ(f.size(), 0);
    EXPECT_TRUE(file_write_exactly(f, "abc", 3));
    EXPECT_TRUE(CloseFile(f));
    EXPECT_EQ(fs::file_size(path("new.bin")), 3u);
}

TEST_F(Files, ReadOnlyFileIsNeitherTruncatedNorOpenedForWriting) {
    std::string p = path("ro.bin");
    write(p, "keep");
    ::chmod(p.c_str(), 0444);
    for (int mode : {kCreate, kUpdate}) {
        BinaryFile f;
        EXPECT_FALSE(OpenFile(f, p, mode));
        EXPECT_EQ(dll_error_message(), "File \"" + p + "\" is read-only.");
        EXPECT_EQ(dll_error_routine(), "Common.OpenFile");
    }
    EXPECT_EQ(fs::file_size(p), 4u);
}

TEST_F(Files, OpenErrorsNameTheFile) {
    BinaryFile b;
    EXPECT_FALSE(OpenFile(b, path("missing"), kRead));
    EXPECT_EQ(dll_error_message(), "Unable to open file \"" + path("missing") + "\": No such file or directory.");
    TextFile t;
    EXPECT_FALSE(OpenText(t, path("missing"), kRead));
    EXPECT_EQ(dll_error_message(), "Unable to open file " + path("missing") + ": No such file or directory");
    EXPECT_EQ(dll_error_routine(), "Common.OpenText");
    EXPECT_FALSE(OpenFile(b, "", kRead));
    EXPECT_EQ(dll_error_message(), "No file specified.");
}

TEST_F(Files, ADirectoryDoesNotOpenAsAFile) {
    const std::string d = path("folder");
    fs::create_directories(d);
    for (int mode : {kRead, kCreate, kUpdate}) {
        clear_dll_error();
        BinaryFile b;
        EXPECT_FALSE(OpenFile(b, d, mode)) << mode;
        EXPECT_FALSE(b.is_open()) << mode;
        EXPECT_EQ(dll_error_message(), "Unable to open file \"" + d + "\": Is a directory.") << mode;
        EXPECT_EQ(dll_error_routine(), "Common.OpenFile") << mode;
        clear_dll_error();
        TextFile t;
        EXPECT_FALSE(OpenText(t, d, mode)) << mode;
        EXPECT_FALSE(t.is_open()) << mode;
        EXPECT_EQ(dll_error_message(), "Unable to open file " + d + ": Is a directory") << mode;
        EXPECT_EQ(dll_error_routine(), "Common.OpenText") << mode;
    }
    EXPECT_TRUE(fs::is_directory(d));
}

// A file opened to be read by position refuses what kRead refuses, with the
// same messages, and reads the same bytes through its stream (which keeps
// no buffer) as by position.
TEST_F(Files, ReadingByPositionOpensAndReadsAsReadingDoes) {
    write(path("ten"), "0123456789");
    fs::create_directories(path("folder"));
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0) << std::strerror(errno);
    for (const char *name : {"missing", "folder", "pipe"}) {
        std::string messages[2];
        for (int k = 0; k < 2; ++k) {
            clear_dll_error();
            BinaryFile f;
            EXPECT_FALSE(OpenFile(f, path(name), k == 0 ? kRead : kReadByPosition)) << name;
            EXPECT_FALSE(f.is_open()) << name;
            EXPECT_EQ(dll_error_routine(), "Common.OpenFile") << name;
            messages[k] = dll_error_message();
        }
        EXPECT_EQ(messages[1], messages[0]) << name;
    }
    BinaryFile f;
    ASSERT_TRUE(OpenFile(f, path("ten"), kReadByPosition));
    char head[4] = {}, middle[3] = {}, rest[6] = {};
    ASSERT_TRUE(file_read_exactly(f, head, 3));
    EXPECT_EQ(std::string(head), "012");
    EXPECT_EQ(read_at(f, middle, 2, 5), 0);
    EXPECT_EQ(std::string(middle), "56");
    EXPECT_EQ(f.position(), 3);
    EXPECT_EQ(f.size(), 10);
    EXPECT_EQ(file_read(f, rest, 5), 5);
    EXPECT_EQ(std::string(rest), "34567");
    EXPECT_EQ(read_at(f, middle, 2, 9), kReadPastEnd);
}

TEST_F(Files, ReadUptoReadsOnlyWhenEnoughRemains) {
    write(path("ten"), "0123456789");
    BinaryFile f;
    ASSERT_TRUE(OpenFile(f, path("ten"), kRead));
    char buffer[16] = {};
    EXPECT_TRUE(file_read_upto(f, buffer, 10));
    f.seek(1);
    EXPECT_FALSE(file_read_upto(f, buffer, 10));
    EXPECT_EQ(f.position(), 1);
    EXPECT_EQ(dll_status(), 1);
    EXPECT_FALSE(file_read_exactly(f, buffer, 10));
    EXPECT_EQ(dll_error_routine(), "Common.file_read_exactly");
}

TEST_F(Files, TextLinesEndInCrLfAndReadBothEndings) {
    TextFile t;
    ASSERT_TRUE(OpenText(t, path("t.txt"), kCreate));
    t.write_line("one");
    ASSERT_TRUE(CloseText(t));
    std::ifstream in(path("t.txt"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, "one\r\n");

    write(path("mixed.txt"), "a\r\nb\nc");
    ASSERT_TRUE(OpenText(t, path("mixed.txt"), kRead));
    std::string line, all;
    while (t.read_line(line)) all += line + "|";
    EXPECT_EQ(all, "a|b|c|");
}

// A line ends at LF, CR LF or CR alone, in any mix: each end is one end (a
// CR LF is not two), an end at the end of the text adds no empty line, and
// two ends in a row hold an empty line between them. Read whole, read a
// character at a time (which counts the same lines) and passed over.
TEST_F(Files, EveryLineEndEndsALine) {
    const struct {
        const char *what;
        std::string text;
        std::vector<std::string> lines;
        bool last_ended;
    } cases[] = {
        {"LF", "a\nb\n", {"a", "b"}, true},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}, true},
        {"CR alone", "a\rb\rc\r", {"a", "b", "c"}, true},
        {"mixed", "a\rb\r\nc\nd", {"a", "b", "c", "d"}, false},
        {"CR at the end", "a\nb\r", {"a", "b"}, true},
        {"no end at the end", "a\rb", {"a", "b"}, false},
        {"empty lines between CRs", "a\r\r\rb\r", {"a", "", "", "b"}, true},
        {"empty lines between CR LFs", "a\r\n\r\nb\r\n", {"a", "", "b"}, true},
        {"LF then CR is two ends", "a\n\rb", {"a", "", "b"}, false},
        {"empty lines first", "\r\n\ra", {"", "", "a"}, false},
        {"an end alone", "\r", {""}, true},
        {"nothing", "", {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write(path("t.txt"), c.text);
        TextFile t;
        ASSERT_TRUE(OpenText(t, path("t.txt"), kRead));
        std::vector<std::string> lines;
        for (std::string line; t.read_line(line);) {
            lines.push_back(line);
            // The stream stands past the whole end: the LF of a CR LF is
            // not left to look like more text.
            if (lines.size() == c.lines.size()) {
                EXPECT_TRUE(t.eof());
            }
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(t.line_number(), static_cast<int64_t>(c.lines.size()));
        EXPECT_EQ(t.line_ended(), c.last_ended);

        ASSERT_TRUE(ResetText(t));
        std::string bytes;
        for (int b; (b = t.read_char()) != EOF;) bytes += static_cast<char>(b);
        EXPECT_EQ(bytes, c.text);
        EXPECT_EQ(t.line_number(), static_cast<int64_t>(c.lines.size()));

        ASSERT_TRUE(ResetText(t));
        for (std::size_t k = 0; k < c.lines.size(); ++k) t.pass_over_line();
        EXPECT_TRUE(t.eof());
    }
}

TEST_F(Files, BoundedLinesAreReadNoFurtherThanTheLimit) {
    using Line = TextFile::Line;
    const struct {
        std::string text;
        Line first;
        std::string line;
    } cases[] = {
        {"abc\r\nnext\n", Line::kRead, "abc"},  // at the limit, with or without CR
        {"abc\nnext\n", Line::kRead, "abc"},
        {"abc", Line::kRead, "abc"},
        {"abc\rnext\n", Line::kRead, "abc"},
        {"abcd\r\nnext\n", Line::kTooLong, "abc"},
        {"abcd", Line::kTooLong, "abc"},
        {"", Line::kEnd, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        write(path("t.txt"), c.text);
        TextFile f;
        ASSERT_TRUE(OpenText(f, path("t.txt"), kRead));
        std::string line;
        EXPECT_EQ(f.read_line_within(line, 3), c.first);
        EXPECT_EQ(line, c.line);
        if (c.first == Line::kRead && c.text.find("next") != std::string::npos) {
            EXPECT_EQ(f.read_line_within(line, 3), Line::kTooLong);  // "next" has 4
        }
        if (c.first == Line::kTooLong) {
            // The rest of the line stays for pass_over_line, and its end.
            f.pass_over_line();
            EXPECT_EQ(f.read_line_within(line, 3) == Line::kEnd, c.text.find("next") == std::string::npos);
        }
    }
    // A file without line breaks: reading stops at the limit.
    write(path("nolf.txt"), std::string(100000, '\0'));
    TextFile nolf;
    ASSERT_TRUE(OpenText(nolf, path("nolf.txt"), kRead));
    std::string line;
    EXPECT_EQ(nolf.read_line_within(line, 255), Line::kTooLong);
    EXPECT_LE(line.size(), 256u);
}

// However a text is read (whole lines, lines cut to a format's limit, a
// line passed over, character by character), no line is read beyond
// kMaxTextLine bytes: a longer one is refused naming the file and the
// line, and a line of exactly that length still reads, whether it ends in
// LF, CR LF or CR (the end is no part of the line).
TEST_F(Files, EveryTextReadStopsAtTheLongestLine) {
    using Read = void (*)(TextFile &);
    const struct {
        const char *how;
        Read read;
    } reads[] = {
        {"whole lines",
         [](TextFile &t) {
             std::string line;
             while (t.read_line(line)) {}
         }},
        {"cut lines",
         [](TextFile &t) {
             std::string line;
             while (t.read_line_cut(line, 5)) {}
         }},
        {"passed over",
         [](TextFile &t) {
             std::string line;
             TextFile::Line read;
             while ((read = t.read_line_within(line, 5)) != TextFile::Line::kEnd)
                 if (read == TextFile::Line::kTooLong) t.pass_over_line();
         }},
        {"characters",
         [](TextFile &t) {
             while (t.read_char() != EOF) {}
         }},
    };
    const std::string longest(kMaxTextLine, 'x');
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        write(path("longest.txt"), "ok" + end + longest + end + "z");
        write(path("over.txt"), "ok" + end + longest + "x" + end + "z" + end);
        // Each line is measured on its own, whatever ends it.
        write(path("two.txt"), "ok" + end + longest + "\r" + longest + "\n" + longest + end);
        write(path("after.txt"), "ok" + end + longest + "\rz\n" + longest + "x" + end);
        for (const auto &r : reads) {
            SCOPED_TRACE(r.how + (end == "\n" ? std::string(", LF") : end == "\r" ? ", CR" : ", CR LF"));
            TextFile t;
            ASSERT_TRUE(OpenText(t, path("longest.txt"), kRead));
            r.read(t);
            EXPECT_EQ(t.line_number(), 3);
            ASSERT_TRUE(OpenText(t, path("two.txt"), kRead));
            r.read(t);
            EXPECT_EQ(t.line_number(), 4);
            for (const char *name : {"over.txt", "after.txt"}) {
                ASSERT_TRUE(OpenText(t, path(name), kRead));
                try {
                    r.read(t);
                    ADD_FAILURE() << "a line longer than the limit was read from " << name;
                } catch (const LineTooLong &e) {
                    const int line = std::string(name) == "over.txt" ? 2 : 4;
                    EXPECT_EQ(std::string(e.what()),
                              "Line " + std::to_string(line) + " of " + path(name) + " is longer than 1048576 bytes");
                }
            }
        }
    }
    // Read whole, the longest line is all there.
    TextFile t;
    ASSERT_TRUE(OpenText(t, path("longest.txt"), kRead));
    std::string line;
    ASSERT_TRUE(t.read_line(line));
    ASSERT_TRUE(t.read_line(line));
    EXPECT_EQ(line.size(), kMaxTextLine);
}

// A text is read only from a regular file: a pipe (even one without a
// writer, which would keep a plain open waiting) and a device are refused
// at once with the reason, a folder and a missing file as before.
TEST_F(Files, TextReadingRefusesPipesAndDevicesWithoutWaiting) {
    const std::string pipe = path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    // Held open at both ends, so that a reader which opened it anyway would
    // fail this test instead of waiting for ever.
    const int held = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0) << std::strerror(errno);
    fs::create_symlink("/dev/zero", path("zero"));
    write(path("plain.txt"), "a\n");
    fs::create_directories(path("folder"));
    for (const char *name : {"pipe", "zero"}) {
        SCOPED_TRACE(name);
        clear_dll_error();
        TextFile t;
        EXPECT_FALSE(OpenText(t, path(name), kRead));
        EXPECT_FALSE(t.is_open());
        EXPECT_EQ(dll_error_message(), "Unable to open file " + path(name) + ": it is not a regular file");
        EXPECT_EQ(dll_error_routine(), "Common.OpenText");
        EXPECT_EQ(refusal_reason(path(name)), "it is not a regular file");
        // Nor does reading it again from its start open it.
        AdoptText(t, nullptr, path(name));
        EXPECT_FALSE(ResetText(t));
        EXPECT_FALSE(t.is_open());
    }
    EXPECT_EQ(refusal_reason(path("plain.txt")), "");
    EXPECT_EQ(refusal_reason(path("folder")), "Is a directory");
    EXPECT_EQ(refusal_reason(path("missing")), "No such file or directory");
    ::close(held);
}

TEST_F(Files, TheWriteSeamFailsTheNthWriteAndEveryLaterOne) {
    BinaryFile f;
    ASSERT_TRUE(OpenFile(f, path("w.bin"), kCreate));
    {
        FailWritesFrom seam(2);
        EXPECT_TRUE(file_write_exactly(f, "a", 1));
        EXPECT_FALSE(file_write_exactly(f, "b", 1));
        EXPECT_EQ(dll_error_routine(), "Common.file_write_exactly");
        EXPECT_NE(dll_error_message().find(std::strerror(ENOSPC)), std::string::npos) << dll_error_message();
        EXPECT_FALSE(file_write_exactly(f, "c", 1));
    }
    EXPECT_TRUE(file_write_exactly(f, "d", 1));  // the seam is gone with its scope
    EXPECT_TRUE(CloseFile(f));
    std::ifstream in(path("w.bin"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ad");
}

// Beginning the writeback hands the buffered bytes to the system (the file
// has them while still open); where they cannot be handed over (a full
// disk), it fails as a write does.
TEST_F(Files, WritebackHandsOverTheBufferedBytesOrFailsAsAWrite) {
    BinaryFile f;
    ASSERT_TRUE(OpenFile(f, path("b.bin"), kCreate));
    ASSERT_TRUE(file_write_exactly(f, "abc", 3));
    EXPECT_TRUE(begin_writeback(f));
    EXPECT_EQ(fs::file_size(path("b.bin")), 3u);
    EXPECT_TRUE(CloseFile(f));

    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    BinaryFile full;
    ASSERT_TRUE(OpenFile(full, "/dev/full", kCreate));
    ASSERT_TRUE(file_write_exactly(full, "x", 1));  // held in the stream's buffer
    EXPECT_FALSE(begin_writeback(full));
    EXPECT_EQ(dll_error_routine(), "Common.file_write_exactly");
    EXPECT_NE(dll_error_message().find(std::strerror(ENOSPC)), std::string::npos) << dll_error_message();
}

TEST_F(Files, BoundedLinesKeepTheirStartAndCountLines) {
    // Lines at the limit, one character over it (with and without CR),
    // far over it, and a last line without a line break.
    write(path("long.txt"),
          "abc\r\n" + std::string(10, 'x') + "\r\nabcde\r\nabcdef\nabcdef\r\n" + std::string(100, 'y') + "\nz");
    TextFile t;
    ASSERT_TRUE(OpenText(t, path("long.txt"), kRead));
    std::string line;
    const char *expected[] = {"abc", "xxxxx", "abcde", "abcde", "abcde", "yyyyy", "z"};
    for (const char *e : expected) {
        ASSERT_TRUE(t.read_line_cut(line, 5));
        EXPECT_EQ(line, e);
    }
    EXPECT_EQ(t.line_number(), 7);
    EXPECT_FALSE(t.read_line_cut(line, 5));
    EXPECT_EQ(t.line_number(), 7);
    ASSERT_TRUE(ResetText(t));
    EXPECT_EQ(t.line_number(), 0);
}

}  // namespace VELDRA_TEST_FILE
