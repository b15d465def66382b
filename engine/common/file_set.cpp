#include "file_set.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "files.h"
#include "folder_sync.h"
#include "pending_error.h"
#include "system_reason.h"

namespace engine {
namespace {

constexpr const char *kRoutine = "Common.CloseFile";
constexpr std::string_view kJournalMark = "veldra file set\n";
constexpr std::string_view kJournalEnd = "end\n";
constexpr char kHadOld = 'o';   // the member was there before: it is moved aside
constexpr char kNewOnly = 'n';  // the member is new: putting back removes it

// Where a member's rename lands, as OutputFile resolves it: a symbolic link
// is followed. Made absolute, so that a journal read by a process started
// in another folder names the same files.
std::string landing_path(const std::string &name) {
    std::string path = name;
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(name.c_str(), resolved)) path = resolved;
    }
    if (!path.empty() && path[0] != '/') {
        char folder[PATH_MAX];
        if (::getcwd(folder, sizeof folder)) path = std::string(folder) + "/" + path;
    }
    return path;
}

// A hidden name beside the file at `path`: ".<file name><ending>".
std::string hidden_beside(const std::string &path, const char *ending) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + file + ending;
}

struct Member {
    std::string path;   // where the new member lands
    std::string aside;  // where the old one waits meanwhile
    bool had_old = false;
};

bool exists(const std::string &path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void sync_folders(const std::vector<Member> &members) {
    std::vector<std::string> done;
    for (const Member &m : members) {
        const std::string folder = parent_folder(m.path);
        bool seen = false;
        for (const std::string &f : done) seen = seen || f == folder;
        if (seen) continue;
        done.push_back(folder);
        sync_folder(folder);
    }
}

// The old set back in place: each old member moved aside returns to its
// name (an old member never moved is still there), each member without an
// old one goes. False when some member could not be put back.
bool put_back(const std::vector<Member> &members) {
    bool whole = true;
    for (const Member &m : members) {
        if (m.had_old) {
            if (exists(m.aside) && ::rename(m.aside.c_str(), m.path.c_str()) != 0) whole = false;
        } else if (::unlink(m.path.c_str()) != 0 && errno != ENOENT) {
            whole = false;
        }
    }
    sync_folders(members);
    return whole;
}

// The new set kept: the old members moved aside go.
bool drop_old(const std::vector<Member> &members) {
    bool done = true;
    for (const Member &m : members)
        if (m.had_old && ::unlink(m.aside.c_str()) != 0 && errno != ENOENT) done = false;
    return done;
}

std::string journal_text(const std::vector<Member> &members) {
    std::string text(kJournalMark);
    for (const Member &m : members) {
        text += m.had_old ? kHadOld : kNewOnly;
        text += m.path;
        text += '\0';
    }
    text += kJournalEnd;
    return text;
}

// The members a journal lists; false when it is not a whole journal (its
// writer ended before it was written out, so no member was moved yet).
bool parse_journal(const std::string &text, std::vector<Member> &members) {
    if (text.size() < kJournalMark.size() + kJournalEnd.size() ||
        text.compare(0, kJournalMark.size(), kJournalMark) != 0 ||
        text.compare(text.size() - kJournalEnd.size(), kJournalEnd.size(), kJournalEnd) != 0)
        return false;
    const std::size_t end = text.size() - kJournalEnd.size();
    for (std::size_t at = kJournalMark.size(); at < end;) {
        const std::size_t stop = text.find('\0', at);
        if (stop == std::string::npos || stop >= end || stop == at + 1) return false;
        const char kind = text[at];
        if (kind != kHadOld && kind != kNewOnly) return false;
        Member m;
        m.path = text.substr(at + 1, stop - at - 1);
        m.aside = hidden_beside(m.path, ".veldra-old");
        m.had_old = kind == kHadOld;
        members.push_back(std::move(m));
        at = stop + 1;
    }
    return true;
}

// A journal names a few members: far less than this.
constexpr off_t kMaxJournalBytes = 1 << 20;

bool read_all(int fd, std::string &text) {
    char buffer[4096];
    for (;;) {
        if (text.size() > std::size_t(kMaxJournalBytes)) return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, std::size_t(n));
    }
}

bool write_all(int fd, const std::string &text) {
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += std::size_t(n);
    }
    return true;
}

