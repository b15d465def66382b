// Typed readers of a command's parameters. Each takes the next
// comma-separated token of the current parameter text; on failure it sets
// the pending error under its own label ("toplevel.getstring", ...) and
// returns false. Drivers call them in a fixed order and stop at the first
// failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// How the parameter text came from the line it was read from: as the
// line's bytes stand (UTF-8), or decoded from a line read as Latin-1
// (line_to_utf8 of a line that is no valid UTF-8), whose bytes may still
// name a file as an older system named it on disk.
enum class ParamBytes { kAsRead, kLatin1 };

// Replaces the parameter text still to be read.
void set_param_text(std::string_view text, ParamBytes bytes = ParamBytes::kAsRead);
const std::string &param_text();

// Required text of at most max_length characters. A token longer than 255
// characters is refused ("Parameter longer than 255 characters: ...").
bool getstring(std::string &value, std::size_t max_length = 255);
// A required file name, read as getstring. Where the parameter text was
// decoded from Latin-1 and the decoded name names nothing on disk while the
// name's bytes as the line held them do, the name is those bytes: the file
// is found again as it is on disk.
bool getfilename(std::string &value);
// Required text into a buffer of max_length + 1 bytes, zero-terminated;
// a token longer than 255 characters is refused as by getstring.
bool getpchar(char *buffer, std::size_t max_length);
// Optional text: an empty token returns false without an error.
bool getoptstring(std::string &value, std::size_t max_length = 255);
bool getinteger(int32_t &value);
// Stores the low 16 bits of a 32-bit value (40000 gives -25536).
bool getsmallint(int16_t &value);
// Stores the low 8 bits of a 32-bit value (300 gives 44, -1 gives 255).
bool getbyte(uint8_t &value);
// A real, rounded to the 6-byte real of the image header.
bool getreal(double &value);

}  // namespace engine
