// Whether a text holds a byte that a terminal or a reader of lines acts on:
// a C0 control character, DEL, or a C1 character as UTF-8 encodes it. For
// the tests of how names are shown in messages.
#pragma once

#include <string>

inline bool hasControlByte(const std::string &text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[at + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// The names another user may give a file, each holding what a terminal or a
// reader of an answer's lines would obey.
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
};
