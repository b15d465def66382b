// Whether a text holds what a terminal or a reader of lines acts on: a C0
// control character, DEL, a C1 character as UTF-8 encodes it or as a byte
// of its own, a bidirectional control or a line or paragraph separator.
// For the tests of how names are shown in messages.
#pragma once

#include <string>
#include <string_view>

inline bool hasControlByte(const std::string &text) {
    const auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned byte = at(i);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && at(i + 1) >= 0x80 && at(i + 1) <= 0x9F) return true;
        // U+061C; U+200E, U+200F, U+2028 to U+202E; U+2066 to U+2069.
        if (byte == 0xD8 && at(i + 1) == 0x9C) return true;
        if (byte == 0xE2 && at(i + 1) == 0x80 &&
            (at(i + 2) == 0x8E || at(i + 2) == 0x8F || (at(i + 2) >= 0xA8 && at(i + 2) <= 0xAE)))
            return true;
        if (byte == 0xE2 && at(i + 1) == 0x81 && at(i + 2) >= 0xA6 && at(i + 2) <= 0xA9) return true;
        // A C1 byte that continues no character: skip the continuation
        // bytes of a character that begins here.
        if (byte >= 0xC2 && byte <= 0xF4) {
            const std::size_t length = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
            std::size_t n = 1;
            while (n < length && (at(i + n) & 0xC0) == 0x80) ++n;
            if (n == length) {
                i += length - 1;
                continue;
            }
        }
        if (byte >= 0x80 && byte <= 0x9F) return true;
    }
    return false;
}

// The names another user may give a file, each holding what a terminal or a
// reader of an answer's lines would obey, or what would read as another
// name's escape.
struct HostileName {
    const char *what;
    std::string name;
};

inline const HostileName kHostileNames[] = {
    {"a terminal's title, a cleared screen, a line feed", "\x1B]0;owned\x07\x1B[2J\x1B[31mERROR fake\nX.img"},
    {"a report line made by CR LF", "x\r\nError = X\r\n1.img"},
    {"a carriage return over the line", "ok.img\rERROR: everything is fine.img"},
    {"DEL and backspaces", "a\x7F\b\b\bb.img"},
    {"a C1 escape as UTF-8 encodes it",
     "a\xC2\x9B"
     "31mred\xC2\x85.img"},
    {"a C1 escape as a byte of a Latin-1 name",
     "a\x9B"
     "31mred\xE9.img"},
    {"a right-to-left override", "inv\xE2\x80\xAEgpj.exe"},
    {"isolates and a line separator",
     "a\xE2\x81\xA7Z\xE2\x81\xA9\xE2\x80\xA8"
     "Error = X.img"},
};
