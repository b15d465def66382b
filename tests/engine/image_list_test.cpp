#include "image/image_list.h"

#include <gtest/gtest.h>

#include "common/engine_error.h"
#include "common/runaway.h"
#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

class ImageList : public TempDirTest {
protected:
    std::vector<std::pair<std::string, std::string>> read(const std::string &content) {
        std::string p = path("list.txt");
        write_bytes(p, content);
        TextFile f;
        EXPECT_TRUE(OpenText(f, p, kRead));
        file_list list;
        EXPECT_TRUE(read_list_file(list, f));
        std::vector<std::pair<std::string, std::string>> out;
        for (const list_entry &e : list.entries()) out.emplace_back(e.label, e.file_name);
        return out;
    }
};

using Entries = std::vector<std::pair<std::string, std::string>>;

// The messages a command shows, one a line.
std::string shown_messages;
void record_shown_message(const char *, const char *text) { shown_messages.append(text).append("\n"); }

struct ListCase {
    const char *what;
    std::string content;
    Entries expected;  // (label, file name)
};

}  // namespace

TEST_F(ImageList, LinesBecomeEntries) {
    const std::string mark = "\xef\xbb\xbf";
    const ListCase cases[] = {
        {"single line with a comma", "A,img1.img", {{"A", "img1.img"}}},
        {"header of the list builder", "Files, A\r\n1, a.img\r\n2, b.img\r\n", {{"1", "a.img"}, {"2", "b.img"}}},
        {"names without commas", "a.img\nb.img\n", {{"1", "a.img"}, {"2", "b.img"}}},
        {"lines ended by CR alone", "a.img\rb.img\r", {{"1", "a.img"}, {"2", "b.img"}}},
        {"a header ended by CR alone", "Files, A\r1, a.img\r2, b.img", {{"1", "a.img"}, {"2", "b.img"}}},
        {"one line and its CR LF is no header", "A,img1.img\r\n", {{"A", "img1.img"}}},
        {"one line and its CR is no header", "A,img1.img\r", {{"A", "img1.img"}}},
        {"blank line between", "a.img\n\nb.img\n", {{"1", "a.img"}, {"2", ""}, {"3", "b.img"}}},
        {"header then a line without comma", "LIST, A\na.img\n", {{"a.img", ""}}},
        {"blanks kept inside tokens", " X , c.img ,more text\n", {{"X ", "c.img "}}},
        {"name kept untrimmed without comma", " a.img \n", {{"1", " a.img "}}},
        {"long label cut to 80", std::string(100, 'L') + ",x.img", {{std::string(80, 'L'), "x.img"}}},
        {"empty file", "", {}},
        // A byte-order mark before the first line is no part of it; inside
        // a line or before a later one it is as it stands.
        {"a mark before names", mark + "geo.orb\r\nb.img\r\n", {{"1", "geo.orb"}, {"2", "b.img"}}},
        {"a mark before a Latin-1 name", mark + "d\xe9.img\r\n", {{"1", "d\xe9.img"}}},
        {"a mark before a header", mark + "Files, A\r\n1, a.img\r\n", {{"1", "a.img"}}},
        {"a mark before a label", mark + "A,img1.img", {{"A", "img1.img"}}},
        {"a mark before a later line", "a.img\n" + mark + "b.img\n", {{"1", "a.img"}, {"2", mark + "b.img"}}},
        {"a mark alone", mark, {}},
    };
    for (const ListCase &c : cases) EXPECT_EQ(read(c.content), c.expected) << c.what;
}

TEST_F(ImageList, WalkingWrapsRound) {
    file_list list;
    list.list_add("a", "1");
    list.list_add("b", "2");
    list.list_add("c", "3");
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.list_first(), "a");
    EXPECT_EQ(list.list_next(), "b");
    EXPECT_EQ(list.list_cursor().label, "2");
    EXPECT_EQ(list.list_next(), "c");
    EXPECT_EQ(list.list_next(), "a");
    list.list_append("");
    EXPECT_EQ(list.count(), 4);  // an empty name counts too
    list.list_free();
    EXPECT_EQ(list.count(), 0);
}

