#include "file_set.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/pending_error.h"
#include "common/shown_name.h"
#include "common/system_reason.h"
#include "common/user_name.h"
#include "file_identity.h"
#include "folder_sync.h"
#include "hold_texts.h"
#include "hold_wait.h"
#include "link_target.h"
#include "lock_holders.h"
#include "path_parts.h"
#include "resolved_name.h"

namespace engine {
namespace {

constexpr const char *kRoutine = "Common.CloseFile";
// A set's name is refused as the opening of an output refuses its name.
constexpr const char *kOpenRoutine = "Common.OpenFile";
// A journal names each member twice: by the set's own name of it (its file
// name beside the first member) and by where it lands. A journal of the
// older form, left by an earlier build, names where each member lands only.
constexpr std::string_view kJournalMark = "veldra file set 2\n";
constexpr std::string_view kOlderJournalMark = "veldra file set\n";
constexpr std::string_view kJournalEnd = "end\n";
constexpr char kHadOld = 'o';   // the member was there before: it is moved aside
constexpr char kNewOnly = 'n';  // the member is new: putting back removes it

// A journal names a few members: far less than this.
constexpr off_t kMaxJournalBytes = 1 << 20;

// The pause between two looks at a journal that another command holds, as
// a hold waits (file_hold.cpp).
constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{20};

// Made absolute, so that a journal read by a process started in another
// folder names the same files.
std::string absolute(const std::string &path) {
    if (path.empty() || path[0] == '/') return path;
    char folder[PATH_MAX];
    return ::getcwd(folder, sizeof folder) ? std::string(folder) + "/" + path : path;
}

// Where a member's rename lands, as OutputFile puts it (link_target.h),
// made absolute. `followed` is false when a link on the way is not
// followed: the set is then not written, and not put back, there.
std::string landing_path(const std::string &name, bool *followed = nullptr) {
    const LinkTarget landing = link_target(name);
    if (followed) *followed = landing.refused_link.empty();
    return absolute(landing.path);
}

// A hidden name beside the file at `path`: ".<file name><ending>".
std::string hidden_beside(const std::string &path, const char *ending) {
    std::string hidden(1, '.');
    hidden += own_name(path);
    return beside(path, hidden + ending);
}

// A descriptor of a member's folder, owned.
class FolderFd {
public:
    explicit FolderFd(int fd = -1) : fd_(fd) {}
    FolderFd(FolderFd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FolderFd &operator=(FolderFd &&other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FolderFd(const FolderFd &) = delete;
    FolderFd &operator=(const FolderFd &) = delete;
    ~FolderFd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

struct Member {
    std::string name;   // the set's own name of it, beside the first member
    std::string path;   // where the new member lands, as text (in the journal, for messages)
    FolderFd folder{};  // the folder it lands in, walked once
    std::string leaf;   // its name there
    std::string aside;  // where the old one waits meanwhile, in that folder
    bool had_old = false;
};

// The hidden name of a file's own name: ".<name><ending>".
std::string hidden_leaf(const std::string &leaf, const char *ending) { return "." + leaf + ending; }

bool exists_at(int folder, const std::string &leaf) {
    struct stat st {};
    return ::fstatat(folder, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

void sync_folders(const std::vector<Member> &members) {
    std::vector<std::string> done;
    for (const Member &m : members) {
        const std::string folder = parent_folder(m.path);
        if (std::find(done.begin(), done.end(), folder) != done.end()) continue;
        done.push_back(folder);
        sync_folder_at(m.folder.get(), folder);
    }
}

// The old set back in place: each old member moved aside returns to its
// name (an old member never moved is still there), each member without an
// old one goes; each in its own folder, never through a link. 0, or the
// system's error number of a member that could not be put back.
int put_back(const std::vector<Member> &members) {
    int failed = 0;
    for (const Member &m : members) {
        const int folder = m.folder.get();
        if (m.had_old) {
            if (exists_at(folder, m.aside) && ::renameat(folder, m.aside.c_str(), folder, m.leaf.c_str()) != 0)
                failed = errno;
        } else if (::unlinkat(folder, m.leaf.c_str(), 0) != 0 && errno != ENOENT) {
            failed = errno;
        }
    }
    sync_folders(members);
    return failed;
}

// The new set kept: the old members moved aside go. 0 or the system's error
// number.
int drop_old(const std::vector<Member> &members) {
    int failed = 0;
    for (const Member &m : members)
        if (m.had_old && ::unlinkat(m.folder.get(), m.aside.c_str(), 0) != 0 && errno != ENOENT) failed = errno;
    return failed;
}

std::string journal_text(const std::vector<Member> &members) {
    std::string text(kJournalMark);
    for (const Member &m : members) {
        text += m.had_old ? kHadOld : kNewOnly;
        text += m.name;
        text += '\0';
        text += m.path;
        text += '\0';
    }
    text += kJournalEnd;
    return text;
}

// One text of a journal up to its terminating zero byte at or after `at`;
// false when there is none before `end` or the text is empty.
bool next_text(const std::string &text, std::size_t &at, std::size_t end, std::string &out) {
    const std::size_t stop = text.find('\0', at);
    if (stop == std::string::npos || stop >= end || stop == at) return false;
    out = text.substr(at, stop - at);
    at = stop + 1;
    return true;
}

// The members a journal lists; false when it is not a whole journal of
// either form.
bool parse_journal(const std::string &text, std::vector<Member> &members) {
    const bool named = text.starts_with(kJournalMark);
    const std::string_view mark = named ? kJournalMark : kOlderJournalMark;
    if (text.size() < mark.size() + kJournalEnd.size() || !text.starts_with(mark) || !text.ends_with(kJournalEnd))
        return false;
    const std::size_t end = text.size() - kJournalEnd.size();
    for (std::size_t at = mark.size(); at < end;) {
        Member m;
        const char kind = text[at++];
        if (kind != kHadOld && kind != kNewOnly) return false;
        if (named && !next_text(text, at, end, m.name)) return false;
        if (!next_text(text, at, end, m.path)) return false;
        if (!named) m.name = own_name(m.path);
        m.had_old = kind == kHadOld;
        members.push_back(std::move(m));
    }
    return !members.empty();
}

// True for the start of a journal that its writer did not finish (it ended
// before the journal was written out, so that no member was moved yet): a
// beginning of either form that lacks the end.
bool unfinished_journal(const std::string &text) {
    if (text.ends_with(kJournalEnd)) return false;
    for (const std::string_view mark : {kJournalMark, kOlderJournalMark})
        if (text.size() < mark.size() ? mark.starts_with(text) : text.starts_with(mark)) return true;
    return false;
}

// The endings of the files of a set: a journal names no other.
constexpr std::string_view kSetEndings[] = {".shp", ".shx", ".dbf", ".cpg", ".prj"};

// True when `name` is the set's own name of one of its files: the first
// member's name up to its extension, and an ending of a set's file.
bool set_file_name(const std::string &name, const std::string &stem) {
    if (!name.starts_with(stem) || name.find('/') != std::string::npos) return false;
    std::string ending = name.substr(stem.size() - 1);
    for (char &c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return std::find(std::begin(kSetEndings), std::end(kSetEndings), ending) != std::end(kSetEndings);
}

// True when `path` (as a journal spells it) names the entry `leaf` of the
// open folder: the same file name in the same folder.
bool names_entry(const std::string &path, int folder, const std::string &leaf) {
    struct stat spelled {};
    struct stat open {};
    return own_name(path) == leaf && ::stat(parent_folder(path).c_str(), &spelled) == 0 &&
           ::fstat(folder, &open) == 0 && same_file(spelled, open);
}

// Why the members a journal lists are not the set's whose first member is
// `first_name` in the open folder `folder` (whose text is `folder_text`);
// empty when they are. The set's own names lie beside its first member, the
// first member first, each named as the first is up to its extension and
// ending as a set's file does ("o.shp", "o.dbf"), never a path; each
// member lands where its name leads now, walked once from that folder (by
// the rule of link_target.h), and is acted on there, never through a link.
// What putting the set back removes, a new member, is the file that the
// journal's writer made: a regular file of the journal's owner; an old
// member moved aside is a regular file too.
std::string foreign_members(std::vector<Member> &members, int folder, const std::string &folder_text,
                            const std::string &first_name, uid_t writer) {
    static const std::string kNotTheSets = "it names files that are not the set's";
    const std::size_t dot = first_name.find_last_of('.');
    const std::string stem = first_name.substr(0, dot) + ".";
    if (members.empty() || members.front().name != first_name) return kNotTheSets;
    for (Member &m : members) {
        if (m.name != first_name && !set_file_name(m.name, stem)) return kNotTheSets;
        ResolvedName lands = resolve_name_at(folder, folder_text, m.name);
        if (lands.error != 0 || lands.folder() < 0 || !names_entry(m.path, lands.folder(), lands.leaf()))
            return kNotTheSets;
        m.folder = FolderFd(copy_folder(lands.folder()));
        m.leaf = lands.leaf();
        m.aside = hidden_leaf(m.leaf, ".veldra-old");
        struct stat st {};
        const int at = m.folder.get();
        if (!m.had_old && ::fstatat(at, m.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            (!S_ISREG(st.st_mode) || st.st_uid != writer))
            return "it names a file that its writer did not make";
        if (m.had_old && ::fstatat(at, m.aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
            return kNotTheSets;
    }
    return {};
}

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

// The mode of every journal this program writes, whatever the umask: no
// other user may write it, so that one who can (or who made it) is not
// this program.
constexpr mode_t kJournalMode = 0600;

// The journal of a replacement under way in this process: written, synced
// and locked until the replacement ends, in the first member's folder.
class Journal {
public:
    Journal() = default;
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;
    ~Journal() {
        if (fd_ >= 0) ::close(fd_);
    }

    // 0 when written as `leaf` in the open folder (whose text is `shown`),
    // else the system's error number (EEXIST when a journal of that name
    // is there).
    int write(int folder, const std::string &leaf, const std::string &shown, const std::string &text) {
        folder_ = FolderFd(copy_folder(folder));
        leaf_ = leaf;
        shown_ = shown;
        // A process settling the set may take a journal of this name in
        // the moment between its creation and its lock, find it empty and
        // remove it: then it is made again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            fd_ = ::openat(folder, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kJournalMode);
            if (fd_ < 0) return errno;
            ::fchmod(fd_, kJournalMode);
            if (::flock(fd_, LOCK_EX) == 0 && still_named(fd_, folder, leaf)) break;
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
        if (const int error = sync_folder_at(folder_.get(), parent_folder(shown_)); error != 0) {
            remove();
            return error;
        }
        return 0;
    }
    // From "replacing" to "done": 0 or the system's error number.
    int mark_done(const std::string &done) {
        if (::renameat(folder_.get(), leaf_.c_str(), folder_.get(), done.c_str()) != 0) return errno;
        leaf_ = done;
        return sync_folder_at(folder_.get(), parent_folder(shown_));
    }
    void remove() {
        if (fd_ < 0) return;
        ::unlinkat(folder_.get(), leaf_.c_str(), 0);
        ::close(fd_);
        fd_ = -1;
    }

private:
    FolderFd folder_{};
    std::string leaf_;
    std::string shown_;
    int fd_ = -1;
};

// What became of a journal met beside a set.
struct Settling {
    enum State {
        kNone,       // there was none
        kSettled,    // the set is whole as the journal said, the journal gone
        kLive,       // another process's replacement under way holds it
        kLeftAlone,  // not this set's journal: never acted on
        kUnsettled,  // this set's, but the set could not be put back
    } state = kNone;
    std::string why{};  // for kLeftAlone and kUnsettled: what it is, or why it stays
};

// Opens the journal `leaf` of the open folder for a look without side
// effects: neither a link followed nor a pipe waited for. -1 with errno
// set otherwise.
int open_journal(int folder, const std::string &leaf) {
    return ::openat(folder, leaf.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
}

// The owner of the set's files, as the first member or the old first
// member moved aside shows it; none when neither is there.
bool set_owner(int folder, const std::string &first_leaf, uid_t &owner) {
    for (const std::string &leaf : {first_leaf, hidden_leaf(first_leaf, ".veldra-old")}) {
        struct stat st {};
        if (::fstatat(folder, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            owner = st.st_uid;
            return true;
        }
    }
    return false;
}

// Why the open journal (status `st`) is not one this program wrote for the
// set whose first member is `first_leaf` in the open folder; empty when it
// may be. Only what another user cannot forge counts: a regular file made
// with the journal's own mode, of one link (not a file of another name
// linked to the journal's), owned by the user running or by the owner of
// the set's files.
std::string not_our_journal(const struct stat &st, int folder, const std::string &first_leaf) {
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (st.st_size > kMaxJournalBytes) return "it is not a journal of this program";
    uid_t owner = 0;
    if (st.st_uid != ::geteuid() && !(set_owner(folder, first_leaf, owner) && st.st_uid == owner))
        return "it is owned by another user (" + shown_name(user_name(st.st_uid)) + ")";
    if ((st.st_mode & 07777) != kJournalMode) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%o", unsigned(st.st_mode & 07777));
        return std::string("it is not a journal of this program (its mode is ") + mode + ", not 600)";
    }
    if (st.st_nlink != 1) return "it is not a journal of this program (it has another name)";
    return {};
}

// The set whose journals are settled: the folder its first member's name
// was walked to, the text of that folder and the first member's names.
struct SetPlace {
    int folder = -1;         // where the first member lands: its journals lie there
    std::string first_leaf;  // the first member's name there
    int names_folder = -1;   // the folder the first member is named in: its members' names are walked from it
    std::string names_text;  // that folder as text
    std::string first_name;  // the first member's name in it
};

// Settles one journal `leaf` of the set at `place`; `done` tells which of
// the two journals it is. Only a journal that this program wrote for this
// set is acted on (not_our_journal, foreign_members); anything else is
// left as it is.
Settling settle_journal(const SetPlace &place, const std::string &leaf, bool done) {
    const int fd = open_journal(place.folder, leaf);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return {.state = Settling::kLeftAlone, .why = errno == ELOOP ? "it is a symbolic link" : system_reason(errno)};
    }
    const auto left = [fd](std::string why) {
        ::close(fd);
        return Settling{.state = Settling::kLeftAlone, .why = std::move(why)};
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return left(system_reason(errno));
    if (std::string why = not_our_journal(st, place.folder, place.first_leaf); !why.empty()) return left(why);
    // Locked: a replacement under way in another process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return {.state = Settling::kLive};
        return {.state = Settling::kUnsettled, .why = system_reason(error)};
    }
    if (!still_named(fd, place.folder, leaf)) {
        ::close(fd);
        return {};
    }
    std::string text;
    std::vector<Member> members;
    if (!read_all(fd, text)) {
        const int error = errno ? errno : EIO;
        ::close(fd);
        return {.state = Settling::kUnsettled, .why = system_reason(error)};
    }
    if (!parse_journal(text, members)) {
        if (!unfinished_journal(text)) return left("it is not a journal of this program");
        // Its writer ended before it was written out: nothing was moved.
        ::unlinkat(place.folder, leaf.c_str(), 0);
        ::close(fd);
        return {.state = Settling::kSettled};
    }
    if (std::string why = foreign_members(members, place.names_folder, place.names_text, place.first_name, st.st_uid);
        !why.empty())
        return left(std::move(why));
    if (const int error = done ? drop_old(members) : put_back(members); error != 0) {
        ::close(fd);
        return {.state = Settling::kUnsettled, .why = "the set could not be put back: " + system_reason(error)};
    }
    ::unlinkat(place.folder, leaf.c_str(), 0);
    ::close(fd);
    return {.state = Settling::kSettled};
}

// What stands in the way of the set whose first member is `first`, after
// both its journals were settled where they could be: the reason, to follow
// the name of the first member; empty when nothing does. `live` is set when
// another process's replacement holds a journal, `foreign` when what is in
// the way is no journal of this set (`foreign_leaf` then names it).
std::string settle_journals(const std::string &first, bool *live = nullptr, bool *foreign = nullptr,
                            std::string *foreign_leaf = nullptr) {
    if (live) *live = false;
    if (foreign) *foreign = false;
    // A set reached through a link that is not followed is not put back
    // there; a writer refuses it with its own reason. Nor is one whose
    // folder cannot be reached.
    const ResolvedName landing = resolve_name(first);
    if (landing.error != 0 || landing.folder() < 0) return {};
    // The members' names are the set's names beside the first member as
    // it is named, walked from the folder it is named in.
    const std::string named_folder = parent_folder(first);
    const ResolvedName named = resolve_name(named_folder + "/.");
    if (named.error != 0 || named.folder() < 0) return {};
    const SetPlace place{.folder = landing.folder(),
                         .first_leaf = landing.leaf(),
                         .names_folder = named.folder(),
                         .names_text = named_folder,
                         .first_name = own_name(first)};
    std::string why;
    for (const bool done : {false, true}) {
        const std::string journal = hidden_leaf(landing.leaf(), done ? ".veldra-set-done" : ".veldra-set");
        const Settling settling = settle_journal(place, journal, done);
        if (settling.state == Settling::kNone || settling.state == Settling::kSettled) continue;
        if (settling.state == Settling::kLive && live) *live = true;
        if (settling.state == Settling::kLeftAlone && foreign && why.empty()) {
            *foreign = true;
            if (foreign_leaf) *foreign_leaf = journal;
        }
        if (!why.empty()) continue;
        why.push_back('"');
        why += shown_name(journal);
        why += "\" beside it";
        switch (settling.state) {
            case Settling::kLive:
                why += ": another command is replacing the set";
                break;
            case Settling::kLeftAlone:
                why += " is not this set's journal: " + settling.why;
                break;
            default:
                why += ": " + settling.why;
                break;
        }
    }
    return why;
}

// Waits while another process's replacement of the set holds one of its
// journals, as a hold waits for a file (hold_wait.h). kHeld once neither
// is held any more.
HoldOutcome wait_for_replacement(const OutputFile &first) {
    HoldWait wait(first.name());
    std::chrono::milliseconds pause = kFirstPause;
    for (;;) {
        bool held = false;
        NamedHolder holder;
        for (const char *ending : {".veldra-set", ".veldra-set-done"}) {
            const int fd = open_journal(first.folder(), hidden_leaf(first.leaf(), ending));
            if (fd < 0) continue;
            struct stat st {};
            if (!held && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0 &&
                errno == EWOULDBLOCK) {
                held = true;
                holder = named_holder(flock_holders(fd));
            }
            ::close(fd);
        }
        if (!held) return wait.end(HoldOutcome::kHeld);
        if (const std::optional<HoldOutcome> ended = wait.busy(holder)) return *ended;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
}

// What the user can do about `leaf` of the open folder, which lies in the
// way of a set's journal: remove or rename it; but in a sticky folder,
// where another user's file is hers neither to remove nor to rename (the
// folder not being hers either), export under another name or ask its
// owner to remove it.
std::string way_past(int folder, const std::string &leaf) {
    const uid_t user = ::geteuid();
    struct stat in_the_way {};
    struct stat place {};
    if (user != 0 && ::fstatat(folder, leaf.c_str(), &in_the_way, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::fstat(folder, &place) == 0 && (place.st_mode & S_ISVTX) != 0 && in_the_way.st_uid != user &&
        place.st_uid != user)
        return "; export under another name, or ask its owner (" + shown_name(user_name(in_the_way.st_uid)) +
               ") to remove it";
    return "; remove or rename it";
}

// The members of the set the outputs make, each where its output's name
// was walked to, once. False with the pending error set when one may not
// be replaced by renaming or the name its old content moves to is taken.
bool collect_members(std::initializer_list<OutputFile *> outputs, std::vector<Member> &members) {
    for (OutputFile *output : outputs) {
        // The members of a set are replaced by renaming (so that the set
        // is old or new whole), which would hand another user's file to
        // this process's user: refused before anything moves.
        if (output->changes_in_place()) {
            struct stat old {};
            const std::string owner =
                ::fstatat(output->folder(), output->leaf().c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0
                    ? shown_name(user_name(old.st_uid)).str()
                    : "another user";
            set_dll_error("Unable to replace file \"" + shown_name(output->name()) + "\": it is " + owner +
                              "'s, and the files of a shapefile are replaced whole by renaming, which would "
                              "make them yours; export under another name, or ask its owner.",
                          kRoutine);
            return false;
        }
        Member m;
        m.name = own_name(output->name());
        m.path = absolute(output->landing());
        m.folder = FolderFd(copy_folder(output->folder()));
        m.leaf = output->leaf();
        m.aside = hidden_leaf(m.leaf, ".veldra-old");
        m.had_old = exists_at(m.folder.get(), m.leaf);
        // Moving the old member aside would replace a file that is not ours.
        if (m.had_old && exists_at(m.folder.get(), m.aside)) {
            set_dll_error("Unable to replace file \"" + shown_name(output->name()) + "\": the name \"" +
                              shown_name(hidden_beside(m.path, ".veldra-old")) +
                              "\" that its old content moves to meanwhile is taken.",
                          kRoutine);
            return false;
        }
        members.push_back(std::move(m));
    }
    return true;
}

}  // namespace

std::string file_set_journal(const std::string &first_member) {
    return hidden_beside(landing_path(first_member), ".veldra-set");
}

std::string file_set_aside_name(const std::string &member) {
    return hidden_beside(landing_path(member), ".veldra-old");
}

std::string settle_file_set(const std::string &first_member) { return settle_journals(first_member); }

std::string with_file_set_note(std::string_view message, const std::string &note) {
    if (note.empty()) return std::string(message);
    std::string whole(message);
    if (!whole.empty() && whole.back() == '.') whole.pop_back();
    return whole + "; " + note + ".";
}

void add_file_set_note(const std::string &note) {
    if (note.empty() || dll_status() == 1) return;
    const std::string routine = dll_error_routine();
    set_dll_error(with_file_set_note(dll_error_message(), note), routine);
}

bool check_file_set_name(const std::string &name) {
    const ResolvedName walked = resolve_name(name);
    const bool names_a_folder = name.ends_with('/') || walked.leaf() == "." || walked.leaf() == "..";
    std::string why;
    if (walked.error != 0)
        why = walked.reason();
    else if (names_a_folder)
        why = system_reason(walked.folder() < 0 ? walked.folder_error() : EISDIR);
    if (why.empty()) return true;
    set_dll_error(with_reason("Unable to open file \"" + shown_name(name) + "\".", why), kOpenRoutine);
    return false;
}

bool commit_file_set(std::initializer_list<OutputFile *> outputs) {
    if (outputs.size() == 0) return true;
    const std::string first = (*outputs.begin())->name();
    const auto discard_all = [&] {
        for (OutputFile *output : outputs) output->discard();
        return false;
    };
    const auto refuse = [&](const std::string &why) {
        set_dll_error(with_reason("Unable to replace file \"" + shown_name(first) + "\".", why), kRoutine);
        return discard_all();
    };
    Journal journal;
    const std::string journal_path = file_set_journal(first);
    std::vector<Member> members;
    // A journal made by another replacement between the look at the set and
    // the journal's creation sends this back to the look; a name that
    // stays taken while the look finds nothing there ends it.
    constexpr int kMostCreations = 8;
    for (int creations = 0;;) {
        // A replacement that ended half-way is put back first; one under
        // way in another process (which found the set missing a member
        // while it was moved aside, and so held it by its claim) is waited
        // for and then settled.
        bool live = false, foreign = false;
        std::string foreign_leaf;
        if (const std::string why = settle_journals(first, &live, &foreign, &foreign_leaf); live) {
            switch (wait_for_replacement(**outputs.begin())) {
                case HoldOutcome::kHeld:
                    continue;
                case HoldOutcome::kStopped:
                    return discard_all();
                case HoldOutcome::kInUse:
                case HoldOutcome::kFailed:
                    set_dll_error(in_use_message(first), kRoutine);
                    return discard_all();
            }
        } else if (!why.empty()) {
            // Not ours (another user's, say): never removed or replaced.
            return refuse(foreign ? why + way_past((*outputs.begin())->folder(), foreign_leaf) : why);
        }
        members.clear();
        if (!collect_members(outputs, members)) return discard_all();
        const OutputFile &first_output = **outputs.begin();
        const int error = journal.write(first_output.folder(),
                                        hidden_leaf(first_output.leaf(), ".veldra-set"),
                                        journal_path,
                                        journal_text(members));
        // Another replacement began since the look above: settled or
        // waited for as well.
        if (error == EEXIST && ++creations < kMostCreations) continue;
        if (error != 0) {
            set_io_error(kRoutine, error, "write", journal_path);
            return discard_all();
        }
        break;
    }
    for (const Member &m : members) {
        const int folder = m.folder.get();
        if (!m.had_old || ::renameat(folder, m.leaf.c_str(), folder, m.aside.c_str()) == 0) continue;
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
    if (const int error = journal.mark_done(hidden_leaf((*outputs.begin())->leaf(), ".veldra-set-done")); error != 0) {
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
