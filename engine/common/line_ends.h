// Where a line of a text ends: the one rule by which every reader of text
// in the system splits it into lines (the engine's text files, and through
// them the console's command files, lists and tables, and the main
// program's batch files, requests, lists and tables).
//
// A line ends at a line feed (LF), at a carriage return and a line feed
// (CR LF), or at a carriage return alone (CR), as some editors save a
// file; the end is no part of the line. So "a\rb\r\nc\nd" holds the four
// lines a, b, c and d, and "a\r\rb" the three lines a, an empty line and
// b. A text that ends with a line end has no empty line after it.
//
// A reader hands the bytes of a text one by one, as it reads them:
//
//     LineEnds ends;
//     for (char byte : bytes)
//         switch (ends.take(byte)) {
//         case LineEnds::Byte::kText: line += byte; break;
//         case LineEnds::Byte::kEnd: hand_over(line); line.clear(); break;
//         case LineEnds::Byte::kRestOfEnd: break;  // the LF of a CR LF
//         }
#pragma once

namespace engine {

class LineEnds {
public:
    enum class Byte {
        kText,       // a byte of the current line
        kEnd,        // ends the current line
        kRestOfEnd,  // the LF of a CR LF, whose CR ended the line
    };

    // What the next byte of the text is, given the bytes taken before it.
    Byte take(char byte) {
        const bool after_return = after_return_;
        after_return_ = byte == '\r';
        if (byte == '\r') return Byte::kEnd;
        if (byte == '\n') return after_return ? Byte::kRestOfEnd : Byte::kEnd;
        return Byte::kText;
    }

private:
    bool after_return_ = false;
};

}  // namespace engine
