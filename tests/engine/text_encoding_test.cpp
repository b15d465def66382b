#include "common/text_encoding.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(TextEncoding, TextsBecomeUtf8) {
    const struct {
        const char *what;
        std::string bytes, whole, cut;  // text_to_utf8 and cut_text_to_utf8
    } cases[] = {
        {"ASCII", "Nord", "Nord", "Nord"},
        {"Latin-1",
         "R\xe9gion C\xf4te \xff",
         "R\xc3\xa9gion C\xc3\xb4te \xc3\xbf",
         "R\xc3\xa9gion C\xc3\xb4te \xc3\xbf"},
        {"UTF-8 of two, three and four bytes",
         "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8d",
         "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8d",
         "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8d"},
        {"an encoded surrogate is no UTF-8", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80", "\xc3\xad\xc2\xa0\xc2\x80"},
        {"an overlong form is no UTF-8", "\xc0\xaf", "\xc3\x80\xc2\xaf", "\xc3\x80\xc2\xaf"},
        // Cut inside the last character: dropped when the rest is UTF-8.
        {"UTF-8 cut inside a three-byte character",
         "\xc3\xa9t\xe2\x82",
         "\xc3\x83\xc2\xa9t\xc3\xa2\xc2\x82",
         "\xc3\xa9t"},
        {"UTF-8 cut after a lead byte", "ab\xf0", "ab\xc3\xb0", "ab"},
        // A text that is no UTF-8 before its end stays Latin-1 whole.
        {"Latin-1 ending in a lead byte", "\xe9t\xe9", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
        {"a lone continuation byte at the end", "ab\xa9", "ab\xc2\xa9", "ab\xc2\xa9"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text_to_utf8(c.bytes), c.whole) << c.what;
        EXPECT_EQ(cut_text_to_utf8(c.bytes), c.cut) << c.what;
    }
}

TEST(TextEncoding, CutsCountCharacters) {
    const struct {
        std::string text;
        std::size_t characters;
        std::string kept;
    } cases[] = {
        {"abc", 2, "ab"},
        {"abc", 3, "abc"},
        {"abc", 9, "abc"},
        {"\xc3\xa9t\xc3\xa9", 2, "\xc3\xa9t"},
        {"\xf0\x9f\x8c\x8d\xe2\x82\xac", 1, "\xf0\x9f\x8c\x8d"},
        {"\xc3\xa9", 0, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(utf8_characters(c.text, c.characters), c.kept) << c.text;
}

// A line as the main program reads one: a byte-order mark at its start is
// dropped when the line is UTF-8; in a Latin-1 line those bytes are
// characters like any other.
TEST(TextEncoding, LinesLoseTheirByteOrderMark) {
    const struct {
        const char *what;
        std::string bytes, line;
    } cases[] = {
        {"UTF-8 with a mark", "\xef\xbb\xbfP H C, \"R\xc3\xa9gion\"", "P H C, \"R\xc3\xa9gion\""},
        {"ASCII with a mark",
         "\xef\xbb\xbf"
         "abc",
         "abc"},
        {"a mark alone", "\xef\xbb\xbf", ""},
        {"a mark inside stays", "a\xef\xbb\xbf", "a\xef\xbb\xbf"},
        {"Latin-1 whose first bytes look like a mark",
         "\xef\xbb\xbfR\xe9gion",
         "\xc3\xaf\xc2\xbb\xc2\xbfR\xc3\xa9gion"},
        {"Latin-1", "R\xe9gion", "R\xc3\xa9gion"},
    };
    for (const auto &c : cases) EXPECT_EQ(line_to_utf8(c.bytes), c.line) << c.what;
}
