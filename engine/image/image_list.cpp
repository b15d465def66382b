#include "image_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "common/companion.h"
#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/shown_name.h"
#include "common/system_reason.h"
#include "common/text.h"
#include "common/text_encoding.h"

namespace engine {
namespace {

// Reads the next line of the list file; counts the lines read. A line
// longer than 255 characters is passed over to its end and answers
// kTooLong with its first 255 characters. The byte-order mark that some
// editors put before the file's first line is no part of that line (nor of
// its length), so the first name is found as it is on disk.
TextFile::Line next_line(TextFile &file, std::size_t &lines_read, std::string &line) {
    if (file.eof()) return TextFile::Line::kEnd;
    // The number of the line about to be read: a line cut at the limit is
    // not counted by the file until it is passed over.
    const int64_t number = file.line_number() + 1;
    TextFile::Line read = file.read_line_within(line, kMaxShortText + (number == 1 ? kByteOrderMark.size() : 0));
    if (read == TextFile::Line::kEnd) return read;
    const std::size_t mark = line.size() - without_byte_order_mark(line, number).size();
    // A mark alone is an empty file.
    if (mark > 0 && mark == line.size() && !file.line_ended()) return TextFile::Line::kEnd;
    line.erase(0, mark);
    ++lines_read;
    if (read == TextFile::Line::kTooLong || line.size() > kMaxShortText) {
        line.resize(kMaxShortText);
        if (read == TextFile::Line::kTooLong) file.pass_over_line();
        read = TextFile::Line::kTooLong;
    }
    return read;
}

// A file name cut to 255 characters could name another file: a longer line
// is refused, naming the list and the line.
void refuse_long_line(TextFile::Line read, const TextFile &file, std::size_t lines_read) {
    if (read != TextFile::Line::kTooLong) return;
    throw RangeError("Line " + std::to_string(lines_read) + " of the list file " + shown_name(file.name()) +
                     " is longer than " + std::to_string(kMaxShortText) + " characters");
}

// The label and the file name of a line with a comma, by the next-token
// rule: the line trimmed of blanks and tabs, the label the text before its
// first comma, the file name the next field without its leading blanks.
void split_line(std::string line, std::string &label, std::string &name) {
    next_token(line, kMaxShortText, ',', label);
    next_token(line, kMaxShortText, ',', name);
}

constexpr std::size_t kNoticeBytes = 80;  // a message's length (show_message)
constexpr std::size_t kLabelShown = 12;   // at most so much of the label
constexpr std::size_t kLeastOfList = 12;  // at least so much of the list's name

}  // namespace

void file_list::list_init() {
    entries_.clear();
    cursor_ = 0;
}

void file_list::list_append(const std::string &file_name) {
    list_entry entry;
    entry.file_name = cut(file_name);
    entries_.push_back(std::move(entry));
}

void file_list::list_add(const std::string &file_name, const std::string &label) {
    list_append(file_name);
    entries_.back().label = label;
    entries_.back().entry_data = nullptr;
}

const std::string &file_list::list_first() {
    static const std::string kNone;
    cursor_ = 0;
    return entries_.empty() ? kNone : entries_[0].file_name;
}

const std::string &file_list::list_next() {
    static const std::string kNone;
    if (entries_.empty()) return kNone;
    cursor_ = (cursor_ + 1) % entries_.size();
    return entries_[cursor_].file_name;
}

bool read_list_file(file_list &list, TextFile &file, std::string *header) {
    std::size_t lines_read = 0;
    int32_t n = 0;  // the entry's number: a header line is not counted
    std::string line;
    TextFile::Line read;
    while ((read = next_line(file, lines_read, line)) != TextFile::Line::kEnd) {
        if (static_cast<std::size_t>(++n) > kMaxListLines)
            throw RangeError("Range check error: the list file " + shown_name(file.name()) + " holds more than " +
                             std::to_string(kMaxListLines) + " entries");
        bool split = line.find(',') != std::string::npos;
        if (split && n == 1 && !file.eof()) {
            // A header line, skipped whatever its length.
            if (header) *header = line;
            read = next_line(file, lines_read, line);
            if (read == TextFile::Line::kEnd) break;
        }
        refuse_long_line(read, file, lines_read);
        if (!split) {
            list.list_add(local_path(line), int_to_text(n, 0, true));
            continue;
        }
        std::string label, name;
        split_line(line, label, name);
        // A label is a text (read as UTF-8 where valid, else as Latin-1); a
        // file name stays the bytes that name the file.
        list.list_add(local_path(name), std::string(utf8_prefix_characters(text_to_utf8(label), kMaxListLabel)));
    }
    return true;
}

std::string list_header_notice(const std::string &list_name, const std::string &header) {
    if (header.find(',') == std::string::npos) return "";
    std::string label, name;
    split_line(header, label, name);
    struct stat st {};
    if (name.empty() || ::stat(local_path(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    const std::string leaf = list_name.substr(list_name.find_last_of('/') + 1);
    const auto line = [](const std::string &list, const std::string &first) {
        return "The first line of " + list + ", " + first + ", is the list's header, not an image";
    };
    const std::string shown_label = shortened_shown_name(text_to_utf8(label), kLabelShown);
    const std::size_t fixed = line("", shown_label).size();
    const std::size_t room = fixed < kNoticeBytes ? std::max(kLeastOfList, kNoticeBytes - fixed) : kLeastOfList;
    return line(shortened_shown_name(leaf, room), shown_label);
}

bool read_list_file(file_list &list, const std::string &list_name) {
    TextFile file;
    if (!OpenText(file, list_name, kRead)) return false;
    std::string header;
    read_list_file(list, file, &header);
    if (!CloseText(file)) return false;
    // The header by the list's rule, though it names an image as an entry
    // would: a list written without its header loses its first image, so
    // the command says which line it took.
    if (const std::string notice = list_header_notice(list_name, header); !notice.empty()) show_message(notice);
    // A relative name is read against the working folder, not the list's
    // folder: one that is not there is refused naming both.
    for (const list_entry &entry : list.entries()) {
        const std::string &name = entry.file_name;
        struct stat st {};
        if (name.empty() || name.front() == '/' || ::stat(name.c_str(), &st) == 0) continue;
        if (errno != ENOENT && errno != ENOTDIR) continue;
        set_dll_error(with_reason("Unable to open file \"" + shown_name(name) + "\" named in the list " +
                                      shown_name(list_name) + ".",
                                  ShownText(system_reason(errno)) + working_folder_note(name)),
                      "Common.OpenFile");
        return false;
    }
    return true;
}

std::vector<std::string> list_inputs(const std::string &list_name, const file_list &list) {
    std::vector<std::string> inputs{list_name};
    for (const list_entry &entry : list.entries()) inputs.push_back(entry.file_name);
    return inputs;
}

}  // namespace engine
