#include "image/image_list.h"

#include <gtest/gtest.h>

#include "common/engine_error.h"
#include "orb_fixture.h"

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

struct ListCase {
    const char *what;
    std::string content;
    Entries expected;  // (label, file name)
};

}  // namespace

TEST_F(ImageList, LinesBecomeEntries) {
    const ListCase cases[] = {
        {"single line with a comma", "A,img1.img", {{"A", "img1.img"}}},
        {"header of the list builder", "Files, A\r\n1, a.img\r\n2, b.img\r\n", {{"1", "a.img"}, {"2", "b.img"}}},
        {"names without commas", "a.img\nb.img\n", {{"1", "a.img"}, {"2", "b.img"}}},
        {"blank line between", "a.img\n\nb.img\n", {{"1", "a.img"}, {"2", ""}, {"3", "b.img"}}},
        {"header then a line without comma", "LIST, A\na.img\n", {{"a.img", ""}}},
        {"blanks kept inside tokens", " X , c.img ,more text\n", {{"X ", "c.img "}}},
        {"name kept untrimmed without comma", " a.img \n", {{"1", " a.img "}}},
        {"long label cut to 80", std::string(100, 'L') + ",x.img", {{std::string(80, 'L'), "x.img"}}},
        {"empty file", "", {}},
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


TEST_F(ImageList, AListHoldsAtMost255Lines) {
    std::string lines;
    for (int i = 1; i <= 255; ++i) lines += std::string("f").append(std::to_string(i)).append(".img\n");
    EXPECT_EQ(read(lines).size(), 255u);
    std::string p = path("long.txt");
    write_bytes(p, lines + "one.too.many\n");
    TextFile f;
    ASSERT_TRUE(OpenText(f, p, kRead));
    file_list list;
    EXPECT_THROW(read_list_file(list, f), RangeError);
    EXPECT_EQ(list.count(), 255);
}
