/*
 * Builds ShownText, a one-line text that records where it may be cut and where its names lie.
 * Scanner reads a text once, turning bytes that act on a line into escapes and recording a cut
 * after each piece; append also records a name's span. fitted shortens every name to a common
 * limit, found by binary search, and otherwise cuts the text at its last cut within the room.
 * shown_cuts recovers the cuts from a shown string alone by reparsing its escapes. The joining
 * operators shift the other text's cuts and name spans by the current length.
 */
#include "shown_name.h"

#include <algorithm>

#include "text_encoding.h"

namespace engine {
namespace {

constexpr std::string_view kGap = "...";
constexpr char kHex[] = "0123456789ABCDEF";

void append_hex(std::string &shown, std::string_view lead, unsigned char byte) {
    shown += lead;
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xF];
}

// Appends the escape of a C0 character or DEL.
void append_control_escape(std::string &shown, unsigned char byte) {
    switch (byte) {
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
            append_hex(shown, "\\x", byte);
    }
}

bool is_c0_or_del(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// A character that shows the line's words in another order or breaks the
// line: the bidirectional controls, the line and paragraph separators.
bool reorders_or_breaks(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0x2028 || code == 0x2029;
}

// The ShownText's one reading of a text: the grammar written once.
struct Scanner {
    std::string &shown;
    std::vector<std::size_t> &cuts;
    bool name;

    void run(std::string_view text) {
        for (std::size_t at = 0; at < text.size();) {
            const auto byte = static_cast<unsigned char>(text[at]);
            // ASCII bytes: controls and DEL are escaped, and the backslash is doubled only in a
            // name, so an escape in the result is never read as the name's own text.
            if (byte < 0x80) {
                if (is_c0_or_del(byte)) {
                    append_control_escape(shown, byte);
                } else if (byte == '\\' && name) {
                    shown += "\\\\";
                } else {
                    shown += text[at];
                }
                ++at;
            } else if (const auto character = utf8_character_at(text, at)) {
                const std::string_view bytes = text.substr(at, character->length);
                if (character->code >= 0x80 && character->code <= 0x9F) {
                    append_hex(shown, "\\u00", static_cast<unsigned char>(character->code));
                } else if (reorders_or_breaks(character->code)) {
                    // The character's bytes are replaced by their escapes, so it never reaches the
                    // output as a character.
                    for (const char b : bytes) append_hex(shown, "\\x", static_cast<unsigned char>(b));
                } else {
                    shown += bytes;
                }
                at += character->length;
            } else {
                // A byte that makes no UTF-8 character: a Latin-1 letter
                // stays, a C1 byte is escaped.
                if (byte <= 0x9F) {
                    append_hex(shown, "\\x", byte);
                } else {
                    shown += text[at];
                }
                ++at;
            }
            // One cut after every piece, never inside an escape or a character; with the initial
            // 0, the cuts run ascending from 0 to the text's size.
            cuts.push_back(shown.size());
        }
    }
};

}  // namespace

void ShownText::append(std::string_view text, bool name) {
    const std::size_t begin = text_.size();
    Scanner{text_, cuts_, name}.run(text);
    // The name's span is the escaped text just added.
    if (name) names_.emplace_back(begin, text_.size());
}

ShownText ShownText::without_last_byte() const {
    ShownText less = *this;
    if (less.text_.empty()) return less;
    less.text_.pop_back();
    // Drops the cut at the old end. The cut before it is clamped in case the last piece was longer
    // than the byte removed, and a name left empty is dropped.
    less.cuts_.pop_back();
    if (less.cuts_.back() > less.text_.size()) less.cuts_.back() = less.text_.size();
    if (!less.names_.empty() && less.names_.back().second > less.text_.size()) {
        less.names_.back().second = less.text_.size();
        if (less.names_.back().first >= less.names_.back().second) less.names_.pop_back();
    }
    return less;
}

ShownText &ShownText::operator+=(std::string_view words) {
    append(words, false);
    return *this;
}

ShownText &ShownText::operator+=(char word) { return *this += std::string_view(&word, 1); }

ShownText &ShownText::operator+=(const ShownText &more) {
    const std::size_t base = text_.size();
    text_ += more.text_;
    // more's leading 0 is skipped, because its offset, base, is already this text's last cut.
    for (auto cut = std::next(more.cuts_.begin()); cut != more.cuts_.end(); ++cut) cuts_.push_back(base + *cut);
    for (const auto &[begin, end] : more.names_) names_.emplace_back(base + begin, base + end);
    return *this;
}

std::string ShownText::fitted(std::size_t room) const {
    if (text_.size() <= room) return text_;
    // The text with every name longer than `limit` shortened in its middle:
    // the last cut at or before the head's end, the first at or after the
    // tail's start, so that the name gets shorter rather than split an
    // escape. Its cuts come along for a cut at its end.
    const auto with_names_at_most = [this](std::size_t limit) {
        ShownText out;
        std::size_t at = 0;
        // Appends [from, to) together with the cuts after from up to to, shifted to out's offsets;
        // the cut at from is already out's last cut.
        const auto copy = [&](std::size_t from, std::size_t to) {
            const std::size_t base = out.text_.size();
            out.text_.append(text_, from, to - from);
            const auto first = std::upper_bound(cuts_.begin(), cuts_.end(), from);
            for (auto cut = first; cut != cuts_.end() && *cut <= to; ++cut) out.cuts_.push_back(base + *cut - from);
        };
        for (const auto &[begin, end] : names_) {
            copy(at, begin);
            at = end;
            if (end - begin <= limit) {
                copy(begin, end);
                continue;
            }
            // The head takes the larger half of what the gap leaves. A 40-byte name at limit 30
            // keeps 27 bytes: the head gets up to 14 and the tail up to 13, each moved inward to a
            // cut.
            const std::size_t kept = limit > kGap.size() ? limit - kGap.size() : 0;
            const auto head_end = std::upper_bound(cuts_.begin(), cuts_.end(), begin + kept - kept / 2);
            // cuts_ starts at 0 and ends at the text's size, so std::prev here and the lower_bound
            // below always find a cut.
            const std::size_t head = std::max(begin, *std::prev(head_end));
            const std::size_t tail = std::min(end, *std::lower_bound(cuts_.begin(), cuts_.end(), end - kept / 2));
            copy(begin, head);
            out += kGap;
            copy(tail, end);
        }
        copy(at, text_.size());
        return out;
    };
    std::size_t longest = 0;
    for (const auto &[begin, end] : names_) longest = std::max(longest, end - begin);
    // The largest limit at which the text fits; the names' size only grows
    // with the limit.
    std::size_t low = 0, high = longest;
    // The middle is rounded up, so low = middle always advances. When no limit fits, low ends at 0
    // and every name becomes just the gap.
    while (low < high) {
        const std::size_t middle = low + (high - low + 1) / 2;
        if (with_names_at_most(middle).size() <= room) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    ShownText out = with_names_at_most(low);
    if (out.text_.size() <= room) return std::move(out.text_);
    // Cuts at the last cut within room; upper_bound never returns the first cut, since 0 ≤ room.
    const auto end = std::upper_bound(out.cuts_.begin(), out.cuts_.end(), room);
    out.text_.resize(*std::prev(end));
    return std::move(out.text_);
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte of a "\xHH" escape at `at`, or -1.
int escaped_byte(std::string_view shown, std::size_t at) {
    // Only uppercase hex digits count, as kHex writes them.
    if (at + 4 > shown.size() || shown[at] != '\\' || shown[at + 1] != 'x') return -1;
    const int high = hex_value(shown[at + 2]), low = hex_value(shown[at + 3]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The length of the piece of a shown text that begins at `at`.
std::size_t piece_length(std::string_view shown, std::size_t at) {
    const std::size_t left = shown.size() - at;
    if (shown[at] == '\\' && left >= 2) {
        const char kind = shown[at + 1];
        if (kind == '\\' || kind == 't' || kind == 'n' || kind == 'r') return 2;
        if (const int byte = escaped_byte(shown, at); byte >= 0) {
            // The escapes of one character's bytes stay together.
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            std::size_t n = 1;
            while (n < length && escaped_byte(shown, at + 4 * n) >= 0x80 && escaped_byte(shown, at + 4 * n) <= 0xBF)
                ++n;
            return n == length ? 4 * length : 4;
        }
        if (kind == 'u' && left >= 6 && shown.substr(at + 2, 2) == "00" && hex_value(shown[at + 4]) >= 0 &&
            hex_value(shown[at + 5]) >= 0)
            return 6;
        // A backslash that starts no known escape is a piece of one byte.
        return 1;
    }
    if (const auto character = utf8_character_at(shown, at)) return character->length;
    return 1;
}

}  // namespace

std::vector<std::size_t> shown_cuts(std::string_view shown) {
    std::vector<std::size_t> cuts{0};
    for (std::size_t at = 0; at < shown.size(); cuts.push_back(at)) at += piece_length(shown, at);
    return cuts;
}

ShownText shown_name(std::string_view name) {
    ShownText shown;
    shown.text_.reserve(name.size());
    shown.append(name, true);
    return shown;
}

ShownText one_line_text(std::string_view text) {
    ShownText shown;
    shown.append(text, false);
    return shown;
}

std::string one_line(std::string_view text) { return one_line_text(text).str(); }

std::string fitted_line(std::string_view text, std::size_t room) { return one_line_text(text).fitted(room); }

std::string shortened_shown_name(std::string_view name, std::size_t room) {
    // room is raised to the gap's 3 bytes, the least a shortened name can be.
    return shown_name(name).fitted(std::max(room, kGap.size()));
}

ShownText operator+(ShownText text, std::string_view words) { return std::move(text += words); }
ShownText operator+(ShownText text, const std::string &words) { return std::move(text += words); }
ShownText operator+(ShownText text, const char *words) { return std::move(text += words); }
ShownText operator+(ShownText text, char word) { return std::move(text += word); }
ShownText operator+(ShownText text, const ShownText &more) { return std::move(text += more); }

ShownText operator+(std::string_view words, const ShownText &text) {
    // The words on the left are made one line first; the shown text then joins with its name spans
    // kept.
    ShownText joined = one_line_text(words);
    joined += text;
    return joined;
}

ShownText operator+(const std::string &words, const ShownText &text) { return std::string_view(words) + text; }
ShownText operator+(const char *words, const ShownText &text) { return std::string_view(words) + text; }
ShownText operator+(char word, const ShownText &text) { return std::string_view(&word, 1) + text; }

}  // namespace engine
