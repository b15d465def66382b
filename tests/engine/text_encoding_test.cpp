#include "common/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace VELDRA_TEST_FILE {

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

TEST(TextEncoding, ValidUtf8) {
    const struct {
        const char *what;
        std::string text;
        bool valid;
    } cases[] = {
        {"ASCII", "plain", true},
        {"nothing", "", true},
        {"a NUL", std::string("a\0b", 3), true},
        {"two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8d", true},
        {"the last code point", "\xf4\x8f\xbf\xbf", true},
        {"a character cut short", "\xe2\x82", false},
        {"a lone continuation byte", "a\x80", false},
        {"a lead byte followed by no continuation", "\xc3t", false},
        {"an overlong form of two bytes", "\xc0\xaf", false},
        {"an overlong form of three bytes", "\xe0\x80\xaf", false},
        {"an overlong form of four bytes", "\xf0\x8f\xbf\xbf", false},
        {"an encoded surrogate", "\xed\xa0\x80", false},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
        {"a byte that begins nothing", "\xf5\x80\x80\x80", false},
        {"Latin-1", "R\xe9gion", false},
    };
    for (const auto &c : cases) EXPECT_EQ(is_utf8(c.text), c.valid) << c.what;
}

// Each character decoded where it begins: its code and its length, or
// none where is_utf8 finds no valid character (a text is valid exactly
// when its characters decode one after the other to its end).
TEST(TextEncoding, CharactersDecodedWhereTheyBegin) {
    const struct {
        const char *what;
        std::string text;
        std::size_t at;
        std::optional<char32_t> code;  // none: no character begins there
        std::size_t length = 0;
    } cases[] = {
        {"ASCII", "ab", 1, U'b', 1},
        {"a NUL", std::string("\0", 1), 0, U'\0', 1},
        {"the last of one byte", "\x7f", 0, 0x7F, 1},
        {"the first of two bytes", "\xc2\x80", 0, 0x80, 2},
        {"two bytes after ASCII", "a\xc3\xa9z", 1, 0xE9, 2},
        {"the last of two bytes", "\xdf\xbf", 0, 0x7FF, 2},
        {"the first of three bytes", "\xe0\xa0\x80", 0, 0x800, 3},
        {"the euro sign", "\xe2\x82\xac", 0, 0x20AC, 3},
        {"just below the surrogates", "\xed\x9f\xbf", 0, 0xD7FF, 3},
        {"just above the surrogates", "\xee\x80\x80", 0, 0xE000, 3},
        {"the first of four bytes", "\xf0\x90\x80\x80", 0, 0x10000, 4},
        {"the last code point", "\xf4\x8f\xbf\xbf", 0, 0x10FFFF, 4},
        {"a continuation byte", "\xc3\xa9", 1, std::nullopt},
        {"a lead of an overlong form (C0)", "\xc0\xaf", 0, std::nullopt},
        {"a lead of an overlong form (C1)", "\xc1\xbf", 0, std::nullopt},
        {"a byte beyond every lead (F5)", "\xf5\x80\x80\x80", 0, std::nullopt},
        {"the byte FF", "\xff", 0, std::nullopt},
        {"Latin-1", "R\xe9gion", 1, std::nullopt},
        {"cut short by the end", "ab\xe2\x82", 2, std::nullopt},
        {"a lead byte at the end", "\xf0", 0, std::nullopt},
        {"a lead byte followed by ASCII", "\xc3t", 0, std::nullopt},
        {"a lead byte followed by another lead", "\xe2\xc3\xa9", 0, std::nullopt},
        {"an overlong form of three bytes", "\xe0\x80\xaf", 0, std::nullopt},
        {"an overlong form of four bytes", "\xf0\x8f\xbf\xbf", 0, std::nullopt},
        {"the first surrogate", "\xed\xa0\x80", 0, std::nullopt},
        {"the last surrogate", "\xed\xbf\xbf", 0, std::nullopt},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", 0, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Utf8Character> decoded = utf8_character_at(c.text, c.at);
        ASSERT_EQ(decoded.has_value(), c.code.has_value());
        if (!decoded) continue;
        EXPECT_EQ(static_cast<uint32_t>(decoded->code), static_cast<uint32_t>(*c.code));
        EXPECT_EQ(decoded->length, c.length);
        // What it decoded is what append_utf8 writes.
        std::string again;
        append_utf8(again, decoded->code);
        EXPECT_EQ(again, c.text.substr(c.at, c.length));
    }
}