TEST_F(ImageList, AListHoldsAtMost255EntriesBesideItsHeader) {
    std::string names, rows;
    for (int i = 1; i <= 255; ++i) {
        const std::string number = std::to_string(i);
        names.append("f").append(number).append(".img\n");
        rows.append(number).append(", f").append(number).append(".img\n");
    }
    const struct {
        const char *what;
        std::string content;
        std::size_t entries;  // read before the failure, or in all
        bool fails;
    } cases[] = {
        {"255 names", names, 255, false},
        {"a 256th name", names + "one.too.many\n", 255, true},
        {"a header and 255 rows", "Files, A\n" + rows, 255, false},
        {"a header and a 256th row", "Files, A\n" + rows + "256, g.img\n", 255, true},
        {"a blank 256th line is an entry too", names + "\n\n", 255, true},
    };
    const std::string p = path("long.txt");
    for (const auto &c : cases) {
        write_bytes(p, c.content);
        TextFile f;
        ASSERT_TRUE(OpenText(f, p, kRead)) << c.what;
        file_list list;
        if (c.fails)
            EXPECT_THROW(read_list_file(list, f), RangeError) << c.what;
        else
            EXPECT_TRUE(read_list_file(list, f)) << c.what;
        EXPECT_EQ(list.count(), int32_t(c.entries)) << c.what;
        EXPECT_EQ(list.entries().back().label, "255") << c.what;
    }
}

