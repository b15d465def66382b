// What lies beside a file that looks like another user's leftovers: a file
// named as a copy of the file's old content from a change in place
// (in_place_file.h), or as a hidden temporary file of the file or of its
// claim (temporary_files.h, hold_claim.h) whose process no longer runs.
// Such names are no proof of anything: anyone who may write the folder can
// give a file such a name, or link a file of a third user under it. So the
// line says only what was seen, the names and whose files they are, never
// that someone's command left them or that one holds the file's old
// content; the README tells the file's owner how to check a copy before
// she copies it back. The next write of the file removes only the
// temporary files of the user running and of the file's owner, and never
// a copy of old content; the others stay, and the command that meets them
// says so once, in one line.
#pragma once

#include <string>
#include <vector>

namespace engine {

// What lies beside a file that looks like other users' leftovers.
struct SeenBeside {
    int copies = 0;                     // named as copies of old content
    int temporaries = 0;                // named as temporaries of processes that no longer run
    std::vector<std::string> owners{};  // their owners' names, each once
};

// The line for what was seen beside the file `leaf`; empty when nothing
// was. The count and the owner come first and the file's name last,
// shortened in its middle, so that the line holds within 80 characters
// (a message box shows as many) for any file name and any owner's name:
// the owner's name is shortened too where the file's name would keep
// fewer than 12 characters, and left out where it would keep fewer than 8
// itself ("of another user", or nothing where even that does not fit). Every name is shown as shown_name
// (common/shown_name.h) shows a name: its control characters as escapes.
//
//     1 file of mallory's named as a copy of old content lies beside h.img
//     2 files of mallory's named as copies of old content lie beside h.img
//     2 hidden files of mallory's named as temporaries lie beside h.img
//     3 files of 2 users, 1 named as a copy of old content, lie beside h.img
std::string left_behind_line(const SeenBeside &seen, const std::string &leaf);

// A host that shows the line in a language of its own (the main program's
// interface) words it so, for every line of the process from now on (null:
// the engine's words again). Set once by the host before its first write.
using LeftBehindWording = std::string (*)(const SeenBeside &seen, const std::string &leaf);
void set_left_behind_wording(LeftBehindWording wording);

// The line for the file `leaf` of the open folder `folder` (a walked name,
// resolved_name.h), looked up through the folder's descriptor, for the
// regular files of users other than the one running.
//
// What the files are called, and how the owner checks a copy and puts it
// back, the README says. A host's wording (set_left_behind_wording) words
// the line in its place.
std::string left_behind_at(int folder, const std::string &leaf);

}  // namespace engine
