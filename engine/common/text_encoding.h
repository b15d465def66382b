// Texts read from files, made UTF-8.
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
//     std::string name = text_to_utf8(field_bytes);            // "R\xe9gion" -> "Région"
//     std::string_view shown = utf8_characters(name, 16);       // at most 16 characters
//
// File names are never decoded: they name files by their bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The bytes as UTF-8: kept as they are when they are valid UTF-8 (text.h,
// is_utf8), else each byte read as the Latin-1 character of its code.
std::string text_to_utf8(std::string_view bytes);

// A line of a text file or a command line made UTF-8 as the main program
// reads the lines of its batch files: text_to_utf8, less the byte-order mark
// that some editors put at the start of a UTF-8 file.
std::string line_to_utf8(std::string_view bytes);

// The same for the first bytes of a longer text (a line read up to a
// limit): a UTF-8 character that the cut split at the end of otherwise
// valid UTF-8 is dropped, rather than the whole text read as Latin-1.
std::string cut_text_to_utf8(std::string_view bytes);

// The first max_chars characters of a UTF-8 text (the whole text when it
// has fewer): a cut never splits a character.
std::string_view utf8_characters(std::string_view text, std::size_t max_chars);

}  // namespace engine
