// How a name that the program did not choose is shown: a file or folder
// name, a path, a name read from a list or a request. Another user may
// write any byte but '/' and NUL into a name, and a name shown as it is
// reaches a terminal, an answer file, a message box or the status line
// with its control characters: an escape that retitles the terminal or
// clears its screen, a CR or LF that rewrites a line or makes a line of a
// request's answer. Every message that shows such a name shows it through
// here, so that the name stays one token on one line wherever it lands.
//
// A control character is shown as a visible escape: "\t", "\n", "\r" for
// tab, line feed and carriage return, "\xHH" for any other C0 character and
// DEL, "\u00HH" for a C1 character as UTF-8 encodes it (C2 80 to C2 9F).
// Every other byte is kept as it is: a UTF-8 name shows its characters, a
// Latin-1 name stays as the user's terminal shows it, and a backslash in a
// name stays a backslash.
//
//     shown_name("a\r\nError = X")            -> "a\\r\\nError = X"
//     shown_name("\x1B]0;hi\x07.img")          -> "\\x1B]0;hi\\x07.img"
//     shortened_shown_name(long_name, 30)     -> "aaaaaaaaaaaa...bbbbbbbbbbb.img"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The name with every control character shown as its escape.
std::string shown_name(std::string_view name);

// shown_name(text) cut at its end to at most `room` bytes, never inside
// an escape nor inside a character: for a whole message that may hold a
// name (the pending error, a message box, a status text), kept to the
// length its reader takes.
std::string shown_prefix(std::string_view text, std::size_t room);

// shown_name(name), shortened in its middle ("...") to at most `room`
// bytes where it can: the cut never falls inside an escape nor inside a
// UTF-8 character, and keeps at least the gap. For a name in a line that
// keeps what matters before it (a waiting text, the line of what lies
// beside a file).
std::string shortened_shown_name(std::string_view name, std::size_t room);

}  // namespace engine
