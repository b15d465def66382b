/*
 * Text helpers: trimming of blanks and tabs, numbers read through engine::text_to_real and written
 * with std::to_chars in the shortest form that reads back, a missing-value matcher, and path
 * joining.
 */
#include "cal_text.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "common/text.h"

namespace ucal32 {

std::string_view trim_blanks(std::string_view text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    std::size_t end = text.find_last_not_of(" \t");
    // A non-blank character was found, so end is never before begin.
    return text.substr(begin, end - begin + 1);
}

bool parse_number(std::string_view text, double &value) { return engine::text_to_real(trim_blanks(text), value); }

std::string number_text(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

MissingValue::MissingValue(std::string_view text) {
    std::string_view trimmed = trim_blanks(text);
    upper_ = engine::upper_ascii(trimmed);
    is_number_ = parse_number(trimmed, number_);
    // A numeric missing value is rewritten, so "-9999.0" is written as "-9999".
    written_ = is_number_ ? number_text(number_) : std::string(trimmed);
}

bool MissingValue::matches(std::string_view field) const {
    std::string_view trimmed = trim_blanks(field);
    // Texts are compared first, so a marker such as "NA" matches in any letter case.
    if (engine::upper_ascii(trimmed) == upper_) return true;
    double value = 0;
    return is_number_ && parse_number(trimmed, value) && value == number_;
}

std::string join_path(std::string_view directory, std::string_view name) {
    std::string dir(directory);
    if (dir.empty()) {
        std::error_code error;
        dir = std::filesystem::temp_directory_path(error).string();
        if (error || dir.empty()) dir = "/tmp";
    }
    std::size_t end = dir.find_last_not_of("/\\");
    // A directory made only of separators becomes empty, so the result is "/" and the name.
    dir = end == std::string::npos ? std::string() : dir.substr(0, end + 1);
    return dir + "/" + std::string(name);
}

}  // namespace ucal32
