// The parts of a file's path as text, for messages and for the names of
// the files a write makes beside it (a temporary file, a claim, a journal,
// a copy of old content): the folder that holds it, its own name, and a
// name beside it. Text only: nothing here looks at the file system, so a
// write acts on the folder it walked to (resolved_name.h), never on a
// folder found again by these texts.
//
//     parent_folder("d/o.img") == "d"     own_name("d/o.img") == "o.img"
//     beside("d/o.img", ".o.img.veldra-set") == "d/.o.img.veldra-set"
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The folder that holds `path`: the text before its last "/" ("/" for a
// file at the root), or "." for a bare name.
std::string parent_folder(const std::string &path);

// The file's own name: the text after the last "/" of `path` (the whole
// of a bare name).
std::string own_name(std::string_view path);

// The file `name` in the folder of the file at `path`, as text: `path`
// up to its last "/", then `name`.
std::string beside(const std::string &path, const std::string &name);

}  // namespace engine
