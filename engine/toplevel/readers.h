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

// How the parameter text came from the bytes it was read from: as they
// stand (UTF-8), or decoded from bytes that are no valid UTF-8, read as
// Latin-1 (text_to_utf8), whose bytes may still name a file as an older
// system named it on disk. Decoded from a line of a command file or the
// console's command line (kLatin1), a name is the bytes only where they
// name a file that the decoded name does not; decoded from a caller's
// bytes (kCallersLatin1: the processing library's host, which passes its
// texts as single-byte strings that the engine does not change), a name
// that names no file as decoded is the caller's bytes, so that a new
// output lands where the caller will look for it.
enum class ParamBytes { kAsRead, kLatin1, kCallersLatin1 };

// Replaces the parameter text still to be read.
void set_param_text(std::string_view text, ParamBytes bytes = ParamBytes::kAsRead);
const std::string &param_text();

// Required text of at most max_length characters. A token longer than 255
// characters is refused ("Parameter longer than 255 characters: ...").
bool getstring(std::string &value, std::size_t max_length = 255);
// A required file name, read as getstring. Where the parameter text was
// decoded from Latin-1 and the decoded name names nothing on disk while the
// name's bytes as the line held them do, the name is those bytes: the file
// is found again as it is on disk. From a caller's Latin-1 bytes
// (kCallersLatin1) a decoded name that names nothing is the bytes whether
// or not they name a file: a new output is made under the caller's bytes.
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
