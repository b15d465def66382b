/*
 * Puts failure messages together. system_reason turns an error number or error_code into the
 * system's text, reading a lost number (0) as EIO. with_reason joins a message and its reason with
 * ": ", moving the message's closing full stop to the end. The ShownText forms keep name spans, so
 * a later fit shortens names rather than the reason.
 */
#include "system_reason.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace engine {

std::string system_reason(int error_number) {
    // The GNU form hands back its own text or one in the buffer.
    char buffer[256];
    // The GNU strerror_r result is copied into the returned string before buffer goes out of
    // scope.
    return ::strerror_r(error_number == 0 ? EIO : error_number, buffer, sizeof buffer);
}

std::string system_reason(const std::error_code &code) { return code ? code.message() : system_reason(0); }

std::string with_reason(std::string_view message, std::string_view reason) {
    if (reason.empty()) return std::string(message);
    const bool full_stop = !message.empty() && message.back() == '.';
    if (full_stop) message.remove_suffix(1);
    std::string text(message);
    text += ": ";
    text += reason;
    // No second full stop when the reason ends with one: "Cannot read." with "bad block." gives
    // "Cannot read: bad block."
    if (full_stop && text.back() != '.') text += '.';
    return text;
}

std::string with_reason(std::string_view message, int error_number) {
    return with_reason(message, system_reason(error_number));
}

ShownText with_reason(const ShownText &message, const ShownText &reason) {
    if (reason.empty()) return message;
    const std::string_view text = message.str();
    const bool full_stop = !text.empty() && text.back() == '.';
    // The full stop is the message's last character and a cut of its own.
    ShownText joined = full_stop ? message.without_last_byte() : message;
    joined += ": ";
    joined += reason;
    if (full_stop && joined.str().back() != '.') joined += '.';
    return joined;
}

ShownText with_reason(const ShownText &message, int error_number) {
    return with_reason(message, system_reason(error_number));
}

ShownText working_folder_note(std::string_view name) {
    if (!name.empty() && name.front() == '/') return {};
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder)) return {};
    return " (looked for in the working folder " + shown_name(folder) + ")";
}

}  // namespace engine
