// Checked binary and text files of the engine. Every routine returns true on
// success; on failure it sets the pending error with its own routine label
// ("Common.OpenFile", ...) and returns false (or -1).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine_error.h"
#include "line_ends.h"
#include "shown_name.h"

namespace engine {

// Whether a file is read and written as bytes (BinaryFile) or as lines
// (TextFile).
enum class FileForm { Binary, Text };

enum FileMode : int {
    // Read-only; the file must exist and be a regular file. A device or a
    // pipe would never end (and a pipe without a writer would keep the open
    // waiting), so it is refused at once, with the reason.
    kRead = 0,
    kCreate = 1,  // created or truncated, for writing (and reading back)
    kUpdate = 2,  // read and write; a missing file is created
    // As kRead, for a binary file whose header alone is read through the
    // stream and the rest by position (read_at): the stream keeps no buffer
    // of its own, so that a command holding many images open does not take
    // fresh memory for each of them.
    kReadByPosition = 4,
};

// The longest line of a text file that the system reads, in bytes. No map,
// table, list, batch or project file comes near it: a longer line is no
// text (a file without line breaks, say) and is refused rather than held in
// memory or passed over for ever.
constexpr std::size_t kMaxTextLine = std::size_t(1) << 20;

// The one rule by which every reader of text (the engine's, the display
// engine's and the main program's) measures a line against kMaxTextLine:
// what the line holds counts, its end does not. A line ends where
// line_ends.h says (LF, CR LF or CR alone) or at the end of the text. The
// bytes of a text are handed over one by one as they are read:
//
//     LineLimit limit;
//     while (read(byte))
//         if (!limit.take(byte)) refuse(line_too_long(name, line));
class LineLimit {
public:
    // Takes the next byte of the text; false when it shows the current line
    // to be longer than kMaxTextLine.
    bool take(char byte) {
        last_ = ends_.take(byte);
        if (last_ != LineEnds::Byte::kText) {
            length_ = 0;
            return true;
        }
        ++length_;
        return length_ <= kMaxTextLine;
    }
    // Gives back the last byte taken, one of the line that is read again
    // later (not a line end).
    void give_back() { --length_; }
    // Starts a new line after a line that the end of the text ended.
    void restart() { length_ = 0; }
    // The bytes of the current line taken so far.
    std::size_t length() const { return length_; }
    // Whether the last byte taken ended a line (the LF of a CR LF does not:
    // its CR did).
    bool ended_line() const { return last_ == LineEnds::Byte::kEnd; }
    // Whether the last byte taken belongs to the text of a line rather than
    // to a line's end.
    bool in_line() const { return last_ == LineEnds::Byte::kText; }
    // Whether `byte`, taken next, would belong to the end of the line that
    // the last byte ended (the LF of a CR LF); nothing is taken.
    bool continues_end(char byte) const {
        LineEnds probe = ends_;
        return probe.take(byte) == LineEnds::Byte::kRestOfEnd;
    }

private:
    LineEnds ends_;
    LineEnds::Byte last_ = LineEnds::Byte::kText;
    std::size_t length_ = 0;
};

// The message of a line longer than kMaxTextLine, naming the file and the
// 1-based line: "Line 3 of roads.gen is longer than 1048576 bytes" (the
// name as common/shown_name.h shows it).
std::string line_too_long(const std::string &name, int64_t line);

class BinaryFile {
public:
    BinaryFile() = default;
    BinaryFile(const BinaryFile &) = delete;
    BinaryFile &operator=(const BinaryFile &) = delete;
    ~BinaryFile();

    bool is_open() const { return file_ != nullptr; }
    const std::string &name() const { return name_; }
    std::FILE *handle() const { return file_; }

    // Current position and size in bytes; raise IoError on failure.
    int64_t position() const;
    int64_t size() const;
    // Moves to an absolute byte position; raises IoError on failure.
    void seek(int64_t position);

private:
    friend bool OpenFile(BinaryFile &, const std::string &, int);
    friend bool CloseFile(BinaryFile &);
    friend void AdoptFile(BinaryFile &, std::FILE *, const std::string &);
    std::FILE *file_ = nullptr;
    std::string name_;
};

class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;
    ~TextFile();

