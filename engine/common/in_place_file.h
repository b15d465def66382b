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
// 1. its old content is copied whole into a hidden temporary file beside
//    it (temporary_files.h), which is synced and then named
//        <name>.veldra-before.XXXXXX
//    (made by the writer, readable by the writer alone), and the folder
//    synced;
// 2. the new content is copied over the old, the file cut to its length
//    and synced;
// 3. the copy of the old content is removed.
//
// A failure up to step 1 leaves the file as it was; one in step 2 copies
// the old content back, and the reason says so (or, when that fails too,
// names the copy that holds it). The signals that end a process are held
// back during steps 1 to 3, so that a process told to end finishes the
// change first. A process killed outright or a power cut during step 2
// leaves the file part new, part old, and its old content whole in the
// copy beside it, to be put back by the user (the README says how); one
// during step 1 leaves a hidden temporary file that the next write of the
// file removes (or, just as the copy is named, the copy beside a file
// that did not change). The program never reads such a copy again and
// never removes one that it did not make for the change at hand.
//
// Other programs that read the file during step 2 may find it half
// changed, as they would with any program that writes a file in place.
#pragma once

#include <sys/stat.h>

#include <string>

namespace engine {

class InPlaceFile {
public:
    InPlaceFile() = default;
    InPlaceFile(const InPlaceFile &) = delete;
    InPlaceFile &operator=(const InPlaceFile &) = delete;
    ~InPlaceFile() { close(); }

    // Opens the file at `path` (no link: links are resolved by the
    // caller), whose status was `old`, for reading and writing: the kernel
    // says whether the process may. Empty when it is open; otherwise why
    // not ("Permission denied", or that the name leads to another file by
    // now).
    std::string open(const std::string &path, const struct stat &old);
    bool is_open() const { return fd_ >= 0; }

    // Steps 1 to 3 with the new content read from the start of `content`.
    // Empty when the file holds the new content and it reached the disk;
    // otherwise the reason, which ends by saying where the old content is:
    // "No space left on device, and its old content was put back". The
    // name must still lead to the file opened.
    std::string replace(int content);

    void close();

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace engine
