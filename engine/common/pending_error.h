// The engine's pending error: a message and a routine label of at
// most 255 characters each, and a status (1 none pending, 0 pending). Every
// engine routine that fails sets it and returns false; the last failure wins.
// Each library keeps its own (library_state.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shown_name.h"

namespace engine {

constexpr std::size_t kMaxShortText = 255;

// 1 when no error is pending, 0 when one is.
int32_t dll_status();
void set_dll_status(int32_t status);

// How many errors have been set so far (status 0 counts as one). A routine
// that must know whether its own work failed, while an older error may
// still be pending for the host to fetch, compares two counts.
uint64_t dll_failure_count();

const std::string &dll_error_message();
const std::string &dll_error_routine();

// Makes message and routine the pending error, each made one line
// (common/shown_name.h: one_line; a name in it was shown when it was put
// in, and is not escaped again) and cut to 255 bytes outside an escape and
// a character. A message composed as a ShownText keeps its words, the
// reason among them, and shortens its names to fit; a plain text is cut at
// its end.
void set_dll_error(std::string_view message, std::string_view routine);
void set_dll_error(const ShownText &message, std::string_view routine);

// Called inside a catch block: the pending error becomes the message of the
// exception being handled, ending in a full stop ("No space left on
// device.", "Range check error: ..."), without the exception's kind or the
// address it was raised at. A line longer than a text's longest
// (LineTooLong) keeps its message as every reader words it.
void error_from_exception(std::string_view routine);

// Hands the pending error out: empties both texts and sets the status to 1.
void clear_dll_error();

// Keeps the pending error as it stands while the guard lives: what a trial
// sets meanwhile (a file read only to tell what it is, whose failure is no
// failure of the command) is undone when the guard ends, the count of
// errors included.
class PendingErrorKept {
public:
    PendingErrorKept();
    ~PendingErrorKept();
    PendingErrorKept(const PendingErrorKept &) = delete;
    PendingErrorKept &operator=(const PendingErrorKept &) = delete;

private:
    std::string message_, routine_;
    int32_t status_;
    uint64_t failures_;
};

// Cuts a text to at most n bytes; a UTF-8 text (names in messages and
// status texts are UTF-8) is cut without splitting a character.
std::string cut(std::string_view text, std::size_t n = kMaxShortText);

}  // namespace engine
