// One write of a file, whole or not at all, never steered by another
// user: the rules that every file the system writes follows, written once.
// The engine's outputs (output_file.h) and the main program's saves
// (main/core/whole_file.h) are thin wrappers around it: they stream into
// its temporary file and word its refusals and notices in their own way
// (the engine through its pending error, the main program for its
// messages); every step is here. A write
//
// 1. walks the name once (resolved_name.h): through a link (a chain of
//    links, one whose target is not there yet) the file written is the one
//    the link leads to, and the link stays. Every later step is made in the
//    folder reached, on the file's own name there, with calls that never
//    follow a link. A name that ends in a slash names a folder and is
//    refused; a folder on the way that is missing is named in the reason.
// 2. judges the file the walk reached, through the folder's descriptor:
//    refused when it is one of the command's inputs (its device and inode
//    against those of each input as the command opens it, so that other
//    spellings and links are caught), no regular file (a folder, a pipe, a
//    device) or read-only (no write bits at all). A link put in its place
//    after the walk is no file of the write's: the rename replaces it and
//    a change in place refuses it, so a link swapped in after the checks
//    can only make the write fail, never reach the file it leads to.
// 3. holds it (file_hold.h), so that another command changing it waits,
//    and judges it again once held (another command may have replaced it).
// 4. makes the temporary file beside it (temporary_files.h). A new file is
//    made with mode 0666, which the system narrows as it narrows any new
//    file (by the umask, or by the folder's default access list where
//    there is one), so that it takes the mode that `touch` would give it
//    there. A replacement is made readable by this user alone and given
//    what the old file carries (file_attributes.h); where it could not take
//    the old file's owner and group, the old file is opened to be changed
//    in place instead (in_place_file.h). For a change (update), the
//    temporary file starts as a copy of the old content, its holes kept
//    (sparse_copy.h).
// 5. commits: the new content reaches the disk, then is renamed over the
//    file (or copied over it in place), the folder is synced
//    (folder_sync.h), and the hold is let go.
// A failure at any step leaves the old file as it was and nothing beside
// it. What the replacement could not be given (dropped attributes) and
// what lies beside the file that looks like another user's leftovers
// (left_behind.h) are kept for the wrapper to say.
//
//     SafeWrite write;
//     if (WriteStart start = write.begin(name, inputs); !start.ok()) ... start.why ...
//     ... write into write.fd() (or a copy of it) ...
//     if (std::string why = write.commit(); !why.empty()) ... why ...
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "file_attributes.h"
#include "file_hold.h"
#include "in_place_file.h"
#include "resolved_name.h"

namespace engine {

// Why a write does not begin, for a wrapper that words some of them its
// own way.
enum class WriteRefusal {
    kNone,
    kInput,       // the file is one of the command's inputs
    kReadOnly,    // the file has no write bits
    kInUse,       // another command holds it past the wait's limit
    kStopped,     // a stop ended the wait for it
    kLockFailed,  // it cannot be held (hold_reason says why)
    kOther,       // any other reason
};

struct WriteStart {
    WriteRefusal refusal = WriteRefusal::kNone;
    // The reason, to follow the file's name: "it is read-only", "Is a
    // directory", "it is in use by another command", "the temporary file
    // beside it cannot be made in the folder /nonexistent: No such file or
    // directory"; empty when the write began.
    ShownText why{};
    // For kLockFailed, the hold's own reason (FileHold::reason).
    std::string hold_reason{};
    bool ok() const { return refusal == WriteRefusal::kNone; }
};

class SafeWrite {
public:
    SafeWrite() = default;
    SafeWrite(const SafeWrite &) = delete;
    SafeWrite &operator=(const SafeWrite &) = delete;
    // Discards the write unless it was committed.
    ~SafeWrite();

    // Steps 1 to 4 for `name` (a relative name from the working folder, or
    // from the open folder that `from` gives, walked by its rule of links:
    // resolved_name.h). `inputs` are the command's input files as it opens
    // them (names that lead to no file are passed over); with
    // `from_old_content`, the temporary file starts as a copy of the file
    // there (empty when there is none). A write begun before is discarded
    // first.
    WriteStart begin(const std::string &name, const std::vector<std::string> &inputs = {},
                     bool from_old_content = false, const WalkStart &from = {});

    // The temporary file, open for reading and writing at its start; -1
    // when no write is under way. A wrapper that streams into a copy of
    // the descriptor closes its copy before commit.
    int fd() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    // Where the file lies, as text (the walk's, resolved_name.h), the
    // folder it was walked to (-1 once the write is finished or
    // discarded) and its name there.
    const std::string &path() const { return resolved_.path(); }
    int folder() const { return resolved_.folder(); }
    const std::string &leaf() const { return resolved_.leaf(); }
    // True when the file is another user's that this one may write: it is
    // then changed in place rather than replaced.
    bool changes_in_place() const { return in_place_.is_open(); }

    // The steps of the commit one by one, for a wrapper that puts several
    // files in place together (the syncs of their folders after the last
    // rename, the holds let go after the syncs). Each answers empty, or
    // the reason; a failed step leaves the old file as it was, the
    // temporary file removed. sync_folder answers the system's error
    // number (0 when done): the file is then in place all the same.
    std::string sync_content();
    std::string put_in_place();
    int sync_folder();
    // Lets the file and its folder go.
    void finish();
    // The whole commit of one file: its content synced, put in place, its
    // folder synced, and the file let go. Empty, or the reason of the step
    // that failed (after a failed sync of the folder, the new content is
    // in place).
    std::string commit();

    // Removes the temporary file and lets the file go; the file stays as
    // it was. Nothing when no write is under way.
    void discard();

    // What the replacement could not be given, once it is in place.
    std::vector<DroppedAttribute> take_dropped();
    // The line of left_behind.h, found when the write began (empty when
    // nothing lay there); taken once.
    std::string take_left_behind();

private:
    // Steps 2 and 3 and the judging again; kNone when the write may go on.
    WriteStart examine_and_hold(const std::vector<std::string> &inputs);
    // Judges the file the walk reached (step 2); sets exists_ and old_.
    WriteStart examine(const std::vector<std::string> &inputs);
    // Step 4: the temporary file, what it carries of the old file, and the
    // old content copied into it when `from_old_content`.
    WriteStart make_temporary(bool from_old_content);
    // Removes the temporary file (when it is still there).
    void remove_temporary();

    ResolvedName resolved_;  // the file's folder and its name there, walked once
    FileHold hold_;          // the file (or its claim), until it is in place
    InPlaceFile in_place_;   // open when the file is changed in place
    struct stat old_ {};     // the file there, as examined
    bool exists_ = false;
    int fd_ = -1;            // the temporary file
    std::string temporary_;  // its name in the folder
    int slot_ = -1;          // its entry for the signal handler (temporary_files.h)
    std::vector<DroppedAttribute> dropped_;
    std::string left_behind_;
};

}  // namespace engine
