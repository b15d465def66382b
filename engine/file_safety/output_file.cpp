#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/system_reason.h"
#include "creation_mode.h"
#include "file_attributes.h"
#include "file_hold.h"
#include "folder_sync.h"
#include "hold_texts.h"
#include "left_behind.h"
#include "resolved_name.h"
#include "temporary_files.h"

namespace engine {
namespace {

constexpr const char *kOpenRoutine = "Common.OpenFile";
constexpr const char *kOpenTextRoutine = "Common.OpenText";
constexpr const char *kCloseRoutine = "Common.CloseFile";

// The folder that holds the file, as an absolute path where it can be
// told, for messages.
std::string folder_of(const std::string &path) {
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) ? resolved : folder;
}

bool copy_stream(std::FILE *from, std::FILE *to) {
    char buffer[1 << 16];
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, from);
        if (n > 0 && !write_stream(to, buffer, n)) return false;
        if (n < sizeof buffer) return !std::ferror(from);
    }
}

}  // namespace

bool same_file(const std::string &a, const std::string &b) {
    struct stat sa {
    }, sb{};
    if (a.empty() || b.empty()) return false;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool refuse_output_as_input(const std::string &output, const std::vector<std::string> &inputs, const char *routine) {
    for (const std::string &input : inputs) {
        if (same_file(output, input)) {
            set_dll_error("Output file \"" + output + "\" is also an input of the command.", routine);
            return true;
        }
    }
    return false;
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create(const std::string &name, const std::vector<std::string> &inputs) {
    return begin(name, inputs, false, false);
}

bool OutputFile::create_text(const std::string &name, const std::vector<std::string> &inputs) {
    return begin(name, inputs, true, false);
}

bool OutputFile::update(const std::string &name, const std::vector<std::string> &inputs) {
    return begin(name, inputs, false, true);
}

bool OutputFile::begin(const std::string &name, const std::vector<std::string> &inputs, bool text, bool copy) {
    discard();
    // Refusals read as the opening of a binary or a text file reports them.
    const char *const routine = text ? kOpenTextRoutine : kOpenRoutine;
    if (name.empty()) {
        set_dll_error("No file specified.", routine);
        return false;
    }
    if (refuse_output_as_input(name, inputs, routine)) return false;
    if (is_read_only_file(name)) {
        set_dll_error("File \"" + name + "\" is read-only.", routine);
        return false;
    }
    const std::string unable = text ? "Unable to open file " + name : "Unable to open file \"" + name + "\".";
    const auto refuse = [&](const std::string &why) {
        hold_.release();
        resolved_.close();
        set_dll_error(with_reason(unable, why), routine);
        return false;
    };
    // The name is walked once: through a link (a chain of links, one whose
    // target is not there yet) the output is the file the link leads to,
    // and the link stays. Every later step is made on the folder reached
    // and the file's name in it.
    resolved_ = resolve_name(name);
    if (resolved_.error != 0) return refuse(resolved_.reason());
    between_write_steps();
    // Held from before it is read (for a change in place) until it is
    // replaced, so that another command changing it meanwhile waits.
    if (resolved_.folder() >= 0) {
        switch (hold_.take_at(resolved_.folder(), resolved_.leaf(), resolved_.path())) {
            case HoldOutcome::kHeld:
                break;
            case HoldOutcome::kStopped:
                resolved_.close();
                return false;
            case HoldOutcome::kInUse:
                resolved_.close();
                set_dll_error(in_use_message(resolved_.path()), routine);
                return false;
            case HoldOutcome::kFailed:
                resolved_.close();
                set_dll_error(lock_failed_message(resolved_.path(), hold_.reason()), routine);
                return false;
        }
    }
    struct stat existing {};
    std::string why;
    const bool exists = examine_existing(existing, why);
    if (!why.empty()) return refuse(why);
    std::FILE *source = nullptr;
    if (copy && exists) {
        const int old_fd =
            ::openat(resolved_.folder(), resolved_.leaf().c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        source = old_fd >= 0 ? ::fdopen(old_fd, "rb") : nullptr;
        if (!source) {
            const int error = errno;
            if (old_fd >= 0) ::close(old_fd);
            return refuse(system_reason(error));
        }
    }
    target_ = name;
    const int fd = make_temporary(exists ? &existing : nullptr, why);
    if (fd < 0) {
        if (source) std::fclose(source);
        if (temp_path_.empty()) return refuse(why);
        discard();
        set_dll_error(with_reason(unable, why), routine);
        return false;
    }
    return adopt_temporary(fd, source, text, routine, unable);
}

bool OutputFile::examine_existing(struct stat &existing, std::string &why) {
    if (resolved_.folder() < 0) return false;
    // Never through a link: one put in the name's place since the walk is
    // no file of the output's, and the rename replaces it.
    if (::fstatat(resolved_.folder(), resolved_.leaf().c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) why = system_reason(errno);
        return false;
    }
    if (S_ISLNK(existing.st_mode)) return false;
    if (!S_ISREG(existing.st_mode))
        why = S_ISDIR(existing.st_mode) ? system_reason(EISDIR) : "it is not a regular file";
    return true;
}

int OutputFile::make_temporary(const struct stat *existing, std::string &why) {
    final_path_ = resolved_.path();
    if (resolved_.folder() < 0) {
        why = "the temporary file beside it cannot be made in the folder " + folder_of(final_path_) + ": " +
              system_reason(resolved_.folder_error());
        return -1;
    }
    between_write_steps();
    std::string temporary;
    int slot = -1;
    const int fd = create_temporary_at(resolved_.folder(), resolved_.leaf(), temporary, slot);
    if (fd < 0) {
        // The output is written beside itself and renamed into place, so
        // its folder must take a new file (a read-only folder does not).
        why = "the temporary file beside it cannot be made in the folder " + folder_of(final_path_) + ": " +
              system_reason(errno);
        return -1;
    }
    temp_path_ = temporary;
    temp_slot_ = slot;
    left_behind_ = left_behind_by_others(final_path_);
    const auto failed = [&](std::string reason) {
        ::close(fd);
        why = std::move(reason);
        return -1;
    };
    if (existing && !keep_owner(fd, *existing)) {
        // A rename would hand the file to this process's user (a
        // collaborator whom its access list lets write it, another member
        // of its group folder): it is changed in place instead, keeping
        // all it carries, and the temporary file only holds the new
        // content.
        if (std::string reason = in_place_.open(final_path_, *existing); !reason.empty()) return failed(reason);
        content_fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (content_fd_ < 0) return failed(system_reason(errno));
    } else if (existing) {
        // A replacement carries what the old file carried (its access list
        // and other attributes, its mode), or is not made where a lost
        // attribute could widen who may use the file.
        KeptAttributes kept = keep_file_attributes_at(resolved_.folder(), resolved_.leaf(), *existing, fd);
        if (!kept.refusal.empty()) return failed(kept.refusal);
        dropped_ = std::move(kept.dropped);
    } else {
        ::fchmod(fd, creation_mode());
    }
    return fd;
}

bool OutputFile::adopt_temporary(int fd, std::FILE *source, bool text, const char *routine, const std::string &unable) {
    std::FILE *stream = ::fdopen(fd, "w+b");
    if (!stream) {
        const int error = errno;
        ::close(fd);
        if (source) std::fclose(source);
        discard();
        set_dll_error(with_reason(unable, error), routine);
        return false;
    }
    if (source) {
        bool copied = copy_stream(source, stream);
        std::fclose(source);
        if (!copied || std::fflush(stream) != 0 || std::fseek(stream, 0, SEEK_SET) != 0) {
            int error = errno ? errno : EIO;
            std::fclose(stream);
            discard();
            set_io_error(routine, error, "write", target_);
            return false;
        }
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
        if (output->temp_path_.empty() || dll_failure_count() != output->failures_) ready = false;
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
        if (!(output->in_place_.is_open() ? output->write_in_place() : output->rename_temporary())) {
            renamed = false;
            continue;
        }
        const std::string folder = parent_folder(output->final_path_);
        if (std::none_of(folders.begin(), folders.end(), [&](const auto &f) { return f.first == folder; }))
            folders.push_back({folder, copy_folder(output->resolved_.folder())});
        // The file's own name: a message box shows 80 characters.
        const std::string file_name = output->target_.substr(output->target_.find_last_of('/') + 1);
        for (const DroppedAttribute &dropped : output->dropped_)
            notices.push_back(file_name + ": attribute \"" + dropped.name + "\" dropped (" + dropped.reason + ")");
        output->dropped_.clear();
        if (!output->left_behind_.empty()) notices.push_back(std::move(output->left_behind_));
        output->left_behind_.clear();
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
    for (OutputFile *output : outputs) output->hold_.release();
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
    if (std::fflush(stream) != 0 || ::fsync(::fileno(stream)) != 0) {
        const int error = errno;
        discard();
        set_io_error(kCloseRoutine, error, "write", target_);
        return false;
    }
    bool closed = binary_.is_open() ? CloseFile(binary_) : CloseText(text_);
    text_handle_ = nullptr;
    if (!closed) discard();
    return closed;
}

bool OutputFile::write_in_place() {
    if (const std::string why = in_place_.replace(content_fd_); !why.empty()) {
        discard();
        set_io_error(kCloseRoutine, why, "replace", target_);
        return false;
    }
    remove_temporary();
    return true;
}

bool OutputFile::rename_temporary() {
    between_write_steps();
    // In the folder the walk reached, by the file's own name there: a link
    // put in that name's place since the walk is replaced, never followed.
    const int folder = resolved_.folder();
    if (::renameat(folder, temp_path_.c_str(), folder, resolved_.leaf().c_str()) != 0) {
        int error = errno;
        discard();
        set_io_error(kCloseRoutine, error, "replace", target_);
        return false;
    }
    temp_path_.clear();
    release_temporary(temp_slot_);
    temp_slot_ = -1;
    return true;
}

void OutputFile::discard() {
    // Closed quietly: the command's own error is the one to keep.
    AdoptFile(binary_, nullptr, {});
    AdoptText(text_, nullptr, {});
    text_handle_ = nullptr;
    remove_temporary();
    dropped_.clear();
    hold_.release();
    resolved_.close();
    // Said whether or not the command succeeded: on a file left torn by
    // another user's stopped change, it may fail.
    if (!left_behind_.empty()) show_message(std::exchange(left_behind_, {}));
}

void OutputFile::remove_temporary() {
    in_place_.close();
    if (content_fd_ >= 0) ::close(content_fd_);
    content_fd_ = -1;
    if (!temp_path_.empty()) {
        ::unlinkat(resolved_.folder(), temp_path_.c_str(), 0);
        temp_path_.clear();
    }
    release_temporary(temp_slot_);
    temp_slot_ = -1;
}

}  // namespace engine