    bool is_open() const { return file_ != nullptr; }
    const std::string &name() const { return name_; }

    // Every read below measures lines by LineLimit: a line longer than
    // kMaxTextLine raises LineTooLong, naming the file and the line.

    // Reads the next line without its end (line_ends.h: LF, CR LF or CR
    // alone); false at the end. Raises IoError when the read fails.
    bool read_line(std::string &line);
    // The same for a line of at most `limit` characters (its end not
    // counted): reading stops at the limit, so a longer line (or a file
    // without line breaks) never takes more memory than that. A longer line
    // answers kTooLong with its first characters in `line` and the rest
    // unread.
    enum class Line { kRead, kEnd, kTooLong };
    Line read_line_within(std::string &line, std::size_t limit);
    // Passes over the rest of the current line (after kTooLong) and its end.
    void pass_over_line();
    // The next character, or EOF at the end; raises IoError when the read
    // fails.
    int read_char();
    // The same, keeping the first `limit` characters of a longer line and
    // passing over the rest of it (formats that read a line up to its limit).
    bool read_line_cut(std::string &line, std::size_t limit);
    // The number of whole lines read so far: after a read, the 1-based
    // number of the line just read.
    int64_t line_number() const { return line_number_; }
    // Whether the last line read ended with a line end rather than with the
    // end of the file.
    bool line_ended() const { return line_ended_; }
    bool eof();
    // Writes the text and a CR LF; raises IoError on failure, whose message
    // names the file and the reason.
    void write_line(const std::string &line);
    // Writes the text as it is; raises IoError on failure, as write_line.
    void write(const std::string &text);

private:
    friend bool OpenText(TextFile &, const std::string &, int);
    friend bool CloseText(TextFile &);
    friend bool ResetText(TextFile &);
    friend bool RewriteText(TextFile &);
    friend void AdoptText(TextFile &, std::FILE *, const std::string &);
    // The next character, measured by the line limit; raises LineTooLong
    // when it shows the line longer than kMaxTextLine.
    int next_char();
    // After a line's end: reads the byte that follows when it belongs to
    // that end (line_ends.h: the LF of a CR LF), so that the stream stands
    // at the next line.
    void take_rest_of_end();
    // Counts the current line as read.
    void end_line();

    std::FILE *file_ = nullptr;
    std::string name_;
    int64_t line_number_ = 0;
    bool line_ended_ = true;
    LineLimit limit_;  // the current line read so far
};

// Raised by a TextFile read that meets a line longer than kMaxTextLine,
// with the message of line_too_long. Its message says all a user needs, so
// error_from_exception reports it as it stands.
class LineTooLong : public IoError {
public:
    LineTooLong(const std::string &name, int64_t line);
};

// Opens the named file for reading when it is a regular file, as kRead
// does; null otherwise (errno EINVAL for a device or a pipe, EISDIR for a
// folder). Sets no pending error. For readers that hold a stream of their
// own. The open never waits: a pipe is opened without blocking, then
// refused.
std::FILE *open_regular_input(const std::string &name);

// Why a reading open refuses the named file, for a caller that reports the
// failure in words of its own through with_reason (system_reason.h): "it is
// not a regular file" for a device or a pipe, else the system's reason ("No
// such file or directory", with the working folder for a relative name);
// empty when the file opens.
std::string refusal_reason(const std::string &name);

// The message of a file that did not open, with why (system_reason.h):
// "Unable to open file "f.img": Permission denied." with the name quoted
// (binary files), "Unable to open file f.lst: No such file or directory"
// without (text files). error_number is the errno of the opening; EINVAL
// stands for a file that is not a regular file. A missing file named
// relatively is followed by the working folder it was looked for in.
ShownText unable_to_open(const std::string &name, int error_number, bool quoted);

bool OpenFile(BinaryFile &file, const std::string &name, int mode);
bool CloseFile(BinaryFile &file);
bool OpenText(TextFile &file, const std::string &name, int mode);
bool CloseText(TextFile &file);
bool ResetText(TextFile &file);
bool RewriteText(TextFile &file);

