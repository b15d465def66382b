#include "shown_name.h"

#include <algorithm>
#include <vector>

#include "text_encoding.h"

namespace engine {
namespace {

constexpr std::string_view kGap = "...";
constexpr char kHex[] = "0123456789ABCDEF";

// Appends the escape of the control character `code` (C0, DEL or C1).
void append_escape(std::string &shown, unsigned code) {
    switch (code) {
        case '\t':
            shown += "\\t";
            return;
        case '\n':
            shown += "\\n";
            return;
        case '\r':
            shown += "\\r";
            return;
        default:
            break;
    }
    shown += code < 0x80 ? "\\x" : "\\u00";
    shown += kHex[code >> 4];
    shown += kHex[code & 0xF];
}

bool is_c0_or_del(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// A C1 character as UTF-8 encodes it: C2 80 to C2 9F.
bool is_utf8_c1(std::string_view name, std::size_t at) {
    return static_cast<unsigned char>(name[at]) == 0xC2 && at + 1 < name.size() &&
           static_cast<unsigned char>(name[at + 1]) >= 0x80 && static_cast<unsigned char>(name[at + 1]) <= 0x9F;
}

// The shown name, and the places in it where a cut may fall: before each
// escape and each character, never inside one. A name that is no valid
// UTF-8 is read as Latin-1, a character a byte.
struct Shown {
    std::string text;
    std::vector<std::size_t> cuts;
};

Shown shown_with_cuts(std::string_view name) {
    Shown shown;
    shown.text.reserve(name.size());
    const bool utf8 = is_utf8(name);
    for (std::size_t at = 0; at < name.size(); ++at) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (!utf8 || !is_utf8_continuation(name[at])) shown.cuts.push_back(shown.text.size());
        if (is_c0_or_del(byte)) {
            append_escape(shown.text, byte);
        } else if (is_utf8_c1(name, at)) {
            append_escape(shown.text, static_cast<unsigned char>(name[++at]));
        } else {
            shown.text += name[at];
        }
    }
    shown.cuts.push_back(shown.text.size());
    return shown;
}

}  // namespace

std::string shown_name(std::string_view name) { return shown_with_cuts(name).text; }

std::string shown_prefix(std::string_view text, std::size_t room) {
    Shown shown = shown_with_cuts(text);
    if (shown.text.size() <= room) return std::move(shown.text);
    const auto end = std::upper_bound(shown.cuts.begin(), shown.cuts.end(), room);
    shown.text.resize(end == shown.cuts.begin() ? 0 : *std::prev(end));
    return std::move(shown.text);
}

std::string shortened_shown_name(std::string_view name, std::size_t room) {
    Shown shown = shown_with_cuts(name);
    if (shown.text.size() <= room) return std::move(shown.text);
    const std::size_t kept = room > kGap.size() ? room - kGap.size() : 0;
    // The last cut at or before the head's end, the first at or after the
    // tail's start: the line gets shorter rather than split an escape.
    const auto head_end = std::upper_bound(shown.cuts.begin(), shown.cuts.end(), kept - kept / 2);
    const std::size_t head = head_end == shown.cuts.begin() ? 0 : *std::prev(head_end);
    const std::size_t tail = *std::lower_bound(shown.cuts.begin(), shown.cuts.end(), shown.text.size() - kept / 2);
    return shown.text.substr(0, head) + std::string(kGap) + shown.text.substr(tail);
}

}  // namespace engine
