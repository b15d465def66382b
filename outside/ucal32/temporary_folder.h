// The folder of a run's temporary files (the ratio file and the grid of
// CalAll and CalAssisted): made afresh inside the folder the user gives
// for them, private to the user (mode 0700) and under a name no one chose
// before ("torva-" and six random letters), so that another user's files
// there, a colleague's leftovers among them, neither block the run nor
// steer it; removed with what it holds when the run ends, whatever its end
// (a failure, a stop, a signal that ends the process). The given folder's
// name is walked once by the rules of every write
// (file_safety/resolved_name.h); the new folder is made, opened and
// removed through the descriptor of the folder reached.
//
// From its making to its removal the folder is reached only through its
// own open descriptor, never by its name: every file of the run in it is
// made (as a new file, never through a link), written, read and removed
// relative to that descriptor. One who may write the given folder (without
// its sticky bit) may rename the folder or put another in its place; a
// write of the run then still lands in its own folder, and a read still
// reads it. A step reads only the very file that a step of the run wrote
// there (by its device and inode), so that no file put in its place is
// ever read. still_ours tells the run that its name was taken meanwhile.
//
// A signal that ends the process removes it too: the folder and the files
// the run makes in it are entered in the table of the files that the
// handler removes (file_safety/entered_files.h), the files removed first
// through the folder's descriptor, then the folder; each is entered with
// the ending signals held back, as the temporary files of a write are.
//
//     TemporaryFolder temp(settings.temp_dir);
//     if (!temp.made()) return UCAL32_CANNOT_CREATE_RATIO;   // last_refusal() says why
//     engine::OutputFile out;
//     if (!temp.create(out, "torva_ratio.dat", true)) ...   // the engine's pending error says why
//     ... out.text() ...; temp.commit(out);
//     engine::TextFile ratios;
//     if (!temp.open(ratios, "torva_ratio.dat")) ...        // last_refusal() says why
//     if (!temp.still_ours()) ...                           // moved away meanwhile
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/files.h"
#include "file_safety/file_identity.h"
#include "file_safety/output_file.h"
#include "file_safety/resolved_name.h"

namespace ucal32 {

class TemporaryFolder {
public:
    // Makes the folder inside `parent` (an empty text: the system's
    // temporary folder). When it cannot, the refusal's words (the folder
    // given, whose it is where another user's, and why) become the
    // library's last refusal (refused_output.h).
    explicit TemporaryFolder(const std::string &parent);
    // Removes the files in the folder, through its descriptor, then the
    // folder while its name still leads to it.
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    bool made() const { return fd_ >= 0; }
    // The folder as text, for messages: the given folder and its name.
    const std::string &path() const { return path_; }
    // The run's file `leaf` as text, for messages.
    std::string name_of(const std::string &leaf) const;

    // Begins the run's file `leaf` as the output `out` (a text file when
    // `text`), a new file made through the folder's descriptor, entered in
    // the table so that a signal ending the process removes it with the
    // folder. `inputs` are the step's input files by name. False with the
    // engine's pending error set, as OutputFile::create sets it.
    bool create(engine::OutputFile &out, const std::string &leaf, bool text,
                const std::vector<std::string> &inputs = {});
    // Puts `out` in place (OutputFile::commit) and keeps which file it is:
    // the one file of that name that open reads.
    bool commit(engine::OutputFile &out);
    // Opens the run's file `leaf` for reading, through the folder's
    // descriptor and never through a link, when it is the file that commit
    // put there. False otherwise, the words (which file, and why) made the
    // library's last refusal.
    bool open(engine::TextFile &file, const std::string &leaf);
    bool open(engine::BinaryFile &file, const std::string &leaf);

    // True while its name in the given folder still leads to the folder
    // made: one who may write the given folder (without its sticky bit)
    // could rename it and put another in its place.
    bool still_ours() const;
    // The words of a run that stops because the folder was moved away: the
    // folder, and whose is the one that stands in its place.
    std::string moved_away() const;

private:
    // The descriptor of the run's file `leaf`, open for reading; -1 when it
    // is not the file written (the refusal said).
    int open_written(const std::string &leaf);

    engine::ResolvedName parent_;
    std::string name_;
    std::string path_;
    int fd_ = -1;
    engine::FileIdentity folder_{};
    // The files the run wrote in the folder, by name.
    std::map<std::string, engine::FileIdentity> written_;
    // The slots of the folder and of its files in the table of entered
    // files.
    int folder_slot_ = -1;
    std::vector<int> file_slots_;
};

// For tests: while an object lives, `step` is called with the name of a
// run's folder in the given folder once it is made there and before it is
// opened, where another user may put another in its place. Seams do not
// nest.
class FolderMadeSeam {
public:
    explicit FolderMadeSeam(std::function<void(const std::string &)> step);
    ~FolderMadeSeam();
    FolderMadeSeam(const FolderMadeSeam &) = delete;
    FolderMadeSeam &operator=(const FolderMadeSeam &) = delete;
};

}  // namespace ucal32
