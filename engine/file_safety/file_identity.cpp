/*
 * Decides whether two names, or a name in an open folder and an open file, are one file by
 * comparing the device and inode from their stat results. Leaves in a folder descriptor are looked
 * up without following a link, so a link in a leaf's place never matches. Removal unlinks only
 * after names_file has confirmed the identity.
 */
#include "file_identity.h"

#include <fcntl.h>
#include <unistd.h>

namespace engine {

FileIdentity identity_of(const struct stat &st) { return {st.st_dev, st.st_ino}; }

bool same_file(const struct stat &a, const struct stat &b) { return identity_of(a) == identity_of(b); }

bool same_file(const std::string &a, const std::string &b) {
    struct stat sa {};
    struct stat sb {};
    // Empty names give false before any stat, so two empty names are never one file.
    if (a.empty() || b.empty()) return false;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && same_file(sa, sb);
}

bool names_file(int folder, const std::string &leaf, const FileIdentity &file) {
    struct stat named {};
    // A negative folder descriptor gives false without calling fstatat.
    return folder >= 0 && ::fstatat(folder, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           identity_of(named) == file;
}

bool still_named(int fd, int folder, const std::string &leaf) {
    struct stat open {};
    // A failed fstat of `fd` gives false, as a name that leads elsewhere does.
    return ::fstat(fd, &open) == 0 && names_file(folder, leaf, identity_of(open));
}

bool remove_if_still(int folder, const std::string &leaf, const FileIdentity &file) {
    return names_file(folder, leaf, file) && ::unlinkat(folder, leaf.c_str(), 0) == 0;
}

bool remove_if_still(int folder, const std::string &leaf, int fd) {
    struct stat open {};
    return ::fstat(fd, &open) == 0 && remove_if_still(folder, leaf, identity_of(open));
}

}  // namespace engine
