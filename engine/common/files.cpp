#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <limits>

#include "engine_error.h"
#include "pending_error.h"
#include "shown_name.h"
#include "system_reason.h"

namespace engine {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// Puts errno back as it was when it goes out of scope.
class ErrnoKept {
public:
    ErrnoKept() : error_(errno) {}
    ~ErrnoKept() { errno = error_; }
    ErrnoKept(const ErrnoKept &) = delete;
    ErrnoKept &operator=(const ErrnoKept &) = delete;

private:
    int error_;
};

// The reason of a read that meets the end of the file before it is done.
constexpr const char *kPastEnd = "Read beyond end of file";

// Writes still allowed before the write seam fails them; -1 when no seam
// is set.
std::atomic<long> writes_left{-1};

// Opens the file; a directory is not a file and fails to open as one (the
// system would let it be opened for reading and fail only at the first
// read, after the command had created or truncated its outputs).
std::FILE *open_buffered(const std::string &name, const char *how) {
    std::FILE *f = std::fopen(name.c_str(), how);
    if (!f) return nullptr;
    struct stat st {};
    if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        return nullptr;
    }
    std::setvbuf(f, nullptr, _IOFBF, kBufferSize);
    return f;
}

// Opens a file for reading only when it is a regular file. The system call
// does not wait for a pipe's writer (O_NONBLOCK), and the stream reads as
// usual once the kind of file is known; unbuffered, it reads straight into
// its reader's memory.
std::FILE *open_regular(const std::string &name, bool buffered = true) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    std::FILE *f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    if (buffered)
        std::setvbuf(f, nullptr, _IOFBF, kBufferSize);
    else
        std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

// Why an opening failed with the error number: the system's reason, and
// for a missing file named relatively, the folder it was looked for in.
// open_regular's EINVAL stands for a file that is no regular file.
ShownText open_reason(const std::string &name, int error_number) {
    if (error_number == EINVAL) return ShownText("it is not a regular file");
    ShownText reason(system_reason(error_number));
    if (error_number == ENOENT) reason += working_folder_note(name);
    return reason;
}

bool check_name(const std::string &name, const char *routine) {
    if (name.empty()) {
        set_dll_error("No file specified.", routine);
        return false;
    }
    return true;
}

bool refuse_read_only(const std::string &name, const char *routine) {
    if (!is_read_only_file(name)) return true;
    set_dll_error("File \"" + shown_name(name) + "\" is read-only.", routine);
    return false;
}

// How OpenFile and OpenText open their files: the routine of their
// messages, the fopen modes of an update (of an existing file, and of one
// that is missing) and of a creation, and whether the message quotes the
// name.
struct OpenModes {
    const char *routine;
    const char *update;
    const char *update_missing;
    const char *create;
    bool quoted_name;
};

// Opens the named file by the mode (kRead, kReadByPosition, kCreate,
// kUpdate); null with the pending error set when the name is refused or the
// file cannot be opened.
std::FILE *open_named(const std::string &name, int mode, const OpenModes &how) {
    if (!check_name(name, how.routine)) return nullptr;
    std::FILE *f = nullptr;
    if (mode == kUpdate) {
        if (!refuse_read_only(name, how.routine)) return nullptr;
        f = open_buffered(name, how.update);
        if (!f && errno == ENOENT) f = open_buffered(name, how.update_missing);
    } else if (mode == kCreate) {
        if (!refuse_read_only(name, how.routine)) return nullptr;
        f = open_buffered(name, how.create);
    } else {
        f = open_regular(name, mode != kReadByPosition);
    }
    if (!f) set_dll_error(unable_to_open(name, errno, how.quoted_name), how.routine);
    return f;
}

}  // namespace

