#include "creation_mode.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace engine {
namespace {

constexpr mode_t kUnknownMask = 077;

// The octal number after "Umask:" in the status text, or kUnknownMask.
mode_t mask_in(std::string_view status) {
    constexpr std::string_view kField = "\nUmask:";
    const std::size_t at = status.find(kField);
    if (at == std::string_view::npos) return kUnknownMask;
    std::size_t i = at + kField.size();
    while (i < status.size() && (status[i] == '\t' || status[i] == ' ')) ++i;
    mode_t mask = 0;
    std::size_t digits = 0;
    for (; i < status.size() && status[i] >= '0' && status[i] <= '7'; ++i, ++digits)
        mask = mask * 8 + static_cast<mode_t>(status[i] - '0');
    return digits > 0 && digits <= 4 ? mask & 0777 : kUnknownMask;
}

}  // namespace

mode_t creation_mode() {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0666 & ~kUnknownMask;
    // The field stands near the start, well within the first few lines.
    char status[2048];
    std::size_t got = 0;
    while (got < sizeof status) {
        const ssize_t n = ::read(fd, status + got, sizeof status - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return 0666 & ~mask_in(std::string_view(status, got));
}

}  // namespace engine
