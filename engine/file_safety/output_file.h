// Outputs written whole or not at all.
//
// Every file the engine writes goes through an OutputFile. It writes into a
// temporary file in the output's own directory and replaces the output by a
// rename only when commit() is called after the command succeeded. On failure
// or cancel the temporary file is removed and an existing output stays byte
// for byte as it was: a command never leaves a partial or empty output, and a
// failure never empties a file that existed before. Nor does a process
// stopped by a signal or killed leave its temporary file for good
// (temporary_files.h).
//
// The rules of the write are those of every file the system writes
// (safe_write.h), which this wraps for the engine's commands: refusals and
// failures set the pending error, and the output is written through the
// engine's file streams.
//
// Before anything is created, the file that the output's name reaches is
// refused when it is the same file as one of the command's inputs (device
// and inode are compared, so other spellings of the name and links are
// caught: "Output file "<name>" is also an input of the command."), when
// it is read-only ("File "<name>" is read-only.") and when it is not a
// regular file (a device, a folder) or leads to none (a loop of links, a
// name that ends in a slash: the system's reason is given).
//
// The output is held (file_hold.h) from create() or update() until it is
// replaced or the output discarded: another command changing it meanwhile
// waits, and so does another command writing it when it is new. Its
// replacement carries what the old file carried (file_attributes.h): its
// owner and group, its mode, its access list and other extended
// attributes; a new output takes the mode the system gives any new file
// there (the umask, or the folder's default access list). An access list
// or a security label that cannot be kept refuses the output with the
// reason before anything is written; another attribute is dropped, and a
// message says so once the output is in place; so does a line about files
// beside the output that are named like another user's leftovers
// (left_behind.h), also when the output is discarded. Where the process
// may not give the new file the old one's owner and group (another user's
// file that its access list or its group lets this one write), the output
// is not renamed into place but copied over the old content in place
// (in_place_file.h), so that the file stays its owner's with all it
// carries. An output named through a symbolic link (a chain of links, one
// whose target is not there yet) is the file the link leads to
// (link_target.h): its temporary file and its claim lie beside that file,
// and the link stays. The name is walked once (resolved_name.h), and every
// later step (the hold, the old file's status and attributes, the
// temporary file, the rename) is made in the folder reached, on the file's
// name there, with calls that never follow a link: a link put in the
// name's place after the walk is replaced by the rename, never followed.
//
// Durable as well as whole: the temporary file is synced before the rename,
// and the output's folder after it (folder_sync.h), so that after a power
// cut the name leads to the new content, not back to the old.
//
// Typical use in a driver:
//
//     OutputFile out;
//     if (!out.create(output_name, {input_name})) return;
//     worker(input, out.binary());
//     out.commit();   // discards when the worker failed or a stop was asked
//
// A command that changes a file in place (header edit) uses update(): the
// temporary file starts as a copy of the file (its holes kept: a sparse
// image stays sparse), and the rename makes the change whole.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/files.h"
#include "safe_write.h"

namespace engine {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    // Removes the temporary file unless the output was committed.
    ~OutputFile();

    // Checks the name against the inputs, holds an existing output, then
    // creates an empty temporary file beside the output, open for writing
    // and reading back. Names in inputs that do not exist (yet) are passed
    // over. False with the pending error set when the output is refused or
    // cannot be created, or stays in use by another command; false without
    // one when a stop was requested while it waited for that command.
    bool create(const std::string &name, const std::vector<std::string> &inputs = {});
    // The same for a text output (lines written with CR LF by the caller);
    // a refusal is reported as the text-file opening reports it
    // ("Common.OpenText").
    bool create_text(const std::string &name, const std::vector<std::string> &inputs = {});
    // For a change in place: the temporary file starts as a byte copy of
    // the existing file (empty when there is none), open for reading and
    // writing at its start.
    bool update(const std::string &name, const std::vector<std::string> &inputs = {});

    // The open temporary file. Its name() is the output's name, so messages
    // name the file the user asked for.
    BinaryFile &binary() { return binary_; }
    TextFile &text() { return text_; }
    bool is_open() const { return binary_.is_open() || text_.is_open(); }
    const std::string &name() const { return target_; }
    // The folder the output's name was walked to, open, and the file's
    // name in it (resolved_name.h); -1 once it is replaced or discarded.
    int folder() const { return write_.folder(); }
    const std::string &leaf() const { return write_.leaf(); }
    // Where the output lands, as text.
    const std::string &landing() const { return write_.path(); }
    // True when the output is another user's file that this process could
    // not hand back to its owner after a rename: it is then changed in
    // place (in_place_file.h) rather than replaced.
    bool changes_in_place() const { return write_.changes_in_place(); }

    // Replaces the output with what was written, when no error was set
    // since the output was created and no stop was requested; otherwise
    // discards it. (An older error still pending for the host to fetch
    // does not count.) The data reaches the disk before the rename, the
    // rename before the hold ends. True only when the output was replaced
    // and its folder synced. A failed flush, sync, close or rename sets the
    // pending error and leaves the old output as it was (a failed change in
    // place: with its old content put back, or the error names the copy
    // that holds it); a failed sync of the folder after the rename sets it
    // too (the output is then in place but may not outlast a power cut).
    bool commit();
    // Closes and removes the temporary file; the output is not touched.
    void discard();

    // Commits outputs that belong together (the files of one shapefile):
    // every one is written out and closed before the first is renamed, so
    // that a failure or a stop replaces none of them; each folder is synced
    // once, after the last rename. True when all were replaced.
    static bool commit_all(std::initializer_list<OutputFile *> outputs);

private:
    bool begin(const std::string &name, const std::vector<std::string> &inputs, bool text, bool copy);
    // Opens a copy of the temporary file's descriptor as the output's
    // stream.
    bool adopt_temporary(bool text, const char *routine, const std::string &unable);
    // Syncs and closes the temporary file, or discards it when that fails.
    bool close_temporary();

    BinaryFile binary_;
    TextFile text_;
    std::FILE *text_handle_ = nullptr;  // the stream text_ holds, for the flush
    std::string target_;                // the output as the user named it
    SafeWrite write_;                   // the write itself: walk, hold, temporary file, commit
    uint64_t failures_ = 0;             // dll_failure_count() when the output was created
};

// True when the two names are one file (same device and inode). False when
// either does not exist.
bool same_file(const std::string &a, const std::string &b);

}  // namespace engine
