/*
 * Turns a failed output creation into a step's result code, and keeps the engine's words in a
 * per-thread refusal that the host reads back through last_refusal.
 */
#include "refused_output.h"

#include <utility>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "file_safety/file_hold.h"
#include "ucal32.h"

namespace ucal32 {
namespace {

// Each thread's own: a host asks right after its call, on its thread.
std::string &refusal() {
    thread_local std::string words;
    return words;
}

}  // namespace

int32_t refused_output_code(int32_t own_code) {
    // The in-use test and the words are both taken before clear_dll_error discards them; a stop
    // request outranks in-use, and only the step's own code records words.
    const bool in_use = engine::dll_status() == 0 && engine::is_in_use_message(engine::dll_error_message());
    const std::string words = engine::dll_status() == 0 ? engine::dll_error_message() : std::string();
    engine::clear_dll_error();
    if (engine::run_away_requested()) return UCAL32_ABORTED;
    if (in_use) return UCAL32_IN_USE;
    set_refusal(words);
    return own_code;
}

const std::string &last_refusal() { return refusal(); }

void set_refusal(std::string words) { refusal() = std::move(words); }

void clear_refusal() { refusal().clear(); }

}  // namespace ucal32
