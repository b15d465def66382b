#include "common/shown_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "control_bytes.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

TEST(ShownName, ControlCharactersBecomeEscapes) {
    const struct {
        const char *what;
        std::string name, shown;
    } cases[] = {
        {"a plain name", "ndvi_01.img", "ndvi_01.img"},
        {"a report line made by CR LF", "x\r\nError = X\r\n1", "x\\r\\nError = X\\r\\n1"},
        {"a terminal's title", "\x1B]0;owned\x07.img", "\\x1B]0;owned\\x07.img"},
        {"a cleared screen", "\x1B[2J\x1B[3Jh.img", "\\x1B[2J\\x1B[3Jh.img"},
        {"tab, backspace, DEL", "a\tb\bc\x7F", "a\\tb\\x08c\\x7F"},
        {"a C1 character as UTF-8 encodes it",
         "a\xC2\x9B"
         "31mb\xC2\x85",
         "a\\u009B31mb\\u0085"},
        {"UTF-8 stays", "R\xC3\xA9gion \xE2\x82\xAC.img", "R\xC3\xA9gion \xE2\x82\xAC.img"},
        {"Latin-1 stays, its C1 bytes too", "R\xE9gion\x9B.img", "R\xE9gion\x9B.img"},
        {"a lone C2 stays", "a\xC2", "a\xC2"},
        {"a backslash stays", "a\\nb", "a\\nb"},
        {"NUL in a text that holds one", std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shown_name(c.name), c.shown) << c.what;
        EXPECT_FALSE(hasControlByte(shown_name(c.name))) << c.what;
        EXPECT_EQ(shown_name(shown_name(c.name)), shown_name(c.name)) << c.what << ": shown twice";
    }
}

TEST(ShownName, ShortenedNeverInsideAnEscapeOrCharacter) {
    const std::string escapes = std::string(40, '\r');  // "\r" forty times, 80 bytes shown
    const std::string accents = [] {
        std::string text;
        for (int i = 0; i < 40; ++i) text += "\xC3\xA9";
        return text;
    }();
    const struct {
        const char *what;
        std::string name;
        std::size_t room;
        std::string shortened;
    } cases[] = {
        {"fits", "h.img", 10, "h.img"},
        {"a plain name", "aaaaaaaaaabbbbbbbbbb.img", 13, "aaaaa...b.img"},
        {"escapes kept whole", escapes, 12, "\\r\\r...\\r\\r"},
        {"the cuts move inward", escapes, 14, "\\r\\r\\r...\\r\\r"},
        {"characters kept whole", accents, 10, "\xC3\xA9\xC3\xA9...\xC3\xA9"},
        {"no room keeps the gap", "abcdef", 0, "..."},
        {"a Latin-1 name is cut between any two bytes", "\xE9\xE9\xE9\xE9\xE9\xE9", 5, "\xE9...\xE9"},
    };
    for (const auto &c : cases) {
        const std::string shortened = shortened_shown_name(c.name, c.room);
        EXPECT_EQ(shortened, c.shortened) << c.what;
        EXPECT_LE(shortened.size(), std::max<std::size_t>(c.room, 3)) << c.what;
    }
}

TEST(ShownName, APrefixEndsOutsideAnEscapeOrCharacter) {
    const struct {
        const char *what;
        std::string text;
        std::size_t room;
        std::string prefix;
    } cases[] = {
        {"fits", "Image a\rb.img", 20, "Image a\\rb.img"},
        {"cut before an escape that does not fit", "Image \x1B[2J", 8, "Image "},
        {"an escape kept whole", "Image \x1B[2J", 10, "Image \\x1B"},
        {"a C1 escape kept whole", "a\xC2\x9B", 6, "a"},
        {"a character kept whole", "ab\xC3\xA9", 3, "ab"},
        {"a Latin-1 text cut at the room", "ab\xE9\xE9", 3, "ab\xE9"},
        {"no room", "abc", 0, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(shown_prefix(c.text, c.room), c.prefix) << c.what;
}

}  // namespace VELDRA_TEST_FILE