bool is_read_only_file(const std::string &name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

ShownText unable_to_open(const std::string &name, int error_number, bool quoted) {
    return with_reason(
        quoted ? "Unable to open file \"" + shown_name(name) + "\"." : "Unable to open file " + shown_name(name),
        open_reason(name, error_number));
}

void set_io_error(const std::string &routine, const std::string &reason, std::string_view doing,
                  const std::string &name) {
    // The caller may word the failure again from errno.
    const ErrnoKept kept;
    ShownText message = one_line_text(reason);
    if (!name.empty())
        message = with_reason("Unable to " + std::string(doing) + " file \"" + shown_name(name) + "\".", reason);
    if (message.empty() || message.str().back() != '.') message += '.';
    set_dll_error(message, routine);
}

void set_io_error(const std::string &routine, int error_number, std::string_view doing, const std::string &name) {
    set_io_error(routine, system_reason(error_number), doing, name);
}

BinaryFile::~BinaryFile() {
    if (file_) std::fclose(file_);
}

int64_t BinaryFile::position() const {
    off_t p = ::ftello(file_);
    if (p < 0) throw IoError(system_reason(errno));
    return p;
}

int64_t BinaryFile::size() const {
    struct stat st {};
    std::fflush(file_);
    if (::fstat(::fileno(file_), &st) != 0) throw IoError(system_reason(errno));
    return st.st_size;
}

void BinaryFile::seek(int64_t position) {
    if (::fseeko(file_, position, SEEK_SET) != 0) throw IoError(system_reason(errno));
}

bool OpenFile(BinaryFile &file, const std::string &name, int mode) {
    static constexpr OpenModes kModes = {
        .routine = "Common.OpenFile", .update = "r+b", .update_missing = "w+b", .create = "w+b", .quoted_name = true};
    if (file.file_) CloseFile(file);
    // A named file keeps its name even when it does not open.
    if (!name.empty()) file.name_ = name;
    file.file_ = open_named(name, mode, kModes);
    if (!file.file_) return false;
    return true;
}

std::FILE *open_regular_input(const std::string &name) { return open_regular(name); }

std::string refusal_reason(const std::string &name) {
    if (std::FILE *f = open_regular(name, false)) {
        std::fclose(f);
        return {};
    }
    return open_reason(name, errno).str();
}

void AdoptFile(BinaryFile &file, std::FILE *stream, const std::string &name) {
    if (file.file_) std::fclose(file.file_);
    if (stream) std::setvbuf(stream, nullptr, _IOFBF, kBufferSize);
    file.file_ = stream;
    file.name_ = name;
}

void AdoptText(TextFile &file, std::FILE *stream, const std::string &name) {
    if (file.file_) std::fclose(file.file_);
    if (stream) std::setvbuf(stream, nullptr, _IOFBF, kBufferSize);
    file.file_ = stream;
    file.name_ = name;
    file.line_number_ = 0;
    file.line_ended_ = true;
    file.limit_ = {};
}

bool CloseFile(BinaryFile &file) {
    if (!file.file_) return true;
    int rc = std::fclose(file.file_);
    file.file_ = nullptr;
    if (rc != 0) {
        set_io_error("Common.CloseFile", errno, "write", file.name_);
        return false;
    }
    return true;
}

int64_t file_read(BinaryFile &file, void *buffer, std::size_t count) {
    std::size_t n = std::fread(buffer, 1, count, file.handle());
    if (n < count && std::ferror(file.handle())) {
        set_io_error("Common.file_read", errno, "read", file.name());
        return -1;
    }
    return static_cast<int64_t>(n);
}

bool file_read_exactly(BinaryFile &file, void *buffer, std::size_t count) {
    // Nothing to read: the buffer of an empty row may be null, which the C
    // library must not be handed.
    if (count == 0) return true;
    std::size_t n = std::fread(buffer, 1, count, file.handle());
    if (n != count) {
        if (std::ferror(file.handle()))
            set_io_error("Common.file_read_exactly", errno, "read", file.name());
        else
            set_io_error("Common.file_read_exactly", kPastEnd, "read", file.name());
        return false;
    }
    return true;
}

bool file_read_exactly(BinaryFile &file, void *buffer, std::size_t count, std::string_view message,
                       std::string_view routine) {
    if (file_read_exactly(file, buffer, count)) return true;
    set_dll_error(with_reason(message, std::ferror(file.handle()) ? system_reason(errno) : kPastEnd), routine);
    return false;
}

bool file_write_exactly(BinaryFile &file, const void *buffer, std::size_t count, std::string_view message,
                        std::string_view routine) {
    if (file_write_exactly(file, buffer, count)) return true;
    set_dll_error(with_reason(message, errno), routine);
    return false;
}

bool file_read_upto(BinaryFile &file, void *buffer, std::size_t count) {
    try {
        int64_t remaining = file.size() - file.position();
        if (remaining < static_cast<int64_t>(count)) return false;
    } catch (const IoError &) {
        return false;
    }
    return std::fread(buffer, 1, count, file.handle()) == count;
}

int read_at(const BinaryFile &file, void *buffer, std::size_t count, int64_t at) {
    const int fd = ::fileno(file.handle());
    auto *p = static_cast<char *>(buffer);
    while (count > 0) {
        const ssize_t n = ::pread(fd, p, count, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno ? errno : EIO;
        }
        if (n == 0) return kReadPastEnd;
        p += n;
        at += n;
        count -= static_cast<std::size_t>(n);
    }
    return 0;
}

bool reported_read(int result) {
    if (result == 0) return true;
    if (result == kReadPastEnd)
        set_io_error("Common.file_read_exactly", kPastEnd);
    else
        set_io_error("Common.file_read_exactly", result);
    return false;
}

// False, with errno ENOSPC, when the write seam fails this write.
bool seam_allows_write() {
    const long left = writes_left.load();
    if (left >= 0 && (left == 0 || --writes_left == 0)) {
        writes_left = 0;
        errno = ENOSPC;
        return false;
    }
    return true;
}

bool write_stream(std::FILE *stream, const void *buffer, std::size_t count) {
    if (!seam_allows_write()) return false;
    errno = 0;
    return std::fwrite(buffer, 1, count, stream) == count;
}

bool file_write_at(BinaryFile &file, const void *buffer, std::size_t count, int64_t at) {
    if (count == 0) return true;
    int error = 0;
    if (!seam_allows_write() || std::fflush(file.handle()) != 0) {
        error = errno ? errno : EIO;
    } else {
        const int fd = ::fileno(file.handle());
        const auto *p = static_cast<const char *>(buffer);
        while (count > 0) {
            const ssize_t n = ::pwrite(fd, p, count, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = n < 0 && errno ? errno : EIO;
                break;
            }
            p += n;
            at += n;
            count -= static_cast<std::size_t>(n);
        }
    }
    if (error == 0) return true;
    set_io_error("Common.file_write_exactly", error, "write", file.name());
    return false;
}

int start_writeback(BinaryFile &file) {
    errno = 0;
    if (std::fflush(file.handle()) != 0) return errno ? errno : EIO;
    // The whole file (length 0 reaches its end); pages already on their
    // way are passed over. Only a hint: the sync that follows reports.
    ::sync_file_range(::fileno(file.handle()), 0, 0, SYNC_FILE_RANGE_WRITE);
    return 0;
}

bool begin_writeback(BinaryFile &file) {
    const int error = start_writeback(file);
    if (error == 0) return true;
    set_io_error("Common.file_write_exactly", error, "write", file.name());
    return false;
}

FailWritesFrom::FailWritesFrom(long n) { writes_left = n > 0 ? n : 1; }

FailWritesFrom::~FailWritesFrom() { writes_left = -1; }

bool file_write_exactly(BinaryFile &file, const void *buffer, std::size_t count) {
    if (count == 0) return true;  // an empty row (its buffer may be null)
    if (!write_stream(file.handle(), buffer, count)) {
        set_io_error("Common.file_write_exactly", errno ? errno : EIO, "write", file.name());
        return false;
    }
    return true;
}

TextFile::~TextFile() {
    if (file_) std::fclose(file_);
}

std::string line_too_long(const std::string &name, int64_t line) {
    return "Line " + std::to_string(line) + " of " + shown_name(name) + " is longer than " +
           std::to_string(kMaxTextLine) + " bytes";
}

LineTooLong::LineTooLong(const std::string &name, int64_t line) : IoError(line_too_long(name, line)) {}

int TextFile::next_char() {
    const int c = std::fgetc(file_);
    if (c == EOF) {
        if (std::ferror(file_)) throw IoError(system_reason(errno));
        return c;
    }
    if (!limit_.take(static_cast<char>(c))) throw LineTooLong(name_, line_number_ + 1);
    return c;
}

void TextFile::take_rest_of_end() {
    const int c = std::fgetc(file_);
    if (c == EOF) {
        if (std::ferror(file_)) throw IoError(system_reason(errno));
        return;
    }
    if (limit_.continues_end(static_cast<char>(c)))
        limit_.take(static_cast<char>(c));
    else
        std::ungetc(c, file_);
}

void TextFile::end_line() {
    ++line_number_;
    limit_.restart();
}

bool TextFile::read_line(std::string &line) {
    // The bound of next_char ends a longer line before this limit does.
    return read_line_within(line, kMaxTextLine) != Line::kEnd;
}

TextFile::Line TextFile::read_line_within(std::string &line, std::size_t limit) {
    line.clear();
    int c = next_char();
    if (c == EOF) return Line::kEnd;
    for (; c != EOF && limit_.in_line(); c = next_char()) {
        if (line.size() == limit) {
            // The rest stays unread.
            std::ungetc(c, file_);
            limit_.give_back();
            return Line::kTooLong;
        }
        line.push_back(static_cast<char>(c));
    }
    if (c != EOF) take_rest_of_end();
    line_ended_ = c != EOF;
    end_line();
    return Line::kRead;
}

void TextFile::pass_over_line() {
    int c = 0;
    while ((c = next_char()) != EOF && limit_.in_line()) {}
    if (c != EOF) take_rest_of_end();
    line_ended_ = c != EOF;
    end_line();
}

bool TextFile::read_line_cut(std::string &line, std::size_t limit) {
    const Line read = read_line_within(line, limit);
    if (read != Line::kTooLong) return read == Line::kRead;
    line.resize(limit);
    pass_over_line();
    return true;
}

int TextFile::read_char() {
    const int c = next_char();
    if (c == EOF ? limit_.length() > 0 : limit_.ended_line()) end_line();
    return c;
}

bool TextFile::eof() {
    int c = std::fgetc(file_);
    if (c == EOF) return true;
    std::ungetc(c, file_);
    return false;
}

void TextFile::write_line(const std::string &line) { write(line + "\r\n"); }

void TextFile::write(const std::string &text) {
    if (!write_stream(file_, text.data(), text.size()))
        throw IoError(with_reason("Unable to write file \"" + name_ + "\".", errno));
}

bool OpenText(TextFile &file, const std::string &name, int mode) {
    static constexpr OpenModes kModes = {
        .routine = "Common.OpenText", .update = "rb", .update_missing = "wb", .create = "wb", .quoted_name = false};
    if (file.file_) CloseText(file);
    // A named file keeps its name even when it does not open.
    if (!name.empty()) file.name_ = name;
    file.file_ = open_named(name, mode, kModes);
    if (!file.file_) return false;
    file.line_number_ = 0;
    file.line_ended_ = true;
    file.limit_ = {};
    return true;
}

bool CloseText(TextFile &file) {
    if (!file.file_) return true;
    int rc = std::fclose(file.file_);
    file.file_ = nullptr;
    if (rc != 0) {
        set_io_error("Common.CloseText", errno, "write", file.name_);
        return false;
    }
    return true;
}

bool ResetText(TextFile &file) {
    if (file.file_) std::fclose(file.file_);
    file.file_ = open_regular(file.name_);
    file.line_number_ = 0;
    file.line_ended_ = true;
    file.limit_ = {};
    if (!file.file_) {
        set_io_error("Common.ResetText", errno, "open", file.name_);
        return false;
    }
    return true;
}

bool RewriteText(TextFile &file) {
    if (file.file_) std::fclose(file.file_);
    file.file_ = open_buffered(file.name_, "wb");
    file.line_number_ = 0;
    file.line_ended_ = true;
    file.limit_ = {};
    if (!file.file_) {
        set_io_error("Common.RewriteText", errno, "open", file.name_);
        return false;
    }
    return true;
}

}  // namespace engine
