#include "resolved_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

#include "common/shown_name.h"
#include "common/system_reason.h"
#include "common/user_name.h"

namespace engine {
namespace {

// As many links as the system itself follows in one name.
constexpr int kMostLinks = 40;

std::function<void()> *write_step = nullptr;

// The parts of a name between its slashes, last first, so that the next
// one to walk is at the back.
void push_parts(const std::string &name, std::vector<std::string> &parts) {
    std::size_t end = name.size();
    while (end > 0) {
        const std::size_t slash = name.rfind('/', end - 1);
        const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        if (end > start) parts.push_back(name.substr(start, end - start));
        if (slash == std::string::npos) break;
        end = slash;
    }
}

// The rule of protected links: in a folder that is sticky and that others
// may write, a link is followed only when the follower or the folder's
// owner owns it.
bool followed(const struct stat &link, const struct stat &folder) {
    if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0) return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// True when a user other than this one and root may write the folder: its
// group or every user may, or it is another user's.
bool others_may_write(const struct stat &folder) {
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (folder.st_uid != ::geteuid() && folder.st_uid != 0);
}

// The link is followed by the walk's rule.
bool followed(const struct stat &link, const struct stat &folder, LinkRule links) {
    if (!followed(link, folder)) return false;
    if (links == LinkRule::kProtected) return true;
    return link.st_uid == ::geteuid() || link.st_uid == 0 || !others_may_write(folder);
}

// The target of the open link itself (opened as a place, not followed).
int read_open_link(int link, std::string &target) {
    char text[PATH_MAX];
    const ssize_t size = ::readlinkat(link, "", text, sizeof text);
    if (size < 0) return errno;
    if (static_cast<std::size_t>(size) >= sizeof text) return ENAMETOOLONG;
    target.assign(text, static_cast<std::size_t>(size));
    return 0;
}

int open_place(int at, const char *name) { return ::openat(at, name, O_PATH | O_NOFOLLOW | O_CLOEXEC); }

// The folder open for reading (a listing, a sync) where the process may,
// else the place itself; the place is taken over.
int readable_folder(int place) {
    const int readable = ::openat(place, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0) return place;
    ::close(place);
    return readable;
}

// The text of the folder walked so far, one part more or less.
void step_into(std::string &walked, const std::string &part) {
    if (part == ".") return;
    if (part == "..") {
        const std::size_t slash = walked.find_last_of('/');
        walked.erase(slash == std::string::npos ? 0 : slash);
        return;
    }
    walked += "/" + part;
}

// True when the name ends in a slash (the root alone aside): it names a
// folder.
bool ends_in_slash(const std::string &name) { return name.size() > 1 && name.back() == '/'; }

// The folder that a walk stopped at `part` (after `walked`) would have put
// the file in, as text: that part and the folders still to walk, the last
// part (the file's own name) left out.
std::string unreached_folder(const std::string &walked, const std::string &part,
                             const std::vector<std::string> &parts) {
    std::string folder = walked + "/" + part;
    for (std::size_t i = parts.size(); i > 1; --i) folder += "/" + parts[i - 1];
    return folder;
}

// Follows the open link `place` met in the folder `at` (whose text is
// `walked`): checked against the rule and read from the link itself, its
// target's parts pushed to be walked next. `to_folder` is set when the
// link is the name's last part and its target ends in a slash. 0, or the
// error set in `r`.
int follow_link(ResolvedName &r, LinkRule rule, int &at, int place, const struct stat &link,
                const std::string &link_name, int links, std::vector<std::string> &parts, std::string &walked,
                bool &to_folder) {
    struct stat folder {};
    if (::fstat(at, &folder) != 0 || !followed(link, folder, rule)) {
        r.error = EACCES;
        r.refused_link = link_name;
        r.refused_owner = link.st_uid;
        return r.error;
    }
    if (links > kMostLinks) return r.error = ELOOP;
    std::string target;
    if ((r.error = read_open_link(place, target)) != 0) return r.error;
    if (parts.empty() && ends_in_slash(target)) to_folder = true;
    if (!target.empty() && target.front() == '/') {
        const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) return r.error = errno;
        ::close(at);
        at = root;
        walked.clear();
    }
    push_parts(target, parts);
    if (parts.empty()) parts.push_back(".");
    return 0;
}

}  // namespace

ResolvedName::ResolvedName(ResolvedName &&other) noexcept { *this = std::move(other); }

ResolvedName &ResolvedName::operator=(ResolvedName &&other) noexcept {
    if (this == &other) return *this;
    close();
    folder_ = std::exchange(other.folder_, -1);
    leaf_ = std::move(other.leaf_);
    path_ = std::move(other.path_);
    unreached_ = std::move(other.unreached_);
    links_met_ = std::move(other.links_met_);
    folder_error_ = other.folder_error_;
    through_link_ = other.through_link_;
    no_folder_ = other.no_folder_;
    links_ = other.links_;
    error = other.error;
    refused_link = std::move(other.refused_link);
    refused_owner = other.refused_owner;
    return *this;
}

