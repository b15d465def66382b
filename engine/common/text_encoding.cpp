#include "text_encoding.h"

// Every routine here reads UTF-8 through two facts stated once: which lead
// byte begins a character of how many bytes (character_length), and which
// byte continues one (is_utf8_continuation, in the header); and decodes a
// character in one place (utf8_character_at).

namespace engine {
namespace {

// The number of bytes of the UTF-8 character that a byte begins; 0 for a
// byte that begins none (a continuation byte, C0 and C1, which could only
// begin overlong forms, and F5 to FF, beyond U+10FFFF).
std::size_t character_length(char lead) {
    const auto c = static_cast<unsigned char>(lead);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

// By the number of bytes of a character: the high bits of its lead byte,
// and the smallest code point it may hold (a smaller one is an overlong
// form).
constexpr unsigned char kLeadBits[] = {0, 0, 0xC0, 0xE0, 0xF0};
constexpr char32_t kSmallestCode[] = {0, 0, 0x80, 0x800, 0x10000};
constexpr char32_t kLargestCode = 0x10FFFF;

bool is_surrogate(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

std::string latin1_to_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char b : bytes) append_utf8(text, static_cast<unsigned char>(b));
    return text;
}

}  // namespace

std::optional<Utf8Character> utf8_character_at(std::string_view text, std::size_t at) {
    const std::size_t length = character_length(text[at]);
    if (length == 1) return Utf8Character{static_cast<unsigned char>(text[at]), 1};
    if (length == 0 || length > text.size() - at) return std::nullopt;
    // The lead byte keeps 7 - length bits of the code.
    char32_t code = static_cast<unsigned char>(text[at]) & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if (!is_utf8_continuation(text[at + k])) return std::nullopt;
        code = code << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    }
    if (code < kSmallestCode[length] || code > kLargestCode || is_surrogate(code)) return std::nullopt;
    return Utf8Character{code, length};
}

bool is_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<Utf8Character> character = utf8_character_at(text, i);
        if (!character) return false;
        i += character->length;
    }
    return true;
}

void append_utf8(std::string &text, char32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
        return;
    }
    const std::size_t length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    text += static_cast<char>(kLeadBits[length] | code >> (6 * (length - 1)));
    for (std::size_t k = length - 1; k-- > 0;) text += static_cast<char>(0x80 | (code >> (6 * k) & 0x3F));
}

std::string text_to_utf8(std::string_view bytes) { return is_utf8(bytes) ? std::string(bytes) : latin1_to_utf8(bytes); }

std::string_view without_byte_order_mark(std::string_view line, int64_t line_number) {
    if (line_number == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    return line;
}

std::string byte_order_marks_named(std::string_view bytes) {
    std::string named;
    for (std::size_t at = 0;;) {
        const std::size_t mark = bytes.find(kByteOrderMark, at);
        if (mark == std::string_view::npos) {
            named += bytes.substr(at);
            break;
        }
        named += bytes.substr(at, mark - at);
        named += "<byte-order mark>";
        at = mark + kByteOrderMark.size();
    }
    return text_to_utf8(named);
}

std::optional<std::string> byte_order_mark_refusal(std::string_view command) {
    if (command.find(kByteOrderMark) == std::string_view::npos) return std::nullopt;
    return "A byte-order mark stands inside a command (a mark may only stand before a text's first line): " +
           byte_order_marks_named(command);
}

std::optional<std::string> utf8_to_latin1(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<Utf8Character> character = utf8_character_at(text, i);
        if (!character || character->code > 0xFF) return std::nullopt;
        bytes += static_cast<char>(character->code);
        i += character->length;
    }
    return bytes;
}

std::string cut_text_to_utf8(std::string_view bytes) {
    if (is_utf8(bytes)) return std::string(bytes);
    // The last character begins within the last three bytes when the cut
    // split it.
    std::size_t lead = bytes.size();
    for (std::size_t k = 1; k <= 3 && k <= bytes.size(); ++k) {
        if (is_utf8_continuation(bytes[bytes.size() - k])) continue;
        lead = bytes.size() - k;
        break;
    }
    if (lead < bytes.size() && character_length(bytes[lead]) > bytes.size() - lead && is_utf8(bytes.substr(0, lead)))
        return std::string(bytes.substr(0, lead));
    return latin1_to_utf8(bytes);
}

std::string_view utf8_prefix_bytes(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t cut = max_bytes;
    if (is_utf8(text))
        while (cut > 0 && is_utf8_continuation(text[cut])) --cut;
    return text.substr(0, cut);
}

std::string_view utf8_prefix_characters(std::string_view text, std::size_t max_chars) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_utf8_continuation(text[i])) continue;
        if (characters == max_chars) return text.substr(0, i);
        ++characters;
    }
    return text;
}

}  // namespace engine
