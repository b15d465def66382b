// Messages that say why. Every refusal and failure of the system names what
// was tried and ends with the reason, in the system's own words where the
// system gave one: "Unable to open file "f.img": Permission denied." A
// message carries no exception's kind and no address: it is for the user.
//
// This is the one place where a message and its reason are put together;
// the engine, the display engine and the main program use it alike.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "shown_name.h"

namespace engine {

// The system's words for an error number ("No space left on device"). 0, a
// failure whose number was lost, reads as an input/output error.
std::string system_reason(int error_number);
std::string system_reason(const std::error_code &code);

// The message with the reason after a colon. The message's own closing
// full stop, if it has one, closes the whole:
//
//     with_reason("Unable to open file \"f.img\".", EACCES)
//         == "Unable to open file \"f.img\": Permission denied."
//     with_reason("Unable to open file f.lst", "it is a folder")
//         == "Unable to open file f.lst: it is a folder"
//
// An empty reason leaves the message as it is. A message composed as a
// ShownText keeps its names known, so that a fit to a length shortens them
// rather than the reason.
std::string with_reason(std::string_view message, std::string_view reason);
std::string with_reason(std::string_view message, int error_number);
ShownText with_reason(const ShownText &message, const ShownText &reason);
inline ShownText with_reason(const ShownText &message, std::string_view reason) {
    return with_reason(message, ShownText(reason));
}
inline ShownText with_reason(const ShownText &message, const std::string &reason) {
    return with_reason(message, ShownText(reason));
}
inline ShownText with_reason(const ShownText &message, const char *reason) {
    return with_reason(message, ShownText(reason));
}
ShownText with_reason(const ShownText &message, int error_number);

// Where a relative name was looked for, to follow a reason: " (looked for
// in the working folder /home/ana/run)"; empty for an absolute name and
// when the working folder cannot be told. The folder is shown as a name, to
// be shortened where the message must fit.
ShownText working_folder_note(std::string_view name);

}  // namespace engine
