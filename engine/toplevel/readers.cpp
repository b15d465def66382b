#include "readers.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "common/pending_error.h"
#include "common/real6.h"
#include "common/text.h"
#include "common/text_encoding.h"

namespace engine {
namespace {

std::string &text_state() {
    static std::string text;
    return text;
}

ParamBytes &bytes_state() {
    static ParamBytes bytes = ParamBytes::kAsRead;
    return bytes;
}

bool names_nothing(const std::string &name) {
    struct stat st {};
    return ::lstat(name.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// The name that names the file on disk: the decoded name, unless it names
// nothing while its bytes as read (each character one Latin-1 byte) do, or
// the bytes are the caller's own (`callers`).
std::string name_on_disk(const std::string &decoded, bool callers) {
    const std::optional<std::string> bytes = utf8_to_latin1(decoded);
    if (!bytes || *bytes == decoded || !names_nothing(decoded)) return decoded;
    return callers || !names_nothing(*bytes) ? *bytes : decoded;
}

std::string next_param() {
    std::string token;
    next_long_token(text_state(), ',', token);
    return token;
}

constexpr const char *kNoString = "Unable to parse required string from parameters";
constexpr const char *kNoInteger = "Unable to convert parameter string to integer";

// A required text of more than 255 characters is refused rather than cut:
// these texts are mostly file names, and a cut name names another file (an
// output would be created under it and the command would report success).
bool too_long(const std::string &token, const char *routine) {
    if (token.size() <= kMaxShortText) return false;
    set_dll_error("Parameter longer than 255 characters: " + token, routine);
    return true;
}

}  // namespace

void set_param_text(std::string_view text, ParamBytes bytes) {
    text_state() = std::string(text);
    bytes_state() = bytes;
}
const std::string &param_text() { return text_state(); }

bool getstring(std::string &value, std::size_t max_length) {
    const std::string whole = next_param();
    std::string token = cut(cut(whole), max_length);
    value = token;
    if (too_long(whole, "toplevel.getstring")) return false;
    if (token.empty()) {
        set_dll_error(kNoString, "toplevel.getstring");
        return false;
    }
    return true;
}

bool getfilename(std::string &value) {
    if (!getstring(value)) return false;
    if (bytes_state() != ParamBytes::kAsRead) value = name_on_disk(value, bytes_state() == ParamBytes::kCallersLatin1);
    return true;
}

bool getpchar(char *buffer, std::size_t max_length) {
    const std::string whole = next_param();
    std::string token = cut(cut(whole), max_length);
    std::memcpy(buffer, token.c_str(), token.size() + 1);
    if (too_long(whole, "toplevel.getpchar")) return false;
    if (token.empty()) {
        set_dll_error(kNoString, "toplevel.getpchar");
        return false;
    }
    return true;
}

bool getoptstring(std::string &value, std::size_t max_length) {
    value = cut(cut(next_param()), max_length);
    return !value.empty();
}

bool getinteger(int32_t &value) {
    if (text_to_int32(next_param(), value)) return true;
    set_dll_error(kNoInteger, "toplevel.getinteger");
    return false;
}

bool getsmallint(int16_t &value) {
    int32_t wide = 0;
    bool ok = text_to_int32(next_param(), wide);
    value = static_cast<int16_t>(static_cast<uint16_t>(wide));
    if (!ok) set_dll_error(kNoInteger, "toplevel.getsmallint");
    return ok;
}

bool getbyte(uint8_t &value) {
    int32_t wide = 0;
    bool ok = text_to_int32(next_param(), wide);
    value = static_cast<uint8_t>(wide);
    if (!ok) set_dll_error("Unable to convert parameter string to byte", "toplevel.getbyte");
    return ok;
}

bool getreal(double &value) {
    double parsed = 0;
    if (!text_to_real(next_param(), parsed)) {
        value = 0;
        set_dll_error("Unable to convert parameter string to real", "toplevel.getreal");
        return false;
    }
    value = round_real6(parsed);
    return true;
}

}  // namespace engine
