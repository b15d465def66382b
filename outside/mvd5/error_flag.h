// The display engine's error flag: one message and routine label, set by a
// failing call and handed out (and cleared) by mvdGetError. Each is kept
// to 255 bytes and made one line (engine's common/shown_name.h:
// fitted_line; a name in it was shown as a name when it was put in).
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

// Copies text into a buffer of `size` bytes, cut and always terminated.
void copy_text(char *buffer, std::size_t size, std::string_view text);

}  // namespace mvd5
