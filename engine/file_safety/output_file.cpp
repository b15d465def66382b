#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/shown_name.h"
#include "common/system_reason.h"
#include "folder_sync.h"
#include "hold_texts.h"
#include "path_parts.h"
#include "resolved_name.h"

namespace engine {
namespace {

constexpr const char *kOpenRoutine = "Common.OpenFile";
constexpr const char *kOpenTextRoutine = "Common.OpenText";
constexpr const char *kCloseRoutine = "Common.CloseFile";

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create(const std::string &name, const std::vector<std::string> &inputs, const WalkStart &from) {
    return begin(name, inputs, false, false, from);
}

bool OutputFile::create_text(const std::string &name, const std::vector<std::string> &inputs, const WalkStart &from) {
    return begin(name, inputs, true, false, from);
}

bool OutputFile::update(const std::string &name, const std::vector<std::string> &inputs) {
    return begin(name, inputs, false, true);
}

bool OutputFile::begin(const std::string &name, const std::vector<std::string> &inputs, bool text, bool copy,
                       const WalkStart &from) {
    discard();
    // Refusals read as the opening of a binary or a text file reports them.
    const char *const routine = text ? kOpenTextRoutine : kOpenRoutine;
    if (name.empty()) {
        set_dll_error("No file specified.", routine);
        return false;
    }
    // The name as typed, or as a list gave it, after the folder it was
    // walked from: shown as shown_name shows a name.
    const std::string named = from.folder == AT_FDCWD || name.front() == '/' ? name : from.text + "/" + name;
    const ShownText shown = shown_name(named);
    const ShownText unable = text ? "Unable to open file " + shown : "Unable to open file \"" + shown + "\".";
    const WriteStart start = write_.begin(name, inputs, copy, from);
    switch (start.refusal) {
        case WriteRefusal::kNone:
            break;
        case WriteRefusal::kInput:
            set_dll_error("Output file \"" + shown + "\" is also an input of the command.", routine);
            break;
        case WriteRefusal::kReadOnly:
            set_dll_error("File \"" + shown + "\" is read-only.", routine);
            break;
        case WriteRefusal::kInUse:
            set_dll_error(in_use_message(write_.path()), routine);
            break;
        case WriteRefusal::kStopped:
            break;
        case WriteRefusal::kLockFailed:
            set_dll_error(lock_failed_message(write_.path(), start.hold_reason), routine);
            break;
        case WriteRefusal::kOther:
            set_dll_error(with_reason(unable, start.why), routine);
            break;
    }
    if (!start.ok()) {
        // What lay beside it is said all the same.
        discard();
        return false;
    }
    target_ = named;
    return adopt_temporary(text, routine, unable);
}

bool OutputFile::adopt_temporary(bool text, const char *routine, const ShownText &unable) {
    // A stream of its own over the temporary file, which the write keeps
    // open for the commit.
    const int fd = ::fcntl(write_.fd(), F_DUPFD_CLOEXEC, 0);
    std::FILE *stream = fd >= 0 ? ::fdopen(fd, "w+b") : nullptr;
    if (!stream || std::fseek(stream, 0, SEEK_SET) != 0) {
        const int error = errno;
        if (stream)
            std::fclose(stream);
        else if (fd >= 0)
            ::close(fd);
        discard();
        set_dll_error(with_reason(unable, error), routine);
        return false;
    }
    if (text) {
        AdoptText(text_, stream, target_);
        text_handle_ = stream;
    } else {
        AdoptFile(binary_, stream, target_);
    }
    failures_ = dll_failure_count();
    return true;
}

bool OutputFile::commit() { return commit_all({this}); }

bool OutputFile::commit_all(std::initializer_list<OutputFile *> outputs) {
    bool ready = !run_away_requested();
    for (OutputFile *output : outputs)
        if (!output->write_.is_open() || !output->is_open() || dll_failure_count() != output->failures_) ready = false;
    for (OutputFile *output : outputs)
        if (ready && !output->close_temporary()) ready = false;
    if (!ready) {
        for (OutputFile *output : outputs) output->discard();
        return false;
    }
    bool renamed = true;
    std::vector<std::pair<std::string, int>> folders;  // of the outputs replaced, one sync each
    std::vector<std::string> notices;                  // of what the replaced outputs dropped
    for (OutputFile *output : outputs) {
        if (const std::string why = output->write_.put_in_place(); !why.empty()) {
            output->discard();
            set_io_error(kCloseRoutine, why, "replace", output->target_);
            renamed = false;
            continue;
        }
        const std::string folder = parent_folder(output->write_.path());
        if (std::none_of(folders.begin(), folders.end(), [&](const auto &f) { return f.first == folder; }))
            folders.push_back({folder, copy_folder(output->write_.folder())});
        // The file's own name: a message box shows 80 characters.
        const std::string file_name = shown_name(own_name(output->target_));
        for (const DroppedAttribute &dropped : output->write_.take_dropped())
            notices.push_back(file_name + ": attribute \"" + shown_name(dropped.name) + "\" dropped (" +
                              dropped.reason + ")");
        if (std::string line = output->write_.take_left_behind(); !line.empty()) notices.push_back(std::move(line));
    }
    // The renames reach the disk before the holds end, so that a command
    // that comes next builds on what a power cut keeps.
    for (const auto &[folder, fd] : folders) {
        if (const int error = sync_folder_at(fd, folder); error != 0) {
            set_io_error(kCloseRoutine, error);
            renamed = false;
        }
        if (fd >= 0) ::close(fd);
    }
    for (OutputFile *output : outputs) output->write_.finish();
    // Said once the files are in place and free for others: a message may
    // wait for someone to read it.
    for (const std::string &notice : notices) show_message(notice);
    return renamed;
}

bool OutputFile::close_temporary() {
    // On the disk before the rename, so that the output is never the new
    // name of a file whose data did not reach the disk; a failure that a
    // file system reports only now (a quota, a network disk) is caught.
    std::FILE *stream = binary_.is_open() ? binary_.handle() : text_handle_;
    if (std::fflush(stream) != 0) {
        const int error = errno;
        discard();
        set_io_error(kCloseRoutine, error, "write", target_);
        return false;
    }
    if (const std::string why = write_.sync_content(); !why.empty()) {
        discard();
        set_io_error(kCloseRoutine, why, "write", target_);
        return false;
    }
    bool closed = binary_.is_open() ? CloseFile(binary_) : CloseText(text_);
    text_handle_ = nullptr;
    if (!closed) discard();
    return closed;
}

void OutputFile::discard() {
    // Closed quietly: the command's own error is the one to keep.
    AdoptFile(binary_, nullptr, {});
    AdoptText(text_, nullptr, {});
    text_handle_ = nullptr;
    write_.discard();
    // Said whether or not the command succeeded: on a file left torn by
    // another user's stopped change, it may fail.
    if (std::string line = write_.take_left_behind(); !line.empty()) show_message(line);
}

}  // namespace engine