TEST(TextEncoding, CodePointsBecomeUtf8) {
    const struct {
        char32_t code;
        std::string bytes;
    } cases[] = {
        {U'A', "A"},
        {0xE9, "\xc3\xa9"},
        {0x7FF, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0x20AC, "\xe2\x82\xac"},
        {0xFFFF, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x1F30D, "\xf0\x9f\x8c\x8d"},
        {0x10FFFF, "\xf4\x8f\xbf\xbf"},
    };
    for (const auto &c : cases) {
        std::string text = "x";
        append_utf8(text, c.code);
        EXPECT_EQ(text, "x" + c.bytes) << static_cast<uint32_t>(c.code);
        EXPECT_TRUE(is_utf8(text)) << static_cast<uint32_t>(c.code);
    }
}

// The two cuts of a UTF-8 text side by side: by bytes the cut moves back
// to the start of the character it would split, by characters it counts
// whole characters; neither splits one.
TEST(TextEncoding, CutsCountBytesOrCharacters) {
    const struct {
        std::string text;
        std::size_t count;
        std::string bytes, characters;  // utf8_prefix_bytes and utf8_prefix_characters
    } cases[] = {
        {"abcdef", 4, "abcd", "abcd"},
        {"abc", 2, "ab", "ab"},
        {"abc", 3, "abc", "abc"},
        {"abc", 4, "abc", "abc"},
        {"abc", 9, "abc", "abc"},
        {"abc\xc3\xa9z", 4, "abc", "abc\xc3\xa9"},
        {"ab\xc3\xa9z", 4, "ab\xc3\xa9", "ab\xc3\xa9z"},
        {"\xc3\xa9t\xc3\xa9", 2, "\xc3\xa9", "\xc3\xa9t"},
        {"\xf0\x9f\x8c\x8d\xe2\x82\xac", 1, "", "\xf0\x9f\x8c\x8d"},
        {"\xc3\xa9", 0, "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(utf8_prefix_bytes(c.text, c.count), c.bytes) << c.text;
        EXPECT_EQ(utf8_prefix_characters(c.text, c.count), c.characters) << c.text;
    }
    // A text that is not UTF-8 (a Latin-1 name) is cut by bytes where asked.
    EXPECT_EQ(utf8_prefix_bytes("abc\xe9\xe9", 4), "abc\xe9");
}

// A line as every reader of a text takes it: a byte-order mark at the
// start of the text's first line is dropped before the line is decoded,
// whatever follows it; on any later line the same bytes are the line's.
TEST(TextEncoding, OnlyTheFirstLineLosesItsByteOrderMark) {
    const struct {
        const char *what;
        std::string bytes;
        int64_t line_number;
        std::string line;
    } cases[] = {
        {"UTF-8 with a mark", "\xef\xbb\xbfP H C, \"R\xc3\xa9gion\"", 1, "P H C, \"R\xc3\xa9gion\""},
        {"ASCII with a mark",
         "\xef\xbb\xbf"
         "abc",
         1,
         "abc"},
        {"a mark alone", "\xef\xbb\xbf", 1, ""},
        {"a mark inside stays", "a\xef\xbb\xbf", 1, "a\xef\xbb\xbf"},
        {"two marks, one dropped", "\xef\xbb\xbf\xef\xbb\xbf", 1, "\xef\xbb\xbf"},
        {"a mark before Latin-1", "\xef\xbb\xbfR\xe9gion", 1, "R\xc3\xa9gion"},
        {"a mark before a command of Latin-1",
         "\xef\xbb\xbfP I N, \"b\xe9.img, 3, 3, 1\"",
         1,
         "P I N, \"b\xc3\xa9.img, 3, 3, 1\""},
        {"Latin-1", "R\xe9gion", 1, "R\xc3\xa9gion"},
        {"a mark on the second line stays",
         "\xef\xbb\xbf"
         "abc",
         2,
         "\xef\xbb\xbf"
         "abc"},
        {"a mark on a later line before Latin-1", "\xef\xbb\xbfR\xe9gion", 7, "\xc3\xaf\xc2\xbb\xc2\xbfR\xc3\xa9gion"},
        {"no line read yet", "\xef\xbb\xbf", 0, "\xef\xbb\xbf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text_to_utf8(without_byte_order_mark(c.bytes, c.line_number)), c.line) << c.what;
}

// A mark that is left in a command (not the one before a text's first
// line) refuses it, by one text for every program: the mark named, the
// rest of the command read as any line is.
TEST(TextEncoding, AByteOrderMarkLeftInACommandRefusesIt) {
    const std::string refusal =
        "A byte-order mark stands inside a command (a mark may only stand before a text's first line): ";
    const struct {
        const char *what;
        std::string command;
        std::optional<std::string> refused;
    } cases[] = {
        {"none", "P S M, \"a.lst, m.img\"", std::nullopt},
        {"before the command", "\xef\xbb\xbfP S M, \"a.lst\"", refusal + "<byte-order mark>P S M, \"a.lst\""},
        {"in its middle", "P S M, \"a\xef\xbb\xbf.lst\"", refusal + "P S M, \"a<byte-order mark>.lst\""},
        {"at its end", "P S M, \"a.lst\"\xef\xbb\xbf", refusal + "P S M, \"a.lst\"<byte-order mark>"},
        {"two", "\xef\xbb\xbf\xef\xbb\xbfP", refusal + "<byte-order mark><byte-order mark>P"},
        {"before Latin-1", "\xef\xbb\xbfR\xe9gion", refusal + "<byte-order mark>R\xc3\xa9gion"},
        {"part of one only", "\xef\xbbP", std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(byte_order_mark_refusal(c.command), c.refused) << c.what;
}

// A line read as Latin-1 gives its bytes back: the decoded text of every
// byte string that is no UTF-8 turns into the same bytes again. A text
// with a character beyond U+00FF, or that is no UTF-8, has no such bytes.
TEST(TextEncoding, Latin1LinesGiveTheirBytesBack) {
    const struct {
        const char *what;
        std::string bytes;
        bool latin1;
    } lines[] = {
        {"ASCII", "P S M, \"a.lst, m.img\"", false},
        {"UTF-8",
         "d\xc3\xa9"
         "cade.lst",
         false},
        {"Latin-1",
         "d\xe9"
         "cade.lst",
         true},
        {"every high byte",
         [] {
             std::string all;
             for (int b = 0x80; b <= 0xff; ++b) all += static_cast<char>(b);
             return all;
         }(),
         true},
        {"a mark before UTF-8",
         "\xef\xbb\xbf"
         "d\xc3\xa9"
         "cade",
         false},
        {"a mark before Latin-1",
         "\xef\xbb\xbf"
         "d\xe9"
         "cade",
         true},
    };
    for (const auto &c : lines) {
        SCOPED_TRACE(c.what);
        const std::string_view first_line = without_byte_order_mark(c.bytes, 1);
        EXPECT_EQ(!is_utf8(first_line), c.latin1);
        if (!c.latin1) continue;
        std::string bytes = c.bytes;
        if (bytes.starts_with("\xef\xbb\xbf")) bytes.erase(0, 3);
        EXPECT_EQ(utf8_to_latin1(text_to_utf8(first_line)), bytes);
    }
    EXPECT_EQ(utf8_to_latin1("plain"), "plain");
    EXPECT_EQ(utf8_to_latin1("\xc3\xbf"), "\xff");
    EXPECT_EQ(utf8_to_latin1("\xc4\x80"), std::nullopt);      // U+0100
    EXPECT_EQ(utf8_to_latin1("\xe2\x82\xac"), std::nullopt);  // the euro sign
    EXPECT_EQ(utf8_to_latin1("\xe9"), std::nullopt);          // no UTF-8
}

}  // namespace VELDRA_TEST_FILE
