// What a file carries besides its content, kept when the file is replaced.
//
// A file written whole is written into a new file and renamed over the old
// one (output_file.h, and the main program's saves), so the new file must
// be given what the old one carried, before the rename: its owner and
// group, every extended attribute (the POSIX access list among them: it is
// the attribute "system.posix_acl_access", so a user or group that the
// list let in keeps its rights), and its mode. The owner is kept where the
// process may give it (as root, say, rewriting another user's file),
// otherwise at least the group where the process belongs to it; an
// attribute that cannot be kept refuses the replacement with the reason,
// so that no right is dropped or widened without a word. A file system
// without extended attributes carries none, and that is no failure.
//
// A new file that took an access list from its folder's default list,
// where the old file had none, is left with the old file's mode alone.
//
// Another hard link to the old file is not the file replaced: it keeps the
// old content (the README says so).
#pragma once

#include <sys/stat.h>

#include <string>

namespace engine {

// Gives the open new file `fd` what the file at `old_path` (whose status is
// `old`) carries. Empty when it was given all it must keep; otherwise why
// not, for the caller's refusal: "its extended attribute "user.project"
// cannot be kept: Operation not permitted".
std::string keep_file_attributes(const std::string &old_path, const struct stat &old, int fd);

}  // namespace engine
