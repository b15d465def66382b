/*
 * Splits the text into values one character at a time, counting lines through LineEnds so that any
 * line-end convention moves line_ on once.
 */
#include "value_reader.h"

#include <cstdio>

#include "pending_error.h"

namespace engine {

bool ValueReader::next(std::string &token) {
    token.clear();
    too_long_ = false;
    for (;;) {
        const int c = text_.read_char();
        if (c == EOF) return !token.empty();
        const LineEnds::Byte byte = ends_.take(static_cast<char>(c));
        // A byte that continues a line end already counted neither ends a value nor adds a line.
        if (byte == LineEnds::Byte::kRestOfEnd) continue;
        if (byte == LineEnds::Byte::kEnd) {
            mid_line_ = false;
            ++line_;
            if (token.empty()) continue;
            return true;
        }
        mid_line_ = true;
        if (c == ' ' || c == '\t') {
            if (token.empty()) continue;
            return true;
        }
        if (token.empty()) value_line_ = line_;
        // Past kMaxShortText characters the value is returned at once with too_long set, and the
        // character just read is not kept.
        if (token.size() > kMaxShortText) {
            too_long_ = true;
            return true;
        }
        token.push_back(static_cast<char>(c));
    }
}

void ValueReader::skip_line() {
    while (mid_line_) {
        const int c = text_.read_char();
        if (c == EOF) {
            mid_line_ = false;
        } else if (ends_.take(static_cast<char>(c)) == LineEnds::Byte::kEnd) {
            mid_line_ = false;
            ++line_;
        }
    }
}

}  // namespace engine
