#include "sparse_copy.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace engine {
namespace {

// Writes `size` bytes of `from` at `at` to the same place of `to`: 0, or the
// system's error number.
int copy_range(int from, int to, off_t at, off_t size) {
    char buffer[1 << 16];
    for (const off_t end = at + size; at < end;) {
        const ssize_t got =
            ::pread(from, buffer, static_cast<std::size_t>(std::min<off_t>(sizeof buffer, end - at)), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) break;
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::pwrite(to, buffer + put, static_cast<std::size_t>(got - put), at + put);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return EIO;
            put += n;
        }
        at += got;
    }
    return 0;
}

// Makes `size` bytes of `to` at `at` read as zeros: a hole where the file
// system makes one (which takes no room on a full disk), zeros written
// where it does not.
int clear_range(int to, off_t at, off_t size) {
    if (size <= 0 || ::fallocate(to, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, size) == 0) return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    static const char zeros[1 << 16] = {};
    for (const off_t end = at + size; at < end;) {
        const ssize_t n = ::pwrite(to, zeros, static_cast<std::size_t>(std::min<off_t>(sizeof zeros, end - at)), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        at += n;
    }
    return 0;
}

}  // namespace

int copy_content(int from, int to) {
    struct stat source {};
    if (::fstat(from, &source) != 0 || ::ftruncate(to, source.st_size) != 0) return errno;
    const off_t size = source.st_size;
    for (off_t at = 0; at < size;) {
        off_t data = ::lseek(from, at, SEEK_DATA);
        // No data from here on (ENXIO), or a system that does not tell:
        // all of it is taken for data.
        if (data < 0) data = errno == ENXIO ? size : at;
        off_t hole = data < size ? ::lseek(from, data, SEEK_HOLE) : size;
        if (hole <= data || hole > size) hole = size;
        if (int error = clear_range(to, at, data - at); error != 0) return error;
        if (int error = copy_range(from, to, data, hole - data); error != 0) return error;
        at = hole;
    }
    return 0;
}

}  // namespace engine
