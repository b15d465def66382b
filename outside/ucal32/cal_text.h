// Texts of the interpolation library's calls and files: numbers written
// with "." whatever the locale, the missing value of a call, and the
// joining of a directory and a file name.
#pragma once

#include <string>
#include <string_view>

namespace ucal32 {

// The text without blanks and tabs at either end.
std::string_view trim_blanks(std::string_view text);

// A finite number written with "." as decimal mark (an optional sign,
// digits, an optional fraction and exponent), blanks around it allowed.
bool parse_number(std::string_view text, double &value);

// The shortest text that reads back as the same number, with ".".
std::string number_text(double value);

// The missing value of a call as the caller wrote it. A field is missing
// when it reads the same text (letter case aside) or, when both are
// numbers, the same number ("-9999.0" matches "-9999").
class MissingValue {
public:
    explicit MissingValue(std::string_view text);
    bool matches(std::string_view field) const;
    // What a file gets in place of a value that is missing: the number
    // in the form number_text gives, or the text as it stands.
    const std::string &text() const { return written_; }

private:
    std::string upper_;
    std::string written_;
    bool is_number_ = false;
    double number_ = 0;
};

// The directory and the name joined by one "/": separators ("/" or "\") at
// the end of the directory are dropped first; "/" stays the root. An empty
// directory is the system's temporary directory.
std::string join_path(std::string_view directory, std::string_view name);

}  // namespace ucal32
