// What another user's command left beside a file when it was killed
// outright while it wrote the file: a copy of the file's old content from a
// change in place (in_place_file.h), or a hidden temporary file of the file
// or of its claim (temporary_files.h, hold_claim.h) whose process no longer
// runs. The next write of the file removes only the temporary files of the
// user running and of the file's owner; another user's are not provably
// ours, and a copy of old content may be the only whole one. So they stay,
// and the command that meets them says so once, in one line, for the user
// to look at the file and then remove them.
#pragma once

#include <string>

namespace engine {

// The line for the file at `path` (links already resolved), for the files
// of users other than the one running, short enough for a message box
// (which shows 80 characters):
//
//     h.img: mallory's stopped command left a copy of its old content beside it
//     h.img: mallory's stopped command left 3 files beside it, 1 with its old content
//     h.img: mallory's stopped command left 2 hidden files beside it
//
// empty when there are none. What the files are called and how the old
// content is put back, the README says.
std::string left_behind_by_others(const std::string &path);

}  // namespace engine