ResolvedName::~ResolvedName() { close(); }

void ResolvedName::close() {
    if (folder_ >= 0) ::close(folder_);
    folder_ = -1;
}

ShownText refusal_reason(int error, const std::string &refused_link, const std::string &path, uid_t owner,
                         LinkRule links) {
    if (error == 0) return {};
    if (refused_link.empty()) return ShownText(system_reason(error));
    // The name itself needs no naming again; a link on the way is named
    // by the walked path, which other users' names may make.
    const ShownText which = refused_link == path ? ShownText("it") : '"' + shown_name(refused_link) + '"';
    const char *folder = links == LinkRule::kProtected ? "a sticky folder" : "a folder";
    return which + " is a symbolic link of another user (" + shown_name(user_name(owner)) + ") in " + folder +
           " that others may write: not followed";
}

ShownText ResolvedName::reason() const {
    if (error == EISDIR && no_folder_)
        return ShownText("its name ends in a slash, as a folder's does, and there is no such folder");
    return refusal_reason(error, refused_link, path_, refused_owner, links_);
}

ResolvedName resolve_name(const std::string &name) { return resolve_name(name, {}); }

ResolvedName resolve_name_at(int start, const std::string &start_text, const std::string &name) {
    return resolve_name(name, {.folder = start, .text = start_text});
}

ResolvedName resolve_name(const std::string &name, const WalkStart &from) {
    ResolvedName r;
    r.links_ = from.links;
    const bool absolute = !name.empty() && name.front() == '/';
    const int start = from.folder;
    std::string start_text = from.text;
    if (start == AT_FDCWD && start_text.empty() && !absolute) {
        char here[PATH_MAX];
        start_text = ::getcwd(here, sizeof here) ? here : "";
    }
    r.path_ = absolute || start == AT_FDCWD ? name : start_text + "/" + name;
    // The folders walked so far as text ("" is the root), for messages.
    std::string walked = absolute || start_text == "/" ? std::string() : start_text;
    int at = absolute ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                      : ::openat(start, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) {
        r.folder_error_ = errno;
        r.unreached_ = absolute || start_text.empty() ? "/" : start_text;
        return r;
    }
    std::vector<std::string> parts;
    push_parts(name, parts);
    if (parts.empty()) parts.push_back(".");
    // A slash after the last part names a folder: no file is made there.
    bool to_folder = ends_in_slash(name);
    for (int links = 0;;) {
        const std::string part = std::move(parts.back());
        parts.pop_back();
        const bool last = parts.empty();
        const int place = open_place(at, part.c_str());
        struct stat st {};
        if (place < 0 || ::fstat(place, &st) != 0) {
            const int error = errno;
            if (place >= 0) ::close(place);
            if (last) {
                // A file to make, or one whose own opening says why not.
                r.folder_ = readable_folder(at);
                r.leaf_ = part;
                if (to_folder) {
                    r.error = EISDIR;
                    r.no_folder_ = true;
                }
                break;
            }
            ::close(at);
            r.folder_error_ = error;
            r.unreached_ = unreached_folder(walked, part, parts);
            r.leaf_ = part;
            return r;
        }
        if (S_ISLNK(st.st_mode)) {
            r.links_met_.push_back({last && links == 0 ? name : walked + "/" + part, st.st_uid});
            const bool itself = last && links == 0;
            if (follow_link(r,
                            from.links,
                            at,
                            place,
                            st,
                            itself ? name : walked + "/" + part,
                            ++links,
                            parts,
                            walked,
                            to_folder) != 0) {
                ::close(place);
                ::close(at);
                return r;
            }
            ::close(place);
            r.through_link_ = true;
            continue;
        }
        const bool dots = part == "." || part == "..";
        if (last && !dots) {
            // The file itself (or a folder, which its own opening refuses).
            ::close(place);
            r.folder_ = readable_folder(at);
            r.leaf_ = part;
            if (to_folder && !S_ISDIR(st.st_mode)) r.error = ENOTDIR;
            break;
        }
        ::close(at);
        at = place;
        step_into(walked, part);
        if (last) {
            // A name that ends in a folder: the folder, named ".".
            r.folder_ = readable_folder(at);
            r.leaf_ = ".";
            if (r.through_link_) r.path_ = walked.empty() ? "/" : walked;
            return r;
        }
    }
    if (r.through_link_) r.path_ = walked + "/" + r.leaf_;
    return r;
}

int copy_folder(int folder) { return folder < 0 ? -1 : ::fcntl(folder, F_DUPFD_CLOEXEC, 0); }

WriteStepSeam::WriteStepSeam(std::function<void()> step) { write_step = new std::function<void()>(std::move(step)); }

WriteStepSeam::~WriteStepSeam() {
    delete write_step;
    write_step = nullptr;
}

void between_write_steps() {
    if (write_step) (*write_step)();
}

}  // namespace engine