// Hands an open stream (or none) to the file object, which closes it from
// then on; a stream it held before is closed quietly. name is what messages
// call the file. Used by the output writer, whose
// stream is a temporary file standing in for the named output.
void AdoptFile(BinaryFile &file, std::FILE *stream, const std::string &name);
void AdoptText(TextFile &file, std::FILE *stream, const std::string &name);

// Reads up to count bytes; the number read, or -1 on failure.
int64_t file_read(BinaryFile &file, void *buffer, std::size_t count);
// Reads exactly count bytes; a short read is a failure.
bool file_read_exactly(BinaryFile &file, void *buffer, std::size_t count);
// Reads count bytes when at least that many remain, else nothing. Sets no
// pending error: the caller reports.
bool file_read_upto(BinaryFile &file, void *buffer, std::size_t count);
// Reads exactly count bytes from byte position `at` of the file without
// using or moving the stream's position, so several threads may read one
// file at once. Sets no pending error: answers 0, kReadPastEnd when the
// file ends first, or the system's error number.
constexpr int kReadPastEnd = -1;
int read_at(const BinaryFile &file, void *buffer, std::size_t count, int64_t at);
// Sets the pending error of a failed read_at as file_read_exactly sets it
// and answers false; true for a read that succeeded.
bool reported_read(int result);
// Writes exactly count bytes. A failure leaves errno at the system's
// number for it.
bool file_write_exactly(BinaryFile &file, const void *buffer, std::size_t count);
// The exact read and write, reporting a failure as `message` under
// `routine` instead: a format's own words for the part it could not read
// or write, with the reason ("Error reading shape file header: Read beyond
// end of file").
bool file_read_exactly(BinaryFile &file, void *buffer, std::size_t count, std::string_view message,
                       std::string_view routine);
bool file_write_exactly(BinaryFile &file, const void *buffer, std::size_t count, std::string_view message,
                        std::string_view routine);
// Writes exactly count bytes at byte position `at` (after what the stream
// still holds for the file), without moving the stream's position; one
// system call where a seek and a write would take two. Fails as
// file_write_exactly does.
bool file_write_at(BinaryFile &file, const void *buffer, std::size_t count, int64_t at);
// Writes count bytes to the stream; false (with errno set) when not all
// were written. Sets no pending error. Every write of the engine's files
// passes here or through file_write_at, so the test seam below reaches all
// of them.
bool write_stream(std::FILE *stream, const void *buffer, std::size_t count);

// Hands what the stream holds to the system and asks it to begin writing
// the file's changed pages to the disk without waiting for them, so that a
// later sync has less left to wait for. False when the stream cannot be
// handed over, with the pending error of a failed write.
bool begin_writeback(BinaryFile &file);
// The same without the pending error, for a thread other than the one
// that reports (it must hold the file alone): 0, or the system's error
// number when the stream cannot be handed over.
int start_writeback(BinaryFile &file);

// For tests: while an object lives, the n-th write through write_stream
// from its construction on fails as on a full disk, and so does every
// write after it. Seams do not nest.
class FailWritesFrom {
public:
    explicit FailWritesFrom(long n);
    ~FailWritesFrom();
    FailWritesFrom(const FailWritesFrom &) = delete;
    FailWritesFrom &operator=(const FailWritesFrom &) = delete;
};

// True when the file exists and carries no write permission at all.
bool is_read_only_file(const std::string &name);

// Sets the pending error of a failed input/output operation: what failed
// and the reason, "Unable to write file "o.img": No space left on device."
// (`doing` is "read", "write", ...), or the reason alone when no file is
// named; always with a closing full stop. The name is the file's own,
// shown here (common/shown_name.h). errno is left as it was, so a caller
// may give the reason in words of its own.
void set_io_error(const std::string &routine, int error_number, std::string_view doing = {},
                  const std::string &name = {});
void set_io_error(const std::string &routine, const std::string &reason, std::string_view doing = {},
                  const std::string &name = {});

}  // namespace engine
