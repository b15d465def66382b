#include "error_flag.h"

#include <algorithm>
#include <cstring>

#include "common/shown_name.h"

namespace mvd5 {
namespace {

constexpr std::size_t kMaxText = 255;

struct ErrorFlag {
    bool set = false;
    std::string message;
    std::string routine;
};

ErrorFlag &flag() {
    static ErrorFlag f;
    return f;
}

}  // namespace

void clear_error() { flag() = {}; }

void set_error(std::string_view message, std::string_view routine) {
    flag().set = true;
    // Every message of the display engine passes here: a name in it shows
    // its control characters as escapes, so that it stays one line.
    flag().message = engine::fitted_line(message, kMaxText);
    flag().routine = engine::fitted_line(routine, kMaxText);
}

bool error_ok() { return !flag().set; }
const std::string &error_message() { return flag().message; }
const std::string &error_routine() { return flag().routine; }

void copy_text(char *buffer, std::size_t size, std::string_view text) {
    if (!buffer || size == 0) return;
    std::size_t n = std::min(size - 1, text.size());
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace mvd5
