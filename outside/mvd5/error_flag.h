// The display engine's error flag: one message and routine label, set by a
// failing call and handed out (and cleared) by mvdGetError.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mvd5 {

void clear_error();
void set_error(std::string_view message, std::string_view routine);
bool error_ok();
const std::string &error_message();
const std::string &error_routine();

// The message of the calls that are not available in this build.
inline constexpr std::string_view kNotAvailable = "not available in this build";

// Copies text into a buffer of `size` bytes, cut and always terminated.
void copy_text(char *buffer, std::size_t size, std::string_view text);

}  // namespace mvd5
