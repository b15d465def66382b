// What a file carries besides its content, kept when the file is replaced.
//
// A file written whole is written into a new file and renamed over the old
// one (output_file.h, and the main program's saves), so the new file must
// be given what the old one carried, before the rename: its owner and
// group, every extended attribute (the POSIX access list among them: it is
// the attribute "system.posix_acl_access", so a user or group that the
// list let in keeps its rights), and its mode.
//
// The owner and group come first (keep_owner). Where the new file cannot
// take them (the writer is not the file's owner and not root: a
// collaborator whom the access list lets write, another member of a group
// folder), a rename would hand the file to the writer, and with it the
// access list's entry for the owner: the caller then writes the old file
// in place instead (in_place_file.h), which keeps all it carries.
//
// Otherwise the attributes follow (keep_file_attributes_at). One that cannot
// be given to the new file refuses the replacement with the reason where
// dropping it could widen who may read or write the file: an access list
// (the "system." attributes) or a security label ("security."). Any other
// ("user.", "trusted.", on a mount that takes no attribute writes, say) is
// dropped, and the caller says so once the file is replaced. A file system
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
#include <vector>

namespace engine {

// Gives the open new file `fd` the owner and group of the old file (whose
// status is `old`) where the process may. True when the new file has both
// now; false when renaming it over the old file would give the file
// another owner or group.
bool keep_owner(int fd, const struct stat &old);

// An attribute of the old file that the new one could not be given.
struct DroppedAttribute {
    std::string name;    // "user.project"
    std::string reason;  // the system's: "Operation not supported"
};

struct KeptAttributes {
    // Why the replacement may not be made ("its access list cannot be
    // kept: Operation not permitted"), or empty.
    std::string refusal;
    // What was dropped where the replacement may go on.
    std::vector<DroppedAttribute> dropped;
};

// Gives the open new file `fd` the extended attributes and the mode of the
// old file `leaf` in the open folder `folder` (a walked name,
// resolved_name.h; its status `old`), after keep_owner, read through its
// own descriptor, never through a link; refused when the name leads to
// another file than `old` by now.
KeptAttributes keep_file_attributes_at(int folder, const std::string &leaf, const struct stat &old, int fd);

}  // namespace engine
