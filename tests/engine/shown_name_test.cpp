#include "common/shown_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace VELDRA_TEST_FILE {

using namespace engine;

// Whether `text` holds a byte that a terminal or a reader of lines acts on.
bool hasControlByte(const std::string &text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[at + 1]) <= 0x9F)
            return true;
    }
    return false;
}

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
    };
    for (const auto &c : cases) {
        const std::string shortened = shortened_shown_name(c.name, c.room);
        EXPECT_EQ(shortened, c.shortened) << c.what;
        EXPECT_LE(shortened.size(), std::max<std::size_t>(c.room, 3)) << c.what;
    }
}

}  // namespace VELDRA_TEST_FILE