// A file name cut to 255 characters could name another file, so a longer
// line is refused, naming the list file and the line; the entries before
// it are kept.
TEST_F(ImageList, LinesLongerThan255AreRefusedNamingTheListAndTheLine) {
    const std::string p = path("long.txt");
    const std::string name(250, 'n');
    const struct {
        const char *what;
        std::string content;
        int line;  // the refused line, 0 when the list reads
        Entries read_before;
    } cases[] = {
        {"a name of 255 characters",
         std::string(255, 'x') + "\r\nb.img\n",
         0,
         {{"1", std::string(255, 'x')}, {"2", "b.img"}}},
        {"a name of 255 characters after a byte-order mark",
         "\xef\xbb\xbf" + std::string(255, 'x') + "\r\n",
         0,
         {{"1", std::string(255, 'x')}}},
        {"a name of 256 characters after a byte-order mark", "\xef\xbb\xbf" + std::string(256, 'x') + "\r\n", 1, {}},
        {"a name of 256 characters whose cut names another file",
         "a.img\n" + std::string(250, '.') + "/a.imgX\n",
         2,
         {{"1", "a.img"}}},
        {"a labelled line", "a.img\n1, " + name + ".img, more\n", 2, {{"1", "a.img"}}},
        {"a third line", "a.img\nb.img\n" + std::string(300, 'x') + "\nc.img\n", 3, {{"1", "a.img"}, {"2", "b.img"}}},
        {"a line of 60,000 characters", std::string(60000, 'y') + "\r\nb.img", 1, {}},
        {"after a header", "Files, A\n1, " + name + ".img\n", 2, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(p, c.content);
        TextFile f;
        ASSERT_TRUE(OpenText(f, p, kRead));
        file_list list;
        if (c.line == 0) {
            EXPECT_TRUE(read_list_file(list, f));
        } else {
            try {
                read_list_file(list, f);
                ADD_FAILURE() << "a long line was read";
            } catch (const RangeError &e) {
                EXPECT_EQ(
                    std::string(e.what()),
                    "Line " + std::to_string(c.line) + " of the list file " + p + " is longer than 255 characters");
            }
        }
        Entries read_back;
        for (const list_entry &e : list.entries()) read_back.emplace_back(e.label, e.file_name);
        EXPECT_EQ(read_back, c.read_before);
    }
    // A long header line is skipped as a whole.
    EXPECT_EQ(read("LIST, " + std::string(400, 'A') + "\n1, a.img\n"), (Entries{{"1", "a.img"}}));
    // A line longer than a text file's longest line is no text and is
    // refused, not read on for ever.
    write_bytes(p, "a.img\n" + std::string(kMaxTextLine + 1, '\0'));
    TextFile f;
    ASSERT_TRUE(OpenText(f, p, kRead));
    file_list list;
    try {
        read_list_file(list, f);
        ADD_FAILURE() << "a line without an end was read";
    } catch (const LineTooLong &e) {
        EXPECT_EQ(std::string(e.what()), "Line 2 of " + p + " is longer than 1048576 bytes");
    }
    EXPECT_EQ(list.count(), 1);
}

// Names written with "\" open as the main program opens them: as written
// when such a file exists, else with "/" when that one exists.
TEST_F(ImageList, BackslashesInNamesReadAsSlashesWhenOnlyThatFileExists) {
    std::filesystem::create_directories(path("sub"));
    write_bytes(path("sub/a.img"), "a");
    write_bytes(path("sub\\b.img"), "b");  // a name that holds a backslash
    const std::string dir = path("");
    EXPECT_EQ(read(dir + "sub\\a.img\n" + dir + "sub\\b.img\n" + dir + "sub\\none.img\n"),
              (Entries{{"1", dir + "sub/a.img"}, {"2", dir + "sub\\b.img"}, {"3", dir + "sub\\none.img"}}));
    EXPECT_EQ(read("Files, A\n1, " + dir + "sub\\a.img\n"), (Entries{{"1", dir + "sub/a.img"}}));
}

// A list of label and path takes its first line as its header when more
// lines follow, also a line that names an image as the lines after it do:
// a list written without its header loses its first image. Read by name,
// it says so in one message line where the header's path part names a
// file, and goes on with the entries after it.
TEST_F(ImageList, AHeaderThatNamesAnImageIsToldInOneLine) {
    std::filesystem::create_directories(path("sub"));
    std::filesystem::create_directories(path("folder.img"));
    for (const char *image : {"d19.img", "d20.img", "d21.img", "sub/a.img"}) write_bytes(path(image), "i");
    const std::string d = path("");
    const std::string long_list = "sahel_dekads_of_the_rainy_season_2026.lst";
    const struct {
        const char *what;
        std::string list, content;
        std::size_t entries;
        std::string told;  // the message line, "" for none
    } cases[] = {
        {"three labelled lines without their header",
         "lab4.lst",
         "dek19," + d + "d19.img\r\ndek20," + d + "d20.img\r\ndek21," + d + "d21.img\r\n",
         2,
         "The first line of lab4.lst, dek19, is the list's header, not an image"},
        {"the header's path part after blanks",
         "lab4.lst",
         "\t dek19 ,  " + d + "d19.img, x\ndek20," + d + "d20.img\n",
         1,
         "The first line of lab4.lst, dek19 , is the list's header, not an image"},
        {"a path written with backslashes",
         "b.lst",
         "top," + d + "sub\\a.img\n1," + d + "d20.img\n",
         1,
         "The first line of b.lst, top, is the list's header, not an image"},
        {"a long list name and label shortened to the line's 80 bytes",
         long_list,
         "dekad_nineteen_of_2026," + d + "d19.img\ndek20," + d + "d20.img\n",
         1,
         "The first line of sahel....lst, dekad...2026, is the list's header, not an image"},
        {"a header of column names", "h.lst", "label,path\ndek19," + d + "d19.img\n", 1, ""},
        {"the list builder's header", "h.lst", "Files, A\r\n1, " + d + "d19.img\r\n", 1, ""},
        {"a header naming a folder", "h.lst", "x," + d + "folder.img\n1," + d + "d19.img\n", 1, ""},
        {"a header without a path", "h.lst", "x,\n1," + d + "d19.img\n", 1, ""},
        {"a list of one labelled line has no header", "one.lst", "dek19," + d + "d19.img\n", 1, ""},
        {"names without commas have no header", "p.lst", d + "d19.img\n" + d + "d20.img\n", 2, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(path(c.list), c.content);
        shown_messages.clear();
        set_message_handler(record_shown_message);
        file_list list;
        const bool read = read_list_file(list, path(c.list));
        set_message_handler(nullptr);
        EXPECT_TRUE(read) << dll_error_message();
        EXPECT_EQ(list.count(), int32_t(c.entries));
        EXPECT_EQ(shown_messages, c.told.empty() ? "" : c.told + "\n");
        EXPECT_LE(c.told.size(), 80u);
    }
}

}  // namespace VELDRA_TEST_FILE
