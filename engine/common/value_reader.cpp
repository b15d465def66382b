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
        if (c == '\n') {
            mid_line_ = false;
            ++line_;
            if (token.empty()) continue;
            return true;
        }
        mid_line_ = true;
        if (c == ' ' || c == '\t' || c == '\r') {
            if (token.empty()) continue;
            return true;
        }
        if (token.empty()) value_line_ = line_;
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
        if (c == EOF || c == '\n') mid_line_ = false;
        if (c == '\n') ++line_;
    }
}

}  // namespace engine
