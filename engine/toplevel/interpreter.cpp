/*
 * Turns a command name and its parameter text into one driver call. The name is upper-cased,
 * trimmed and cut, then compared with the short and long name of each command-table entry in table
 * order, and the first match runs its driver with the entry's letter. The parameter text is stored
 * as the readers' shared state before the lookup, so the driver takes its parameters from it
 * through readers.h. An unknown command, a command not built in, or a byte-order mark in the name
 * or the parameters is reported only through the pending error.
 */
#include "interpreter.h"

#include "common/pending_error.h"
#include "common/text.h"
#include "common/text_encoding.h"
#include "readers.h"

namespace engine {

std::string normalise_command_name(std::string_view name, NameTrim trim) {
    std::string upper = upper_ascii(name);
    auto trimmed = [trim](char c) {
        // Under Controls every byte of code 0 to 32 is trimmed, so "  paste\r\n" becomes "PASTE";
        // under BlanksAndTabs the same text keeps its "\r\n" and matches no command.
        return trim == NameTrim::Controls ? static_cast<unsigned char>(c) <= 32 : (c == ' ' || c == '\t');
    };
    std::size_t b = 0, e = upper.size();
    while (b < e && trimmed(upper[b])) ++b;
    while (e > b && trimmed(upper[e - 1])) --e;
    // The ends are trimmed before the cut, so leading blanks never count toward the length that is
    // kept.
    return cut(std::string_view(upper).substr(b, e - b));
}

void interpretfunction(std::string_view name, std::string_view parameters, NameTrim trim, ParamBytes bytes) {
    // A byte-order mark is no part of a command: refused as every reader of
    // a command refuses it, naming it, before anything runs.
    for (const std::string_view text : {name, parameters})
        if (const std::optional<std::string> refusal = byte_order_mark_refusal(text)) {
            set_dll_error(*refusal, "toplevel.interpretfunction");
            return;
        }
    // This is stored before the lookup, because the driver reads every parameter from this shared
    // text rather than from an argument.
    set_param_text(parameters, bytes);
    std::string normalised = normalise_command_name(name, trim);
    std::size_t count = 0;
    const CommandEntry *table = command_table(count);
    for (std::size_t i = 0; i < count; ++i) {
        const CommandEntry &entry = table[i];
        // A name may match either column; if two entries share a name, the earlier entry in the
        // table wins.
        if (normalised != entry.short_name && normalised != entry.long_name) continue;
        if (!entry.driver) {
            set_dll_error(std::string(entry.long_name) + " (" + entry.what + ") is not available in this build",
                          "toplevel.interpretfunction");
            return;
        }
        // The letter lets one driver serve several commands; driver_series, for example, treats
        // 'S', 'Z' and 'L' differently.
        entry.driver(entry.letter);
        return;
    }
    set_dll_error("Unable to interpret OptionFunction : " + normalised, "toplevel.interpretfunction");
}

}  // namespace engine
