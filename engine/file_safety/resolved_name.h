// A name walked once, for a write: the folder the file lies in, open, and
// the file's own name in it.
//
// An output's name is walked part by part through the descriptors of its
// folders, as the system walks it, and each symbolic link met is read from
// the very link that the walk checked against the rule of protected links
// (in a folder that is sticky and that others may write, only the user's
// own link or the folder owner's is followed, for root too). The walk ends
// at the last name of the chain, which is no link: an existing file or the
// name of one to make. Every later step of the write (the old file's status
// and attributes, the temporary file, the hold and its claim, the rename,
// the journal of a set) is made on the folder's descriptor and that name
// with calls that never follow a link, so that a link put in the name's
// place after the walk is replaced by the rename, never followed, and a
// folder renamed or swapped for a link meanwhile changes nothing.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "common/shown_name.h"

namespace engine {

class ResolvedName {
public:
    ResolvedName() = default;
    ResolvedName(ResolvedName &&other) noexcept;
    ResolvedName &operator=(ResolvedName &&other) noexcept;
    ResolvedName(const ResolvedName &) = delete;
    ResolvedName &operator=(const ResolvedName &) = delete;
    ~ResolvedName();

    // The folder the file lies in, open for reading where the process may
    // (else open as a place only); -1 when the walk did not reach it (a
    // folder on the way is missing or may not be searched: folder_error
    // says why) or refused a link (error).
    int folder() const { return folder_; }
    // The file's own name in that folder: never a link when the walk met
    // it, no slash in it.
    const std::string &leaf() const { return leaf_; }
    // Where the file lies, as text for messages and for the names of
    // files beside it: the name itself when no link was followed, else the
    // folder walked to and the leaf.
    const std::string &path() const { return path_; }
    // The system's error number of the folder that could not be reached,
    // and that folder as text: the one the file would lie in (for
    // "/nonexistent/o.img" through a link, "/nonexistent"), for messages.
    int folder_error() const { return folder_error_; }
    const std::string &unreached() const { return unreached_; }
    // True when a link was followed on the way.
    bool through_link() const { return through_link_; }

    // 0, or the system's error number when the chain cannot be followed:
    // ELOOP, why a link could not be read, or EACCES for a link that the
    // rule does not follow (refused_link names it and refused_owner owns
    // it: the name itself when it is that link). A name that ends in a
    // slash (or leads through a link whose target does) names a folder, as
    // the system reads it: where its last part is no folder, EISDIR when
    // nothing is there (the reason then says that the name ends in a slash
    // and there is no such folder) and ENOTDIR when a file is.
    int error = 0;
    std::string refused_link{};
    uid_t refused_owner = 0;
    // Why the name is refused (refusal_reason), names shown as shown_name
    // shows a name.
    ShownText reason() const;

    // Closes the folder.
    void close();

private:
    friend ResolvedName resolve_name_at(int start, const std::string &start_text, const std::string &name);
    int folder_ = -1;
    std::string leaf_;
    std::string path_;
    std::string unreached_;
    int folder_error_ = 0;
    bool through_link_ = false;  // a link was followed on the way
    bool no_folder_ = false;     // the name ends in a slash and nothing is there
};

// Why a walk did not follow a name (`error`, 0 for none): the system's
// reason, or, for the link `refused_link` of `owner` that the rule refused,
// "it is a symbolic link of another user (mallory) in a sticky folder that
// others may write: not followed" (the link named, as shown_name shows a
// name, when it is another than `path`).
ShownText refusal_reason(int error, const std::string &refused_link, const std::string &path, uid_t owner);

// Walks `name` once (a relative name from the working folder).
ResolvedName resolve_name(const std::string &name);
// The same for a relative name from the open folder `start` (whose text is
// `start_text`, for messages).
ResolvedName resolve_name_at(int start, const std::string &start_text, const std::string &name);

// A copy of the open folder for a holder that outlives the walk's result
// (a hold, a journal): closed by the caller. -1 when it cannot be made.
int copy_folder(int folder);

// For tests: while an object lives, `step` is called between the steps of
// a write (after the walk of a name, before a temporary file is made, and
// before a rename; in a change in place, before the change and after it),
// where another user may change what the name leads to.
class WriteStepSeam {
public:
    explicit WriteStepSeam(std::function<void()> step);
    ~WriteStepSeam();
    WriteStepSeam(const WriteStepSeam &) = delete;
    WriteStepSeam &operator=(const WriteStepSeam &) = delete;
};

// Calls the seam's step, when one is set.
void between_write_steps();

}  // namespace engine
