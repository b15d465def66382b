// The command interpreter: normalises a command name, finds it among the
// long and short names of the command table and runs its driver with the
// parameter text.
#pragma once

#include <string>
#include <string_view>

#include "drivers.h"
#include "readers.h"

namespace engine {

struct CommandEntry {
    const char *long_name;
    const char *short_name;
    const char *what;  // what the command does, for messages
    Driver driver;     // null while the command is not part of this build
    char letter;
};

// The command table in search order.
const CommandEntry *command_table(std::size_t &count);

enum class NameTrim {
    Controls,       // every character of code 32 or less (the library)
    BlanksAndTabs,  // blanks and tabs only (the console program)
};

// Upper-cases a to z, trims the name's ends and cuts it to 255 characters.
std::string normalise_command_name(std::string_view name, NameTrim trim);

// Runs one command. Success or failure is read from the pending error.
// `bytes` says how the parameters came from their line (readers.h). A name
// or parameter text that holds a byte-order mark is refused
// (byte_order_mark_refusal, text_encoding.h) and nothing runs.
void interpretfunction(std::string_view name, std::string_view parameters, NameTrim trim = NameTrim::Controls,
                       ParamBytes bytes = ParamBytes::kAsRead);

}  // namespace engine
