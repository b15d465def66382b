// Image lists: the ordered entries (file name, label) read from a list file,
// walked from the first entry round to the first again. Series statistics,
// mosaics and image algebra name their images this way.
//
// A list file has one entry per line. A line with a comma is "label, file
// name" (text after a second comma is ignored); a first line with a comma
// that is not the only line is a header and is skipped, and the line after
// it is always split so. A line without a comma is a file name as it
// stands, labelled with its entry number (1, 2, ...; the header has none).
// A byte-order mark before the first line (as some editors save a UTF-8
// file) is dropped.
//
// So a list of label and path needs its header line: the three lines
// "dek19,a.img", "dek20,b.img", "dek21,c.img" are a header and two
// entries. Opened by name, a list whose header names a file that exists
// (its path part, as an entry's would be read) says so in one message
// line, and the command goes on with the entries after it:
//
//     The first line of lab4.lst, dek19, is the list's header, not an image
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/files.h"

namespace engine {

constexpr std::size_t kMaxListLines = 255;  // entries of a list file
constexpr std::size_t kMaxListLabel = 80;

struct list_entry {
    std::string file_name;       // at most 255 characters
    std::string label;           // at most 80 characters from a list file, UTF-8
    void *entry_data = nullptr;  // for the list's users; 0 when added
};

// An ordered list with a cursor. After the last entry the next one is the
// first again, so users walk exactly count() entries.
class file_list {
public:
    // Empties the list.
    void list_init();
    // Adds an entry with the file name (also an empty one) after the last.
    void list_append(const std::string &file_name);
    // list_append, then the new entry's label; its entry_data is null.
    void list_add(const std::string &file_name, const std::string &label);
    // The first entry's file name; the cursor moves to it.
    const std::string &list_first();
    // Moves the cursor to the next entry (round to the first) and returns
    // its file name.
    const std::string &list_next();
    // Releases the entries.
    void list_free() { list_init(); }

    int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    list_entry &list_cursor() { return entries_.at(cursor_); }
    const std::vector<list_entry> &entries() const { return entries_; }

private:
    std::vector<list_entry> entries_;
    std::size_t cursor_ = 0;
};

// Reads the open text file from its position to its end, one entry per
// line; true. A file name that does not exist as written but does with
// every "\" turned into "/" is kept in that form (local_path). A line
// longer than 255 characters other than the header ("Line 2 of the list
// file l.lst is longer than 255 characters") and a 256th entry (a header
// line does not count) raise RangeError, the entries before them kept; a
// failed read IoError, a line longer than the engine reads (header or not)
// LineTooLong. The header line, when one was passed over, goes into
// `header` (the line as read, without a byte-order mark).
bool read_list_file(file_list &list, TextFile &file, std::string *header = nullptr);

// Opens the named list file, reads it as above and closes it. False with
// the pending error of the text-file opening when it cannot be opened, and
// false when a relative file name of the list names no file: names are
// read against the working folder (not the list's folder), and the message
// names the file, the list and that folder. A header whose path part
// names a regular file is told by show_message (common/runaway.h) before
// anything else: list_header_notice.
bool read_list_file(file_list &list, const std::string &list_name);

// The line that tells that the list `list_name` took its first line
// `header` as its header although the line's path part names a regular
// file; "" when it names none (no comma, an empty path, no such file). The
// list's file name (without its folder) and the line's label are shown as
// names and shortened in their middle so that the line keeps within the
// 80 bytes of a message.
std::string list_header_notice(const std::string &list_name, const std::string &header);

// The inputs of a command that reads a list file and the images it names:
// the list file's name, then every file name of the list.
std::vector<std::string> list_inputs(const std::string &list_name, const file_list &list);

}  // namespace engine
