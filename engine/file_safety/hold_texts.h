// The texts of a hold (file_hold.h): why a file is refused while another
// command holds it, the message of a file that stays in use or cannot be
// locked, why a write is refused over a hold not taken, and the text shown
// while a hold waits. The engine's messages,
// the console's waiting line and the main program's status line and
// refusals all take their words from here, so that a host can tell such a
// text again (a waiting text's name, an in-use message).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/shown_name.h"

namespace engine {

// Why a file is refused while another command holds it, in the words of
// every text about a hold: the engine's messages and waiting texts below,
// and the main program's refusals of its own saves ("it is in use by
// another command").
constexpr std::string_view kInUseReason = "in use by another command";

// The texts below show `name` as shown_name() shows a name
// (common/shown_name.h): its control characters as escapes.
//
// The message of a file that stays in use, and whether a message is one:
// "File "<name>" is in use by another command."
ShownText in_use_message(const std::string &name);
bool is_in_use_message(std::string_view message);

// The message of a file that cannot be held, with the reason: the system's
// for an error number, or a hold's own (a file in the way of its claim):
// "Unable to lock file "<name>" against other commands: <reason>."
ShownText lock_failed_message(const std::string &name, int error);
ShownText lock_failed_message(const std::string &name, const std::string &reason);

// Why a write is refused over a hold not taken, to follow the file's
// name: "it is in use by another command", with " (the wait for it was
// stopped)" after it when a stop ended the wait; "it cannot be locked
// against other commands: " and the hold's reason.
std::string in_use_reason(bool stopped);
std::string lock_failed_reason(const std::string &reason);

// The text of a wait for the file `name`, held by `holder` where the
// system says who holds it (lock_holders.h, holders_text):
// "Waiting for <name>, in use by another command (tom, process 4242)",
// without the brackets when no holder is known. With a width, a longer
// name is shortened in its middle ("...", never inside an escape or a
// UTF-8 character, shortened_shown_name) so that the whole text holds at
// most `width` bytes where it can; the reason and the holder always stay
// whole.
std::string waiting_text(const std::string &name, const std::string &holder = {},
                         std::size_t width = std::string::npos);

// The name in a waiting text; none for any other text. A host that draws
// the text in less room shortens this name, not the reason.
std::optional<std::string> waiting_name(std::string_view text);

}  // namespace engine
