#include "pending_error.h"

#include <exception>
#include <new>

#include "engine_error.h"
#include "files.h"
#include "library_state.h"
#include "text_encoding.h"

namespace engine {
namespace {

PendingError &pending() { return library_state().pending; }

}  // namespace

std::string cut(std::string_view text, std::size_t n) { return std::string(utf8_prefix_bytes(text, n)); }

int32_t dll_status() { return pending().status; }
void set_dll_status(int32_t status) {
    pending().status = status;
    if (status == 0) ++pending().failures;
}
uint64_t dll_failure_count() { return pending().failures; }
const std::string &dll_error_message() { return pending().message; }
const std::string &dll_error_routine() { return pending().routine; }

void set_dll_error(const ShownText &message, std::string_view routine) {
    // The one place every message of the engine passes on its way to a
    // terminal, an answer file or a box: it is one line whatever a caller
    // put in it, and a long name gives way to the words that say why.
    pending().message = message.fitted(kMaxShortText);
    pending().routine = fitted_line(routine, kMaxShortText);
    pending().status = 0;
    ++pending().failures;
}

void set_dll_error(std::string_view message, std::string_view routine) { set_dll_error(ShownText(message), routine); }

void clear_dll_error() {
    pending().message.clear();
    pending().routine.clear();
    pending().status = 1;
}

PendingErrorKept::PendingErrorKept()
    : message_(pending().message),
      routine_(pending().routine),
      status_(pending().status),
      failures_(pending().failures) {}

PendingErrorKept::~PendingErrorKept() {
    pending().message = std::move(message_);
    pending().routine = std::move(routine_);
    pending().status = status_;
    pending().failures = failures_;
}

void error_from_exception(std::string_view routine) {
    // The message says what failed and why; the kind of the exception and
    // the address it was raised at say nothing to the user.
    std::string text;
    try {
        throw;
    } catch (const LineTooLong &e) {
        // A refusal of the input that names the file and the line, worded
        // as every reader words it.
        set_dll_error(e.what(), routine);
        return;
    } catch (const std::bad_alloc &) {
        text = "Out of memory";
    } catch (const std::exception &e) {
        text = e.what();
    } catch (...) {
        text = "Unknown failure";
    }
    if (text.empty() || text.back() != '.') text += '.';
    set_dll_error(text, routine);
}

}  // namespace engine
