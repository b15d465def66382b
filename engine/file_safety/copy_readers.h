// Who may read the copy of a file's old content that a change in place
// keeps beside the file (in_place_file.h).
//
// The copy is made by the user who changes the file, and only root may give
// a file to another user, so the file's owner cannot be made the copy's.
// The copy is opened instead, for reading only, to those who may read the
// file, the owner first:
// - it takes the file's group, where the writer is a member of that group;
// - it takes the file's POSIX access list (one made of its mode when it has
//   none) with every write right taken out, and an entry for the file's
//   owner that lets her read it ("user:alice:r--", the mask letting it
//   through);
// - where the file system keeps no access lists, it takes the file's mode
//   without its write bits: the owner may then read it only where others
//   may, or its group may and she is in it.
// So nobody reads the copy who could not read the file, and it gives
// nobody the right to write it.
#pragma once

#include <sys/stat.h>

namespace engine {

// Gives the open copy `copy` of the file open as `file` (whose status is
// `old`) those readers. True when the file's owner may read it now.
bool open_copy_to_readers(int copy, int file, const struct stat &old);

}  // namespace engine
