// UTF-8 in one place: which bytes are valid UTF-8, where a character
// begins, cuts that never split one, and texts read from files made UTF-8.
// Every rule of UTF-8 that the engine and the main program apply is
// written here, once.
//
// The engine writes every text as UTF-8, and reads a text file's texts as
// UTF-8 where they are valid UTF-8, else as Latin-1 (every byte one
// character), as older tools wrote them. The readers decide for each text
// on its own, as they stream: a line of a text file (a BNA header line, a
// line of a statistics table, of an IDRISI documentation file), a field of
// a dBase record, a label of a list file. So a name read from any input
// reaches every output (text tables, workbooks, BNA maps, dBase tables) as
// valid UTF-8, and the same name read from a Latin-1 map and from a UTF-8
// table of that map compares equal.
//
//     std::string name = text_to_utf8(field_bytes);                // "R\xe9gion" -> "Région"
//     std::string_view shown = utf8_prefix_characters(name, 16);   // at most 16 characters
//     std::string_view title = utf8_prefix_bytes(name, 80);        // at most 80 bytes
//
// File names are never decoded: they name files by their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// True when the text is valid UTF-8: no character cut short, no overlong
// form, no surrogate (U+D800 to U+DFFF), nothing beyond U+10FFFF.
bool is_utf8(std::string_view text);

// True for a byte that continues a UTF-8 character (10xxxxxx) rather than
// begins one.
constexpr bool is_utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// One character of a UTF-8 text: its code point and its length in bytes.
struct Utf8Character {
    char32_t code = 0;
    std::size_t length = 0;
};

// The character that begins at byte `at` of the text (at < text.size());
// nullopt where no valid UTF-8 character begins there, by the rules of
// is_utf8: a continuation byte, a byte that begins none (C0, C1, F5 to
// FF), a character cut short by the text's end or by a byte that does
// not continue it, an overlong form, a surrogate, a code beyond U+10FFFF.
// A reader that keeps what is not UTF-8 takes one byte there and goes on.
//
//     utf8_character_at("a\xC3\xA9", 1)   // {U+00E9, 2}
//     utf8_character_at("a\xC3", 1)        // nullopt
std::optional<Utf8Character> utf8_character_at(std::string_view text, std::size_t at);

// Appends the UTF-8 bytes of the code point `code` (at most U+10FFFF) to
// `text`. A surrogate code is written as any other three-byte code, which
// no valid UTF-8 holds: a caller that may meet one decides first.
void append_utf8(std::string &text, char32_t code);

// The bytes as UTF-8: kept as they are when they are valid UTF-8
// (is_utf8), else each byte read as the Latin-1 character of its code.
std::string text_to_utf8(std::string_view bytes);

// The byte-order mark that some editors put at the start of a UTF-8 text
// file. It is no part of the text, and this is its one rule, which every
// reader of a text's lines applies (the image lists, the console's command
// files, the main program's text files, the statistics tables): the mark
// is dropped from the start of the text's first line (`line_number` 1:
// lines count from 1, as TextFile::line_number() gives the number of a
// whole line just read), before the line is decoded or measured, so that
// a line that is no valid UTF-8 after it does not read it as three Latin-1
// characters and a file name on that line is the bytes that follow it. On
// any other line the same bytes are part of the line and are kept.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
std::string_view without_byte_order_mark(std::string_view line, int64_t line_number);

// A mark anywhere else in a command (a line of a command file, of a batch
// file or a request, a project's line, the console program's command line,
// a command's name or parameters as the interpreter is handed them) is
// refused, by every program alike, before anything of the command runs:
// this is the refusal's text, which names the mark instead of showing its
// bytes (a terminal shows none, a Latin-1 reading three letters), then the
// command with each mark named. Nothing when `command` (its bytes, after
// the first line's mark was dropped) holds no mark.
//
//     "A byte-order mark stands inside a command (a mark may only stand
//      before a text's first line): <byte-order mark>P S M, "a.lst, m.img""
std::optional<std::string> byte_order_mark_refusal(std::string_view command);

// The text with each byte-order mark shown as "<byte-order mark>", read as
// text_to_utf8 reads the rest.
std::string byte_order_marks_named(std::string_view bytes);

// The bytes that a text decoded from Latin-1 was read from: the UTF-8 text
// with every character at most U+00FF, each made the one byte of its code;
// nullopt for a text with a larger character or no valid UTF-8.
std::optional<std::string> utf8_to_latin1(std::string_view text);

// The same for the first bytes of a longer text (a line read up to a
// limit): a UTF-8 character that the cut split at the end of otherwise
// valid UTF-8 is dropped, rather than the whole text read as Latin-1.
std::string cut_text_to_utf8(std::string_view bytes);

// The text cut to at most max_bytes bytes (the whole text when it has
// fewer). When the text is valid UTF-8 the cut moves back to the start of
// a character rather than split one; any other text is cut at max_bytes.
std::string_view utf8_prefix_bytes(std::string_view text, std::size_t max_bytes);

// The first max_chars characters of a UTF-8 text (the whole text when it
// has fewer): a cut never splits a character.
std::string_view utf8_prefix_characters(std::string_view text, std::size_t max_chars);

}  // namespace engine
