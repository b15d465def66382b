#include "temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "ending_signals.h"
#include "entered_files.h"
#include "path_parts.h"

namespace engine {
namespace {

// The mark that only our temporary files carry, between the output's name
// and the process id.
constexpr std::string_view kMark = "veldra-tmp";
// The random part that mkstemp puts in place of "XXXXXX".
constexpr std::string_view kRandomPart = "XXXXXX";
// The digits of the largest process id.
constexpr std::size_t kProcessIdDigits = 10;
// The output's name is cut in the temporary file's name so that the whole
// stays within the longest file name: a dot before it, one before the
// mark, one before the process id and one before the random part.
constexpr std::size_t kNameInTemporary = NAME_MAX - 4 - kMark.size() - kProcessIdDigits - kRandomPart.size();

// The start of every temporary file name of the output: ".name.veldra-tmp."
std::string name_prefix(const std::string &path) {
    std::string prefix(1, '.');
    prefix.append(own_name(path).substr(0, kNameInTemporary));
    prefix.push_back('.');
    prefix.append(kMark);
    prefix.push_back('.');
    return prefix;
}

bool is_random_character(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The process id of a temporary file name's end ("<pid>.XXXXXX", the
// prefix taken off), or 0 when the end is not of that form.
pid_t writer_of(std::string_view end) {
    const std::size_t dot = end.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > kProcessIdDigits) return 0;
    const std::string_view random = end.substr(dot + 1);
    if (random.size() != kRandomPart.size()) return 0;
    for (char c : random)
        if (!is_random_character(c)) return 0;
    long long pid = 0;
    for (char c : end.substr(0, dot)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

bool runs(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

// The mkstemp pattern of a temporary file of the output, written by this
// process.
std::string temporary_pattern(const std::string &path) {
    return parent_folder(path) + "/" + name_prefix(path) + std::to_string(::getpid()) + "." + std::string(kRandomPart);
}

// Random characters for a temporary file's name, as mkstemp makes them.
std::string random_part() {
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string part;
    std::uint64_t bits = 0;
    if (::getentropy(&bits, sizeof bits) != 0)
        bits = std::uint64_t(::getpid()) * 2654435761u ^ std::uint64_t(::time(nullptr));
    for (std::size_t k = 0; k < kRandomPart.size(); ++k) {
        part.push_back(kCharacters[bits % (sizeof kCharacters - 1)]);
        bits /= sizeof kCharacters - 1;
    }
    return part;
}

}  // namespace

void remove_stale_temporaries_at(int folder, const std::string &leaf) {
    const std::string prefix = name_prefix(leaf);
    // The output's owner, whom a replacement gives its temporary file.
    struct stat output {};
    const bool output_there = ::fstatat(folder, leaf.c_str(), &output, AT_SYMLINK_NOFOLLOW) == 0;
    const uid_t user = ::geteuid();
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR *directory = ::fdopendir(listed);
    if (!directory) {
        ::close(listed);
        return;
    }
    while (const dirent *entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        const pid_t writer = writer_of(name.substr(prefix.size()));
        if (writer == 0 || runs(writer)) continue;
        struct stat st {};
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_uid != user && !(output_there && st.st_uid == output.st_uid)) continue;
        ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(directory);
}

bool names_stale_temporary(const std::string &path, std::string_view name) {
    const std::string prefix = name_prefix(path);
    if (!name.starts_with(prefix)) return false;
    const pid_t writer = writer_of(name.substr(prefix.size()));
    return writer != 0 && !runs(writer);
}

namespace {

// remove_stale_temporaries_at for the output at `path` (links already
// resolved).
void remove_stale_temporaries(const std::string &path) {
    const int folder = ::open(parent_folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    remove_stale_temporaries_at(folder, own_name(path));
    ::close(folder);
}

}  // namespace

int create_temporary(const std::string &path, std::string &temporary, int &slot) {
    remove_stale_temporaries(path);
    temporary = temporary_pattern(path);
    int fd = -1;
    int error = 0;
    {
        const EndingSignalsDeferredStep deferred;
        fd = ::mkstemp(temporary.data());
        error = errno;
        slot = fd >= 0 ? enter_temporary(temporary) : -1;
    }
    errno = error;
    return fd;
}

int create_temporary_at(int folder, const std::string &leaf, std::string &temporary, int &slot, mode_t mode) {
    remove_stale_temporaries_at(folder, leaf);
    const std::string start = name_prefix(leaf) + std::to_string(::getpid()) + ".";
    int fd = -1;
    int error = EEXIST;
    {
        const EndingSignalsDeferredStep deferred;
        for (int attempt = 0; attempt < 100 && fd < 0 && error == EEXIST; ++attempt) {
            temporary = start + random_part();
            fd = ::openat(folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            error = errno;
        }
        slot = fd >= 0 ? enter_temporary_at(folder, temporary) : -1;
    }
    errno = error;
    return fd;
}

}  // namespace engine
