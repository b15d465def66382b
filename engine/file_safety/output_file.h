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
// Before anything is created, an output that is the same file as one of the
// command's inputs is refused (device and inode are compared, so other
// spellings of the name and links are caught), and so is a read-only output
// or one that is not a regular file (a device, a folder) or leads to none
// (a loop of links: the system's reason is given).
//
// The output is held (file_hold.h) from create() or update() until it is
// replaced or the output discarded: another command changing it meanwhile
// waits, and so does another command writing it when it is new. Its
// replacement carries what the old file carried (file_attributes.h): its
// owner and group, its mode, its access list and other extended
// attributes. An access list or a security label that cannot be kept
// refuses the output with the reason before anything is written; another
// attribute is dropped, and a message says so once the output is in place;
// so does a line about what another user's stopped command left beside
// the output (left_behind.h), also when the output is discarded.
// Where the process may not give the new file the old one's owner and
// group (another user's file that its access list or its group lets this
// one write), the output is not renamed into place but copied over the old
// content in place (in_place_file.h), so that the file stays its owner's
// with all it carries. An output
// named through a symbolic link (a chain of links, one whose target is not
// there yet) is the file the link leads to (link_target.h): its temporary
// file and its claim lie beside that file, and the link stays. The name is
// walked once (resolved_name.h), and every later step (the hold, the old
// file's status and attributes, the temporary file, the rename) is made in
// the folder reached, on the file's name there, with calls that never
// follow a link: a link put in the name's place after the walk is replaced
// by the rename, never followed.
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
// temporary file starts as a copy of the file, and the rename makes the
// change whole.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/files.h"
#include "file_attributes.h"
#include "file_hold.h"
#include "in_place_file.h"
#include "resolved_name.h"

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
    int folder() const { return resolved_.folder(); }
    const std::string &leaf() const { return resolved_.leaf(); }
    // Where the output lands, as text.
    const std::string &landing() const { return final_path_; }
    // True when the output is another user's file that this process could
    // not hand back to its owner after a rename: it is then changed in
    // place (in_place_file.h) rather than replaced.
    bool changes_in_place() const { return in_place_.is_open(); }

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
    // The first half of commit() for outputs put in place together (an
    // image and its documentation file): checks, syncs and closes the
    // temporary file as commit() does, without replacing the output yet. True when
    // commit() may follow; false after discarding it.
    bool close();
    // Closes and removes the temporary file; the output is not touched.
    void discard();

    // Commits outputs that belong together (the files of one shapefile):
    // every one is written out and closed before the first is renamed, so
    // that a failure or a stop replaces none of them; each folder is synced
    // once, after the last rename. True when all were replaced.
    static bool commit_all(std::initializer_list<OutputFile *> outputs);

private:
    bool begin(const std::string &name, const std::vector<std::string> &inputs, bool text, bool copy);
    // The status of the file the walk reached, never through a link: true
    // when it is there; `why` is set when it may not be replaced.
    bool examine_existing(struct stat &existing, std::string &why);
    // Makes the temporary file in the output's folder and gives it what the
    // old file (`existing`, or none) carries, or opens the old file for a
    // change in place: its descriptor, or -1 with the reason in `why`.
    int make_temporary(const struct stat *existing, std::string &why);
    // Opens the temporary file as the output's stream, with a copy of the
    // old content (`source`) for a change in place.
    bool adopt_temporary(int fd, std::FILE *source, bool text, const char *routine, const std::string &unable);
    // Closes the temporary file, or discards it when the close fails.
    bool close_temporary();
    // Renames the closed temporary file over the output (the hold stays
    // until the folder is synced).
    bool rename_temporary();
    // Copies the closed temporary file's content over the output in place
    // (in_place_file.h), then removes it.
    bool write_in_place();
    // Removes the temporary file and lets the output's file go.
    void remove_temporary();

    BinaryFile binary_;
    TextFile text_;
    std::FILE *text_handle_ = nullptr;  // the stream text_ holds, for the flush
    std::string target_;                // the output as the user named it
    ResolvedName resolved_;             // the output's folder and its name there, walked once
    std::string final_path_;            // where the rename lands (links resolved), for messages
    std::string temp_path_;             // the temporary file's name in that folder; empty when none
    int temp_slot_ = -1;                // its entry for the signal handler (temporary_files.h)
    uint64_t failures_ = 0;             // dll_failure_count() when the output was created
    FileHold hold_;                     // the output (or its claim), until it is replaced
    InPlaceFile in_place_;              // open when the output is changed in place
    int content_fd_ = -1;               // the temporary file's content, for that change
    // What the replacement could not be given, said once it is in place.
    std::vector<DroppedAttribute> dropped_;
    // What another user's stopped command left beside the output
    // (left_behind.h), said once it is in place too.
    std::string left_behind_;
};

// True when the two names are one file (same device and inode). False when
// either does not exist.
bool same_file(const std::string &a, const std::string &b);

// Sets the pending error and answers false when output is the same file as
// one of inputs: "Output file "<output>" is also an input of the command."
bool refuse_output_as_input(const std::string &output, const std::vector<std::string> &inputs, const char *routine);

}  // namespace engine