// True when the name still leads to the open file: a process that settled
// the set, or finished it, may have removed the name meanwhile.
bool still_named(int fd, const std::string &name) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(name.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// The journal of a replacement under way in this process: written, synced
// and locked until the replacement ends.
class Journal {
public:
    Journal() = default;
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;
    ~Journal() {
        if (fd_ >= 0) ::close(fd_);
    }

    // 0 when written, else the system's error number.
    int write(const std::string &path, const std::string &text) {
        path_ = path;
        // A process settling the set may take a journal of this name in
        // the moment between its creation and its lock, find it empty and
        // remove it: then it is made again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0) return errno;
            if (::flock(fd_, LOCK_EX) == 0 && still_named(fd_, path)) break;
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0) return EAGAIN;
        if (!write_all(fd_, text) || ::fsync(fd_) != 0) {
            const int error = errno ? errno : EIO;
            remove();
            return error;
        }
        // On the disk before the first member moves, or not at all.
        if (const int error = sync_folder_of(path); error != 0) {
            remove();
            return error;
        }
        return 0;
    }
    // From "replacing" to "done": 0 or the system's error number.
    int mark_done(const std::string &done) {
        if (::rename(path_.c_str(), done.c_str()) != 0) return errno;
        path_ = done;
        return sync_folder_of(done);
    }
    void remove() {
        if (fd_ < 0) return;
        ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
    }

private:
    std::string path_;
    int fd_ = -1;
};

// Settles one journal of the set; `done` tells which of the two it is.
void settle_journal(const std::string &path, bool done) {
    // A pipe or a device of that name is not a journal: opened without
    // waiting and left alone, as is a file too large to be one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxJournalBytes) {
        ::close(fd);
        return;
    }
    // Locked: a replacement under way in another process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !still_named(fd, path)) {
        ::close(fd);
        return;
    }
    std::string text;
    std::vector<Member> members;
    if (!read_all(fd, text)) {
        ::close(fd);
        return;
    }
    bool settled = true;
    if (parse_journal(text, members)) settled = done ? drop_old(members) : put_back(members);
    // A journal its writer did not finish lists no member moved yet.
    if (settled) ::unlink(path.c_str());
    ::close(fd);
}

}  // namespace

std::string file_set_journal(const std::string &first_member) {
    return hidden_beside(landing_path(first_member), ".veldra-set");
}

std::string file_set_done_journal(const std::string &first_member) {
    return hidden_beside(landing_path(first_member), ".veldra-set-done");
}

std::string file_set_aside_name(const std::string &member) {
    return hidden_beside(landing_path(member), ".veldra-old");
}

void settle_file_set(const std::string &first_member) {
    settle_journal(file_set_journal(first_member), false);
    settle_journal(file_set_done_journal(first_member), true);
}

bool commit_file_set(std::initializer_list<OutputFile *> outputs) {
    if (outputs.size() == 0) return true;
    const std::string first = (*outputs.begin())->name();
    const auto discard_all = [&] {
        for (OutputFile *output : outputs) output->discard();
        return false;
    };
    settle_file_set(first);
    std::vector<Member> members;
    for (OutputFile *output : outputs) {
        Member m;
        m.path = landing_path(output->name());
        m.aside = hidden_beside(m.path, ".veldra-old");
        m.had_old = exists(m.path);
        // Moving the old member aside would replace a file that is not ours.
        if (m.had_old && exists(m.aside)) {
            set_dll_error("Unable to replace file \"" + output->name() + "\": the name \"" + m.aside +
                              "\" that its old content moves to meanwhile is taken.",
                          kRoutine);
            return discard_all();
        }
        members.push_back(std::move(m));
    }

    Journal journal;
    const std::string journal_path = file_set_journal(first);
    if (const int error = journal.write(journal_path, journal_text(members)); error != 0) {
        set_io_error(kRoutine, error, "write", journal_path);
        return discard_all();
    }
    for (const Member &m : members) {
        if (!m.had_old || ::rename(m.path.c_str(), m.aside.c_str()) == 0) continue;
        const int error = errno;
        put_back(members);
        journal.remove();
        set_io_error(kRoutine, error, "replace", m.path);
        return discard_all();
    }
    sync_folders(members);
    if (!OutputFile::commit_all(outputs)) {
        put_back(members);
        journal.remove();
        return false;
    }
    if (const int error = journal.mark_done(file_set_done_journal(first)); error != 0) {
        put_back(members);
        journal.remove();
        set_io_error(kRoutine, error, "replace", first);
        return false;
    }
    drop_old(members);
    journal.remove();
    return true;
}

}  // namespace engine
