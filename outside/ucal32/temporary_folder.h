// The folder of a run's temporary files (the ratio file and the grid of
// CalAll and CalAssisted): made afresh inside the folder the user gives
// for them, private to the user (mode 0700) and under a name no one chose
// before ("torva-" and six random letters), so that another user's files
// there, a colleague's leftovers among them, neither block the run nor
// steer it; removed with what it holds when the run ends, whatever its end
// (a failure, a stop, a signal that ends the process). The given folder's
// name is walked once by the rules of every write
// (file_safety/resolved_name.h); the new folder is made, told and removed
// through the descriptor of the folder reached.
//
// A signal that ends the process removes it too: the folder and the files
// the run names in it are entered in the table of the files that the
// handler removes (file_safety/entered_files.h), the files removed first
// through the folder's descriptor, then the folder; each is entered with
// the ending signals held back, as the temporary files of a write are.
//
//     TemporaryFolder temp(settings.temp_dir);
//     if (!temp.made()) return UCAL32_CANNOT_CREATE_RATIO;   // last_refusal() says why
//     write(temp.file("torva_ratio.dat")) ...
//     if (!temp.still_ours()) ...                             // swapped meanwhile
#pragma once

#include <string>
#include <vector>

#include "file_safety/file_identity.h"
#include "file_safety/resolved_name.h"

namespace ucal32 {

class TemporaryFolder {
public:
    // Makes the folder inside `parent` (an empty text: the system's
    // temporary folder). When it cannot, the refusal's words (the folder
    // given, whose it is where another user's, and why) become the
    // library's last refusal (refused_output.h).
    explicit TemporaryFolder(const std::string &parent);
    // Removes the folder and what it holds.
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    bool made() const { return fd_ >= 0; }
    // The folder as a name for the steps' files.
    const std::string &path() const { return path_; }
    // The file `leaf` that a step will write in the folder, as a name:
    // entered in the table, so that a signal ending the process removes it
    // with the folder.
    std::string file(const std::string &leaf);
    // True while its name still leads to the folder made: one who may
    // write the given folder (without its sticky bit) could rename it and
    // put another in its place, which is then not read.
    bool still_ours() const;

private:
    engine::ResolvedName parent_;
    std::string name_;
    std::string path_;
    int fd_ = -1;
    engine::FileIdentity folder_{};
    // The slots of the folder and of its files in the table of entered
    // files.
    int folder_slot_ = -1;
    std::vector<int> file_slots_;
};

}  // namespace ucal32
