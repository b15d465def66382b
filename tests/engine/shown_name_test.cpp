/*
 * Tests how shown_name turns any name into one-line text, and how the shortening and fitting
 * functions built on it cut that text. shown_name returns a ShownText whose str() replaces C0 and
 * C1 controls, DEL, bidirectional controls and line separators with backslash escapes and doubles
 * every backslash, while UTF-8 characters, Latin-1 letters and bytes that form no character stay.
 * Its cuts() are the offsets between whole pieces, and the shortening and fitting functions place
 * "..." or end the text only at those offsets. Each test walks a table of cases against expected
 * literals.
 */
#include "common/shown_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/system_reason.h"
#include "control_bytes.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

TEST(ShownName, WhatActsOnALineBecomesAnEscape) {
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
        {"Latin-1 letters stay, its C1 bytes become escapes", "R\xE9gion\x9B\x85.img", "R\xE9gion\\x9B\\x85.img"},
        {"a byte that makes no character", "a\xFF\xFE\xC3(b", "a\xFF\xFE\xC3(b"},
        {"a lone continuation byte", "a\x80z", "a\\x80z"},
        {"a lone C2 stays", "a\xC2", "a\xC2"},
        {"a backslash becomes two", "a\\nb", "a\\\\nb"},
        {"a right-to-left override", "inv\xE2\x80\xAEgpj.exe", "inv\\xE2\\x80\\xAEgpj.exe"},
        {"the left-to-right and right-to-left marks", "a\xE2\x80\x8E\xE2\x80\x8F", "a\\xE2\\x80\\x8E\\xE2\\x80\\x8F"},
        {"the Arabic letter mark", "a\xD8\x9C", "a\\xD8\\x9C"},
        {"embeddings and pops",
         "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
         "\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD"},
        {"isolates",
         "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
         "\\xE2\\x81\\xA6\\xE2\\x81\\xA7\\xE2\\x81\\xA8\\xE2\\x81\\xA9"},
        {"line and paragraph separators",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a\\xE2\\x80\\xA8b\\xE2\\x80\\xA9"},
        {"other characters of those blocks stay", "a\xE2\x80\x94\xE2\x81\xA0", "a\xE2\x80\x94\xE2\x81\xA0"},
        {"NUL in a text that holds one", std::string("a\0b", 3), "a\\x00b"},
    };
    // Each case is checked four ways: the exact text, no control byte left, one_line leaving it
    // unchanged, and shown_cuts recovering the same cuts from the shown text alone.
    for (const auto &c : cases) {
        EXPECT_EQ(shown_name(c.name).str(), c.shown) << c.what;
        EXPECT_FALSE(hasControlByte(shown_name(c.name))) << c.what;
        // A shown name is one line already: made one line, it stays.
        EXPECT_EQ(one_line(shown_name(c.name).str()), c.shown) << c.what;
        // Read back from the shown text alone, the cuts are the same.
        EXPECT_EQ(shown_cuts(c.shown), shown_name(c.name).cuts()) << c.what;
    }
}

// Each pair holds a raw name and the literal text its escapes spell. Because the look-alike's own
// backslashes are doubled, the two never show the same; "a\\x" shows as "a\\\\x", while its
// look-alike gains four backslashes.
TEST(ShownName, ANameIsNeverShownAsAnother) {
    const struct {
        std::string name, look_alike;
    } pairs[] = {
        {"x\x1B]0;owned\x07y", "x\\x1B]0;owned\\x07y"},
        {"a\r\nError = X", "a\\r\\nError = X"},
        {"a\xC2\x9B"
         "31mb",
         "a\\u009B31mb"},
        {"inv\xE2\x80\xAEgpj.exe", "inv\\xE2\\x80\\xAEgpj.exe"},
        {"a\x9B", "a\\x9B"},
        {"a\\x", "a\\\\x"},
    };
    for (const auto &p : pairs) EXPECT_NE(shown_name(p.name).str(), shown_name(p.look_alike).str()) << p.look_alike;
}

// Unlike shown_name, one_line does not double a backslash, so a reason that already holds a shown
// name passes through unchanged. The second call checks that applying it twice changes nothing.
TEST(OneLine, EscapesWhatActsOnALineAndKeepsTheBackslash) {
    const struct {
        const char *what;
        std::string text, line;
    } cases[] = {
        {"a reason with a shown name", "it is \"a\\\\b\\x1B\"'s", "it is \"a\\\\b\\x1B\"'s"},
        {"a line feed of a composed text", "File a\nb", "File a\\nb"},
        {"a bidirectional control",
         "a\xE2\x80\xAE"
         "b",
         "a\\xE2\\x80\\xAEb"},
        {"a C1 byte", "a\x85", "a\\x85"},
        {"French words stay",
         "Impossible d'\xC3\xA9"
         "crire \xE2\x80\xA6",
         "Impossible d'\xC3\xA9"
         "crire \xE2\x80\xA6"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(one_line(c.text), c.line) << c.what;
        EXPECT_EQ(one_line(one_line(c.text)), c.line) << c.what << ": made one line twice";
    }
}

TEST(ShownName, ShortenedNeverInsideAnEscapeOrCharacter) {
    const std::string escapes = std::string(40, '\r');  // "\r" forty times, 80 bytes shown
    // Forty é of two bytes each allow cuts only at even offsets. With room 10 the seven free bytes
    // take two characters before the gap and one after, and one byte stays unused.
    const std::string accents = [] {
        std::string text;
        for (int i = 0; i < 40; ++i) text += "\xC3\xA9";
        return text;
    }();
    // room counts the bytes of the whole result, "..." included. For "aaaaaaaaaabbbbbbbbbb.img"
    // with room 13, ten bytes are left, split as "aaaaa" before the gap and "b.img" after it.
    // Forty "\r" escapes with room 12 leave nine bytes, which hold two 2-byte escapes on each
    // side. With room 14, eleven bytes hold three before the gap and two after.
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
        {"backslashes kept whole", std::string(40, '\\'), 12, "\\\\\\\\...\\\\\\\\"},
        {"a bidirectional control kept whole",
         "ab\xE2\x80\xAE"
         "cdefghijklmnop",
         14,
         "ab...hijklmnop"},
        {"characters kept whole", accents, 10, "\xC3\xA9\xC3\xA9...\xC3\xA9"},
        {"no room keeps the gap", "abcdef", 0, "..."},
        {"a Latin-1 name is cut between any two letters", "\xE9\xE9\xE9\xE9\xE9\xE9", 5, "\xE9...\xE9"},
    };
    for (const auto &c : cases) {
        const std::string shortened = shortened_shown_name(c.name, c.room);
        EXPECT_EQ(shortened, c.shortened) << c.what;
        // The result stays within room, except when room is below 3, where the bare "..." is kept,
        // as the room-0 case shows.
        EXPECT_LE(shortened.size(), std::max<std::size_t>(c.room, 3)) << c.what;
    }
}

