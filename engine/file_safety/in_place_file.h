// A file whose new content is copied over its old one, so that it stays
// the file it is: its owner and group, mode, access list, other extended
// attributes and other hard links all stay as they were.
//
// A file written whole is written into a temporary file beside it and
// renamed over it (output_file.h, and the main program's saves). Where the
// new file cannot take the old one's owner and group (file_attributes.h:
// keep_owner), that rename would hand the file to the writer: the
// temporary file then only holds the new content, whole and synced, and
// the file is changed in place:
//
// Every step is made in the folder that the file's name was walked to
// (resolved_name.h), on the file's own name there, with calls that never
// follow a link: the file is opened there, the temporary file and the
// copy are made, linked, synced and removed there. So a folder renamed or
// swapped for a link meanwhile (by another user who may write the folder
// above) takes nothing of the change elsewhere: all of it lands beside the
// file. The file open is checked to be the one at its name in that folder
// before the change and after it.
//
// 1. its old content is copied whole into a hidden temporary file beside
//    it (temporary_files.h), which is synced, opened for reading to those
//    who may read the file, its owner first (copy_readers.h: the writer
//    cannot give it to her), and then named
//        <name>.veldra-before.XXXXXX
//    and the folder synced;
// 2. the file is cut to the new content's length, the new content copied
//    over the old and the file synced;
// 3. the copy of the old content is removed.
// The holes of a sparse file stay holes in each copy: only data is written
// (sparse_copy.h).
//
// A failure up to step 1 leaves the file as it was; one in step 2 copies
// the old content back, and the reason says so (or, when that fails too,
// names the copy that holds it and who can read it); so does a file whose
// name leads elsewhere once it is changed. Every signal whose default
// action ends a process (ending_signals.h: SIGTERM, SIGQUIT, SIGPWR,
// SIGIO, the real-time ones, a fault's sent by another process, ...) is
// held back during steps 1 to 3 in every thread of the process
// (EndingSignalsDeferred), so that a process told to end finishes the
// change first, then removes its temporary files and ends by that signal;
// only a fault of the process's own ends it at once. A process killed
// outright (SIGKILL) or a power cut during step 2 leaves the file part new,
// part old, and its old content whole in the copy beside it, to be copied
// back by its owner (the README says how); one during step 1 leaves a
// hidden temporary file that the next write of the file removes when it is
// the writer's or the file owner's (or, just as the copy is named, the copy
// beside a file that did not change). The program never reads such a copy
// again and never removes one that it did not make for the change at hand;
// a later command's output says what files named so lie beside the file,
// and whose they are (left_behind.h).
//
// Other programs that read the file during step 2 may find it half
// changed, as they would with any program that writes a file in place.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace engine {

class InPlaceFile {
public:
    InPlaceFile() = default;
    InPlaceFile(const InPlaceFile &) = delete;
    InPlaceFile &operator=(const InPlaceFile &) = delete;
    ~InPlaceFile() { close(); }

    // Opens the file `leaf` of the open folder `folder` (a walked name,
    // resolved_name.h; `path` names it in messages), whose status was
    // `old`, for reading and writing, never through a link: the kernel says
    // whether the process may. Empty when it is open; otherwise why not
    // ("Permission denied", or that the name leads to another file by now).
    std::string open(int folder, const std::string &leaf, const std::string &path, const struct stat &old);
    bool is_open() const { return fd_ >= 0; }

    // Steps 1 to 3 with the new content read from the start of `content`.
    // Empty when the file holds the new content and it reached the disk;
    // otherwise the reason, which ends by saying where the old content is:
    // "No space left on device, and its old content was put back". The
    // leaf of the folder must still be the file opened, before the change
    // and after it; otherwise the file is left, or put back, as it was.
    std::string replace(int content);

    void close();

private:
    int fd_ = -1;
    int folder_ = -1;  // a copy of the folder's descriptor
    std::string leaf_;
    std::string path_;
};

// Whether `name`, a file name in the folder of the file `file` (a path, or
// its own name), is that of a copy of the file's old content
// (<name>.veldra-before.XXXXXX).
bool names_old_content_copy(const std::string &file, std::string_view name);

}  // namespace engine
