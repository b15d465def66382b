#include "pending_error.h"

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <new>
#include <typeinfo>

#include "engine_error.h"
#include "files.h"
#include "text_encoding.h"

namespace engine {
namespace {

struct PendingError {
    std::string message;
    std::string routine;
    int32_t status = 1;
    uint64_t failures = 0;  // errors set so far
};

PendingError &pending() {
    static PendingError state;
    return state;
}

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

void set_dll_error(std::string_view message, std::string_view routine) {
    pending().message = cut(message);
    pending().routine = cut(routine);
    pending().status = 0;
    ++pending().failures;
}

void clear_dll_error() {
    pending().message.clear();
    pending().routine.clear();
    pending().status = 1;
}

std::string engine_module_name() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&engine_module_name), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        auto slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
    return "engine";
}

void error_from_exception(std::string_view routine) {
    std::string kind = "Exception";
    std::string text;
    const void *address = nullptr;
    try {
        throw;
    } catch (const LineTooLong &e) {
        // A refusal of the input that names the file and the line: no fault
        // of the program, so no exception's kind or address.
        set_dll_error(e.what(), routine);
        return;
    } catch (const EngineError &e) {
        kind = e.kind();
        text = e.what();
        address = e.address();
    } catch (const std::bad_alloc &e) {
        kind = "OutOfMemory";
        text = "Out of memory";
    } catch (const std::exception &e) {
        kind = typeid(e).name();
        text = e.what();
    } catch (...) {
        text = "Unknown exception";
    }
    if (text.empty() || text.back() != '.') text += '.';
    char head[512];
    std::snprintf(
        head, sizeof head, "Exception %s in module %s at %p.", kind.c_str(), engine_module_name().c_str(), address);
    set_dll_error(std::string(head) + "\n" + text, routine);
}

}  // namespace engine
