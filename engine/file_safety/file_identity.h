// Which file a name or a descriptor is: its device and inode, the one
// identity of a file that every unit of file safety, and the engine's
// other folders, compare.
//
// Two names, or a name and an open file, are one file when their device
// and inode are equal, whatever the spellings and links that lead to them.
// A step that acts on a file found by its name in an open folder (a
// write's, resolved_name.h) first checks that the name still leads to the
// file it examined or opened, never through a link: another process may
// have put a new file in its place meanwhile. And a name this process made
// (a temporary file, a claim, a copy of old content, a journal) is removed
// only while it still leads to the file made: a file put in its place is
// not ours to remove.
//
//     if (same_file(output_name, input_name)) ... refuse ...
//     if (!still_named(fd, folder, leaf)) ... the name leads elsewhere now ...
//     remove_if_still(folder, temporary, fd);
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <compare>
#include <string>

namespace engine {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileIdentity &) const = default;
};

FileIdentity identity_of(const struct stat &st);

// True when the two statuses are of one file.
bool same_file(const struct stat &a, const struct stat &b);
// True when the two names lead to one file (links followed); false when
// either is empty or leads to no file.
bool same_file(const std::string &a, const std::string &b);

// True when the name `leaf` in the open folder `folder` leads to the file
// `file`, never through a link: a link there is another file.
bool names_file(int folder, const std::string &leaf, const FileIdentity &file);
// The same for the open file `fd`.
bool still_named(int fd, int folder, const std::string &leaf);

// Removes `leaf` from the open folder when it still leads to the file
// `file` (or to the open file `fd`); true when it was removed.
bool remove_if_still(int folder, const std::string &leaf, const FileIdentity &file);
bool remove_if_still(int folder, const std::string &leaf, int fd);

}  // namespace engine
