/*
 * Trims blanks, splits tokens off a line, and converts between text and numbers. next_token and
 * next_long_token trim, then share split_at, whose end of token comes from find_separator.
 * parse_number scans for a run of number characters and hands it to text_to_real, which checks the
 * whole token by hand before strtod converts it. Conversions that involve a decimal mark run under
 * a ClassicNumbers guard, so "." is the mark in any host locale.
 */
#include "text.h"

#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "real6.h"

namespace engine {
namespace {

// Numbers are read and written with "." as the decimal mark whatever locale
// the host process chose: a Qt host takes LC_NUMERIC from the environment,
// where a decimal comma would make "0.5" read as 0 and print as "0,5". The
// guard switches this thread to the "C" locale for one conversion.
class ClassicNumbers {
public:
    // uselocale returns the thread's previous locale, or null on failure, so the destructor
    // restores only what it actually replaced.
    ClassicNumbers() : previous_(::uselocale(classic())) {}
    ~ClassicNumbers() {
        if (previous_) ::uselocale(previous_);
    }
    ClassicNumbers(const ClassicNumbers &) = delete;
    ClassicNumbers &operator=(const ClassicNumbers &) = delete;

private:
    // Null when the "C" locale cannot be made; uselocale(null) changes nothing.
    static locale_t classic() {
        // Made once per process on first use and never freed; every guard on every thread shares
        // this one handle.
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t previous_;
};

bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }
// Casting to unsigned keeps bytes of 128 and above (UTF-8 and Latin-1 letters) from counting as
// control characters.
bool is_control_or_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

template <typename Pred>
void trim_if(std::string &text, Pred pred) {
    std::size_t b = 0, e = text.size();
    while (b < e && pred(text[b])) ++b;
    while (e > b && pred(text[e - 1])) --e;
    // When every character matches the predicate, b reaches e and the text becomes empty.
    text = text.substr(b, e - b);
}

bool is_token_separator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '='; }

std::size_t find_separator(const std::string &text, char separator) {
    if (is_token_separator(separator)) return text.find(separator);
    // Starting at index 1 keeps a separator in the first character inside the token: ",a b" with
    // ';' gives token ",a" and rest "b".
    for (std::size_t i = 1; i < text.size(); ++i)
        if (is_token_separator(text[i])) return i;
    return std::string::npos;
}

void split_at(std::string &text, char separator, std::string &token) {
    token.clear();
    std::size_t p = find_separator(text, separator);
    if (p == std::string::npos) {
        token = text;
        text.clear();
        return;
    }
    token = text.substr(0, p);
    text = text.substr(p + 1);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void trim_blanks(std::string &text, std::size_t max_length) {
    trim_if(text, is_blank_or_tab);
    if (text.size() > max_length) text.resize(max_length);
}

void next_long_token(std::string &text, char separator, std::string &token) {
    trim_if(text, is_control_or_blank);
    split_at(text, separator, token);
}

void next_token(std::string &text, std::size_t max_length, char separator, std::string &token) {
    if (max_length > 255) max_length = 255;
    trim_blanks(text, max_length);
    split_at(text, separator, token);
}

std::string int_to_text(int32_t value, int width, bool trim) {
    char buffer[300];
    // A width of 0 means no padding, so trim gives just the digits; %d prints no decimal mark and
    // needs no locale guard.
    std::snprintf(buffer, sizeof buffer, "%*d", trim ? 0 : width, static_cast<int>(value));
    return buffer;
}

std::string real_to_text(int width, int decimals, bool trim, double value) {
    char buffer[400];
    ClassicNumbers classic;
    std::snprintf(buffer, sizeof buffer, "%*.*f", trim ? 0 : width, decimals, value);
    return buffer;
}

double parse_number(std::string_view text, std::size_t &position) {
    static constexpr std::string_view kNumberChars = "+-.1234567890";
    auto in_number = [](char c) { return kNumberChars.find(c) != std::string_view::npos; };
    // Positions 0 and 1 both start at index 0. For "x 12.5,3" at position 1, the run "12.5" is
    // read and position becomes 7, the ',' in 1-based terms.
    std::size_t i = position == 0 ? 0 : position - 1;
    while (i < text.size() && !in_number(text[i])) {
        if (text[i] == 'N' && i + 1 < text.size() && text[i + 1] == 'A') {
            // i + 3 is the 1-based position just past "NA".
            position = i + 3;
            return -9999;
        }
        ++i;
    }
    std::size_t start = i;
    while (i < text.size() && in_number(text[i])) ++i;
    position = i + 1;
    double value = 0;
    if (!text_to_real(text.substr(start, i - start), value)) return -9999;
    return round_real6(value);
}

bool text_to_int32(std::string_view text, int32_t &value) {
    value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it, or an empty text, fails.
    if (i >= text.size()) return false;
    int64_t accumulated = 0;
    for (; i < text.size(); ++i) {
        int d = base == 16 ? hex_digit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0) return false;
        accumulated = accumulated * base + d;
        int64_t signed_value = negative ? -accumulated : accumulated;
        // Decimal text must fit int32_t; hexadecimal may reach 0xFFFFFFFF and is reinterpreted, so
        // "$FFFFFFFF" gives -1.
        if (base == 10 && (signed_value > INT32_MAX || signed_value < INT32_MIN)) return false;
        if (base == 16 && accumulated > UINT32_MAX) return false;
        // Stored after every digit, so a later failure leaves the value of the digits already
        // read.
        value = static_cast<int32_t>(static_cast<uint32_t>(signed_value));
    }
    return true;
}

bool text_to_real(std::string_view text, double &value) {
    value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // "+", "." and "-." have no digits and fail.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    // Anything after the number, trailing blanks included, fails.
    if (i != text.size()) return false;
    std::string number(text.substr(start));
    char *end = nullptr;
    ClassicNumbers classic;
    value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size()) return false;
    // Rejects overflow to infinity, e.g. "1e999".
    return std::isfinite(value);
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace engine