// The cuts fall at 0, after "a" (1), after the four-byte "\x1B" (5), after the two-byte é (7) and
// after the doubled backslash (9), so both the start and the end are cuts.
TEST(ShownName, TheCutsOfAShownNameLieBetweenItsPieces) {
    const ShownText shown = shown_name("a\x1B\xC3\xA9\\");
    EXPECT_EQ(shown.str(), "a\\x1B\xC3\xA9\\\\");
    EXPECT_EQ(shown.cuts(), (std::vector<std::size_t>{0, 1, 5, 7, 9}));
}

// long_name shows as 30 A, 160 bytes of "\x1B" escapes and 30 B. fitted shortens only that shown
// name inside the message, keeping the literal words and the whole reason, even at a room of 100.
TEST(ShownText, AFitShortensTheNamesAndKeepsTheReason) {
    const std::string reason = "\"m\" is a symbolic link of another user (mallory): not followed";
    const std::string long_name = std::string(30, 'A') + std::string(40, '\x1B') + std::string(30, 'B');
    const ShownText message = with_reason("Unable to open file \"" + shown_name(long_name) + "\".", reason);
    ASSERT_GT(message.size(), 200u);
    const struct { std::size_t room; } rooms[] = {{120}, {140}, {255}, {100}};
    for (const auto &r : rooms) {
        const std::string fitted = message.fitted(r.room);
        SCOPED_TRACE(fitted);
        EXPECT_LE(fitted.size(), r.room);
        EXPECT_TRUE(fitted.starts_with("Unable to open file \"AAA"));
        EXPECT_TRUE(fitted.ends_with("BBB\": " + reason + "."));
        EXPECT_NE(fitted.find("..."), std::string::npos);
        // No escape cut in two: every backslash starts a whole one.
        for (std::size_t at = fitted.find('\\'); at != std::string::npos; at = fitted.find('\\', at + 4))
            EXPECT_EQ(fitted.compare(at, 4, "\\x1B"), 0) << at;
    }
}

// With two names in one message, both are shortened, each keeping letters on both sides of its
// "...", while the literal text between and after them stays whole.
TEST(ShownText, TwoNamesShareTheRoom) {
    const ShownText message = "Unable to open file \"" + shown_name(std::string(100, 'a')) + "\" named in the list " +
                              shown_name(std::string(100, 'b')) + ": gone";
    const std::string fitted = message.fitted(120);
    EXPECT_LE(fitted.size(), 120u);
    EXPECT_NE(fitted.find("\" named in the list "), std::string::npos) << fitted;
    EXPECT_TRUE(fitted.ends_with(": gone")) << fitted;
    EXPECT_NE(fitted.find("a...a"), std::string::npos) << fitted;
    EXPECT_NE(fitted.find("b...b"), std::string::npos) << fitted;
}

// fitted_line keeps the longest prefix that ends at a cut. In "Image \x1B[2J" with room 8, the
// escape would end at byte 10, so the text stops after "Image ". A Latin-1 byte counts as a
// one-byte character.
TEST(ShownText, WordsTooLongAreCutAtTheirEndOutsideAnEscape) {
    const struct {
        const char *what;
        std::string text;
        std::size_t room;
        std::string fitted;
    } cases[] = {
        {"fits", "Image a\rb.img", 20, "Image a\\rb.img"},
        {"cut before an escape that does not fit", "Image \x1B[2J", 8, "Image "},
        {"an escape kept whole", "Image \x1B[2J", 10, "Image \\x1B"},
        {"a C1 escape kept whole", "a\xC2\x9B", 6, "a"},
        {"a character kept whole", "ab\xC3\xA9", 3, "ab"},
        {"a Latin-1 text cut at the room", "ab\xE9\xE9", 3, "ab\xE9"},
        {"no room", "abc", 0, ""},
    };
    // In the last check the name shrinks to a bare "...", and the words are still too long, so
    // they are cut at their end: "Image ... is" is exactly 12 bytes.
    for (const auto &c : cases) EXPECT_EQ(fitted_line(c.text, c.room), c.fitted) << c.what;
    // A name that is "..." already leaves the words to be cut.
    EXPECT_EQ(("Image " + shown_name("abcdefgh") + " is far too long").fitted(12), "Image ... is");
}

}  // namespace VELDRA_TEST_FILE
