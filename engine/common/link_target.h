// Where a write to a name lands when the name is a symbolic link: on the
// file the link leads to, through a chain of links, so that the link stays
// a link. A link that leads nowhere yet (its target not made) leads to the
// file that the write makes. The temporary file of an output, its claim and
// its rename all go beside that file (output_file.h, file_hold.h, and the
// main program's saves).
#pragma once

#include <string>

namespace engine {

struct LinkTarget {
    // The name itself when it is no link (or cannot be examined: the
    // caller's own opening says why); otherwise the last name of the chain,
    // which is no link: an existing file or the name of one to make. A
    // relative link's target is read against the link's own folder.
    std::string path;
    // 0, or the system's error number when the chain cannot be followed to
    // its end: ELOOP for a loop of links (or one too long to follow), or
    // why a link could not be read.
    int error = 0;
};

LinkTarget link_target(const std::string &name);

}  // namespace engine
