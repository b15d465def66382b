// The engine's outputs, written whole or not at all.
//
// Every file the engine writes goes through an OutputFile, a thin wrapper
// of the write that every file of the system follows: its rules (the walk
// of the name, the checks on the file it reached, the hold, the temporary
// file and its mode, what a replacement carries, the change in place of
// another user's file, the commit and the sync of the folder) are in
// safe_write.h, and nowhere else. What the wrapper adds for the engine's
// commands:
// - its refusals and failures set the pending error, in the engine's words
//   ("Output file "<name>" is also an input of the command.", "File
//   "<name>" is read-only.", "File "<name>" is in use by another command.",
//   "Unable to open file "<name>": <reason>."), the name shown as
//   shown_name shows a name;
// - the output is written through the engine's file streams (binary() or
//   text()), which name the file the user asked for;
// - commit() replaces the output only when no error was set since it was
//   created and no stop was requested; otherwise it discards it;
// - what the replacement could not be given (a dropped attribute) and the
//   line about another user's leftovers beside it (left_behind.h) are shown
//   as messages once the output is in place (the line also when it is
//   discarded);
// - outputs that belong together are put in place together (commit_all;
//   a shapefile's set as one, file_set.h).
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
    // A name walked from an open folder (`from`, resolved_name.h) is
    // named in messages as that folder's text and the name.
    bool create(const std::string &name, const std::vector<std::string> &inputs = {}, const WalkStart &from = {});
    // The same for a text output (lines written with CR LF by the caller);
    // a refusal is reported as the text-file opening reports it
    // ("Common.OpenText").
    bool create_text(const std::string &name, const std::vector<std::string> &inputs = {}, const WalkStart &from = {});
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
    // The temporary file, the very file that the commit puts in place
    // (unless it changes another user's file in place); -1 when none.
    int temporary_fd() const { return write_.fd(); }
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
    bool begin(const std::string &name, const std::vector<std::string> &inputs, bool text, bool copy,
               const WalkStart &from = {});
    // Opens a copy of the temporary file's descriptor as the output's
    // stream.
    bool adopt_temporary(bool text, const char *routine, const ShownText &unable);
    // Syncs and closes the temporary file, or discards it when that fails.
    bool close_temporary();

    BinaryFile binary_;
    TextFile text_;
    std::FILE *text_handle_ = nullptr;  // the stream text_ holds, for the flush
    std::string target_;                // the output as the user named it
    SafeWrite write_;                   // the write itself: walk, hold, temporary file, commit
    uint64_t failures_ = 0;             // dll_failure_count() when the output was created
};

}  // namespace engine
