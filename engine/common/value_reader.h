// Blank-separated values of a text file, line after line: the reading of
// ASCII grids and IDRISI vector files, whose values are separated by blanks,
// tabs or line ends (line_ends.h) and whose readers pass over the rest of a
// line. The
// text is read character by character: however long a line is, only the
// value being read is held, and no further than 256 characters (a longer one
// is no number, whatever follows).
#pragma once

#include <cstdint>
#include <string>

#include "files.h"
#include "line_ends.h"

namespace engine {

class ValueReader {
public:
    explicit ValueReader(TextFile &text) : text_(text) {}

    // True when no line is left to read.
    bool at_end() { return !mid_line_ && text_.eof(); }

    // The next value; false at the end of the text. A value cut at 256
    // characters sets too_long(). Read failures raise IoError.
    bool next(std::string &token);
    bool too_long() const { return too_long_; }

    // Passes over the rest of the current line.
    void skip_line();

    // The 1-based number of the line the last value came from.
    int64_t line() const { return value_line_; }
    // The name of the file read.
    const std::string &name() const { return text_.name(); }

private:
    TextFile &text_;
    LineEnds ends_;
    bool mid_line_ = false;  // part of the current line has been read
    bool too_long_ = false;
    int64_t line_ = 1;  // the line being read
    int64_t value_line_ = 0;
};

}  // namespace engine
