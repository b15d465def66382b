#include "image_list.h"

#include "common/engine_error.h"
#include "common/pending_error.h"
#include "common/text.h"

namespace engine {
namespace {

// Reads the next line of the list file, cut to 255 characters; counts the
// lines and refuses a 256th.
bool next_line(TextFile &file, std::size_t &lines_read, std::string &line) {
    if (file.eof() || !file.read_line(line)) return false;
    if (++lines_read > kMaxListLines) throw RangeError("Range check error");
    line = cut(line);
    return true;
}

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

bool read_list_file(file_list &list, TextFile &file) {
    std::size_t lines_read = 0;
    int32_t n = 0;
    std::string line;
    while (next_line(file, lines_read, line)) {
        ++n;
        bool split = line.find(',') != std::string::npos;
        if (split && n == 1 && !file.eof()) next_line(file, lines_read, line);  // a header line
        if (!split) {
            list.list_add(line, int_to_text(n, 0, true));
            continue;
        }
        std::string label, name;
        next_token(line, kMaxShortText, ',', label);
        next_token(line, kMaxShortText, ',', name);
        list.list_add(name, cut(label, kMaxListLabel));
    }
    return true;
}

}  // namespace engine
