// Where a write to a name lands when the name is a symbolic link: on the
// file the link leads to, through a chain of links, so that the link stays
// a link. A link that leads nowhere yet (its target not made) leads to the
// file that the write makes. The temporary file of an output, its claim and
// its rename all go beside that file (output_file.h, file_hold.h,
// file_set.h, and the main program's saves). A write walks its name once
// by the same rule (resolved_name.h) and keeps the folder it reached;
// link_target gives where a name leads as text, for messages and names.
//
// A link is followed only where the system's protection of links would
// follow it for this user, whatever that protection is set to on this
// machine: in a folder that is sticky and that others may write (/tmp), a
// link is followed only when it is the user's own or the folder owner's.
// Another user could otherwise plant a link there that makes the user's
// output replace a file of the user's elsewhere. The rule holds for every
// link met on the way (in the folders of the name, in the chain at its end
// and in the folders of each link's target), and for root too, as the
// system holds root to it.
//
// link_target() tells where a name lands by the same walk that a write
// makes (resolved_name.h), for messages and the names of files beside it;
// a write itself keeps the walk's open folder.
#pragma once

#include <sys/types.h>

#include <string>

namespace engine {

struct LinkTarget {
    // The name itself when it is no link (or cannot be examined: the
    // caller's own opening says why) or when the chain cannot be followed;
    // otherwise the last name of the chain, which is no link: an existing
    // file or the name of one to make. A relative link's target is read
    // against the link's own folder.
    std::string path{};
    // 0, or the system's error number when the chain cannot be followed to
    // its end: ELOOP for a loop of links (or one too long to follow), why
    // a link could not be read, or EACCES for a link that the rule above
    // does not follow.
    int error = 0;
    // The link not followed and its owner, when the rule refused it: the
    // name itself when it is that link, else the link's whole name; empty
    // otherwise.
    std::string refused_link{};
    uid_t refused_owner = 0;

    // Why the chain is not followed, to follow the name of the file: "it is
    // a symbolic link of another user (mallory) in a sticky folder that
    // others may write: not followed" (the link named when it is another
    // than the name itself), or the system's reason; empty when error is 0.
    std::string reason() const;
};

LinkTarget link_target(const std::string &name);

}  // namespace engine
