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
//
// A walk may start from an open folder rather than the working folder (a
// file of a run's own folder, reached through the folder's descriptor
// whatever becomes of its name), and may follow fewer links: for a file
// whose name the program chooses in a folder the user gives, only the
// user's own links and root's where another user may write (LinkRule).
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "common/shown_name.h"

namespace engine {

// Which links a walk follows.
enum class LinkRule {
    // The rule of protected links (above).
    kProtected,
    // Besides, in a folder that another user may write (its group or every
    // user may, or it is another user's but root's), only the user's own
    // links and root's: for a name that the program chooses in a folder the
    // user gives (the interpolation's assist.ini), where another user's link
    // can only steer the write to a file he chose.
    kOwnWhereShared,
};

// Where a walk starts, and which links it follows.
struct WalkStart {
    // The open folder a relative name is walked from; AT_FDCWD: the
    // working folder.
    int folder = AT_FDCWD;
    // That folder as text, for messages (for the working folder, found).
    std::string text{};
    LinkRule links = LinkRule::kProtected;
};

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
    // The links met on the way, in the order met: each one's name as text
    // (for messages) and its owner, so that a caller who trusts a folder
    // only as far as the links that name it can judge them. Each was
    // followed, but for the last one where the walk refused it (error).
    struct MetLink {
        std::string name;
        uid_t owner = 0;
    };
    const std::vector<MetLink> &links_met() const { return links_met_; }

    // 0, or the system's error number when the chain cannot be followed:
    // ELOOP, why a link could not be read, or EACCES for a link that the
    // rule does not follow (refused_link names it and refused_owner owns
    // it: the name itself when it is that link; the rule is the walk's
    // own). A name that ends in a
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
    friend ResolvedName resolve_name(const std::string &name, const WalkStart &start);
    int folder_ = -1;
    std::string leaf_;
    std::string path_;
    std::string unreached_;
    std::vector<MetLink> links_met_;
    int folder_error_ = 0;
    bool through_link_ = false;  // a link was followed on the way
    bool no_folder_ = false;     // the name ends in a slash and nothing is there
    LinkRule links_ = LinkRule::kProtected;
};

// Why a walk did not follow a name (`error`, 0 for none): the system's
// reason, or, for the link `refused_link` of `owner` that the rule refused,
// "it is a symbolic link of another user (mallory) in a sticky folder that
// others may write: not followed" (the link named, as shown_name shows a
// name, when it is another than `path`); by the rule kOwnWhereShared, "...
// in a folder that others may write: not followed".
ShownText refusal_reason(int error, const std::string &refused_link, const std::string &path, uid_t owner,
                         LinkRule links = LinkRule::kProtected);

// Walks `name` once (a relative name from the working folder).
ResolvedName resolve_name(const std::string &name);
// The same for a relative name from the open folder `start` (whose text is
// `start_text`, for messages).
ResolvedName resolve_name_at(int start, const std::string &start_text, const std::string &name);
// The same from where `start` says, by its rule of links.
ResolvedName resolve_name(const std::string &name, const WalkStart &start);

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
