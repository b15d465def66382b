// How a name that the program did not choose is shown: a file or folder
// name, a path, a name read from a list or a request. Another user may
// write any byte but '/' and NUL into a name, and a name shown as it is
// reaches a terminal, an answer file, a message box or the status line
// with what acts on the line: an escape that retitles the terminal or
// clears its screen, a CR or LF that rewrites a line or makes a line of a
// request's answer, a bidirectional control that shows the line's words
// in another order, a line separator. Every message that shows such a
// name shows it through here, so that the name stays one token on one
// line wherever it lands, and no name is shown as another.
//
// Two operations, of two names and two types:
// - shown_name(name) escapes a name, once, where it is put into a text:
//   every character that acts on a line becomes a visible escape, and the
//   backslash itself becomes "\\", so that an escape is never mistaken
//   for the name's own characters. Its result, a ShownText, knows where
//   its names lie and where it may be cut.
// - one_line(text) makes a text that was composed already (a reason, the
//   engine's pending error, a message that holds shown names) one line:
//   the same escapes, but a backslash stays as it is, so that a shown name
//   in it is never escaped twice.
//
// The escapes. A text is read as UTF-8 where its bytes make UTF-8
// characters; a byte that makes none is read as a Latin-1 byte.
// - "\t", "\n", "\r" for tab, line feed and carriage return, "\xHH" for any
//   other C0 character and DEL;
// - "\u00HH" for a C1 character as UTF-8 encodes it (C2 80 to C2 9F);
// - the bytes of a character that reorders or breaks a line, each as
//   "\xHH": the bidirectional controls U+061C, U+200E, U+200F, U+202A to
//   U+202E, U+2066 to U+2069, and the line and paragraph separators U+2028
//   and U+2029 ("\xE2\x80\xAE" for U+202E);
// - "\xHH" for a byte 0x80 to 0x9F that is no part of a UTF-8 character
//   (a C1 character to a terminal that reads bytes);
// - "\\" for a backslash, in a name only.
// Every other byte is kept as it is: a UTF-8 name shows its characters, a
// Latin-1 letter (0xA0 to 0xFF) stays as the user's terminal shows it.
//
//     shown_name("a\r\nError = X")            -> "a\\r\\nError = X"
//     shown_name("\x1B]0;hi\x07.img")          -> "\\x1B]0;hi\\x07.img"
//     shown_name("x\\x1B.img")                 -> "x\\\\x1B.img"
//     one_line("Unable to open \"x\\\\y\"\n")  -> "Unable to open \"x\\\\y\"\\n"
//     shortened_shown_name(long_name, 30)     -> "aaaaaaaaaaaa...bbbbbbbbbbb.img"
//
// A text that must fit a length (the pending error's 255 bytes, a waiting
// text, a status text) is cut by ShownText::fitted: the names in it are
// shortened in their middle ("...") and the words around them, which say
// what happened and why, are kept; no cut falls inside an escape or a
// character. The main program cuts a shown name by its own unit of length
// at the places ShownText::cuts gives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// A text of one line made of words and shown names, with the places where
// it may be cut (before each escape and each character, and at its end)
// and where its names lie. Made by shown_name, one_line_text, and by
// joining such texts and words with "+"; it reads as its std::string. A
// text made of words alone is made one line as one_line makes it: the
// words of the program, or a text composed before.
class ShownText {
public:
    ShownText() = default;
    explicit ShownText(std::string_view words) { append(words, false); }

    const std::string &str() const { return text_; }
    operator const std::string &() const { return text_; }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    const char *c_str() const { return text_.c_str(); }

    // The byte offsets where a cut may fall, ascending, from 0 to size().
    const std::vector<std::size_t> &cuts() const { return cuts_; }

    // The text at most `room` bytes long where it can be: first each name
    // in it that is longer than a common limit is shortened in its middle
    // ("..."), the largest limit that makes the text fit; when the words
    // alone are too long, the names are "..." and the text is cut at its
    // end. No cut falls inside an escape or a character.
    std::string fitted(std::size_t room) const;

    // The text without its last byte, a plain character (a closing full
    // stop, to be put after a reason).
    ShownText without_last_byte() const;

    // Words (the program's own, or a composed text) appended as one_line
    // shows them.
    ShownText &operator+=(std::string_view words);
    ShownText &operator+=(const std::string &words) { return *this += std::string_view(words); }
    ShownText &operator+=(const char *words) { return *this += std::string_view(words); }
    ShownText &operator+=(char word);
    ShownText &operator+=(const ShownText &more);

private:
    friend ShownText shown_name(std::string_view name);
    friend ShownText one_line_text(std::string_view text);
    void append(std::string_view text, bool name);

    std::string text_;
    std::vector<std::size_t> cuts_{0};
    std::vector<std::pair<std::size_t, std::size_t>> names_;  // [begin, end) of each shown name
};

// The name with every character that acts on a line shown as its escape,
// and its backslashes as "\\": for a name put into a text, once.
ShownText shown_name(std::string_view name);

// A composed text made one line: the same escapes, a backslash kept. For
// a text that may hold shown names already, or words of another unit.
std::string one_line(std::string_view text);

// one_line as a ShownText, for a text to be fitted or joined.
ShownText one_line_text(std::string_view text);

// one_line(text) cut at its end to at most `room` bytes, never inside an
// escape nor inside a character: for a whole text whose names cannot be
// told from its words (a text handed over as one string).
std::string fitted_line(std::string_view text, std::size_t room);

// The places where a text shown by shown_name or one_line may be cut,
// read from the text itself: before and after each escape (the escapes of
// one character's bytes count as one), each UTF-8 character, each other
// byte; byte offsets, ascending, from 0 to its size. For a host that holds
// only the shown text (a status line) and cuts it by its own unit. A
// backslash of a text made one line that happens to be followed by an
// escape's letters reads as an escape: it only moves a cut.
std::vector<std::size_t> shown_cuts(std::string_view shown);

// shown_name(name) shortened in its middle ("...") to at most `room`
// bytes where it can: the cut never falls inside an escape nor inside a
// character, and keeps at least the gap. For a name in a line that keeps
// what matters before it (a waiting text, the line of what lies beside a
// file).
std::string shortened_shown_name(std::string_view name, std::size_t room);

// A shown text compares with the text it reads as.
inline bool operator==(const ShownText &text, std::string_view words) { return text.str() == words; }

ShownText operator+(ShownText text, const ShownText &more);
ShownText operator+(ShownText text, std::string_view words);
ShownText operator+(ShownText text, const std::string &words);
ShownText operator+(ShownText text, const char *words);
ShownText operator+(ShownText text, char word);
ShownText operator+(std::string_view words, const ShownText &text);
ShownText operator+(const std::string &words, const ShownText &text);
ShownText operator+(const char *words, const ShownText &text);
ShownText operator+(char word, const ShownText &text);

}  // namespace engine
