// A file's content copied whole into another, its holes kept: only the
// data of the source is written, and a range that is a hole in the source
// is made a hole in the copy (or zeros, on a file system that makes no
// holes). So a sparse image of 36 MB holding 16 KiB of data takes 16 KiB
// in each copy that a write makes of it: the temporary file that a change
// starts from (output_file.h: update), the copy of its old content and the
// file itself after a change in place (in_place_file.h), and the old
// content put back over it.
#pragma once

namespace engine {

// Makes the open file `to` a copy of the whole of the open file `from`,
// written by position (its offset does not move; `from`'s does): 0, or the
// system's error number. `to` is cut to `from`'s length first, so that a
// copy put back over a longer file frees its room before it takes any.
// Nothing is synced: the caller syncs `to` where it must reach the disk.
int copy_content(int from, int to);

}  // namespace engine
