#include "text_encoding.h"

#include "text.h"

namespace engine {
namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string latin1_to_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        if (c < 0x80) {
            text += b;
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

// The number of bytes of the UTF-8 character that a byte begins; 0 for a
// byte that begins none.
std::size_t character_length(char lead) {
    const auto c = static_cast<unsigned char>(lead);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

}  // namespace

std::string text_to_utf8(std::string_view bytes) { return is_utf8(bytes) ? std::string(bytes) : latin1_to_utf8(bytes); }

std::string line_to_utf8(std::string_view bytes) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string text = text_to_utf8(bytes);
    if (std::string_view(text).starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    return text;
}

std::string cut_text_to_utf8(std::string_view bytes) {
    if (is_utf8(bytes)) return std::string(bytes);
    // The last character begins within the last three bytes when the cut
    // split it.
    std::size_t lead = bytes.size();
    for (std::size_t k = 1; k <= 3 && k <= bytes.size(); ++k) {
        if (is_continuation(bytes[bytes.size() - k])) continue;
        lead = bytes.size() - k;
        break;
    }
    if (lead < bytes.size() && character_length(bytes[lead]) > bytes.size() - lead && is_utf8(bytes.substr(0, lead)))
        return std::string(bytes.substr(0, lead));
    return latin1_to_utf8(bytes);
}

std::string_view utf8_characters(std::string_view text, std::size_t max_chars) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_continuation(text[i])) continue;
        if (characters == max_chars) return text.substr(0, i);
        ++characters;
    }
    return text;
}

}  // namespace engine
