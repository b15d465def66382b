#include "workbook/workbook_lock.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "common/text_encoding.h"

namespace engine {
namespace {

// Bytes of a lock file read: who holds the workbook comes first.
constexpr std::size_t kLockBytes = 512;
// Characters of a user's name or a host shown.
constexpr std::size_t kShownCharacters = 64;

// Who holds the workbook, as its lock file says; empty texts where it says
// nothing that can be shown.
struct Holder {
    std::string user, host;
};

// A name from a lock file as a message shows it: UTF-8 (else read as
// Latin-1), trimmed, cut short. Bytes that hold a control character are
// no name and show nothing.
std::string shown(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "";
    std::string text = text_to_utf8(bytes);
    // The control characters of Latin-1 (U+0080 to U+009F).
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\xC2' && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return "";
    trim_blanks(text, text.size());
    return std::string(utf8_prefix_characters(text, kShownCharacters));
}

// A lock line of fields separated by commas and ended by a semicolon, a
// backslash keeping the character after it: the user's name, the user's
// login (shown when the name is empty), the host.
Holder lock_line_holder(std::string_view bytes) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < bytes.size() && fields.size() <= 3; ++i) {
        const char c = bytes[i];
        if (c == '\\' && i + 1 < bytes.size()) {
            fields.back() += bytes[++i];
        } else if (c == ';') {
            break;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    fields.resize(3);
    const std::string name = shown(fields[0]);
    return {name.empty() ? shown(fields[1]) : name, shown(fields[2])};
}

// An owner file: a byte that gives the length of the user's name, then the
// name.
Holder owner_file_holder(std::string_view bytes) {
    if (bytes.empty()) return {};
    const std::size_t length = static_cast<unsigned char>(bytes[0]);
    if (length == 0 || length >= bytes.size()) return {};
    return {shown(bytes.substr(1, length)), ""};
}

// The lock files a spreadsheet program leaves beside a workbook it has
// open: the workbook's file name between a prefix and a suffix.
struct LockKind {
    const char *prefix, *suffix;
    Holder (*holder)(std::string_view bytes);
};
constexpr LockKind kLockKinds[] = {
    {".~lock.", "#", lock_line_holder},
    {"~$", "", owner_file_holder},
};

// The first bytes of a lock file; none when it is no regular file or
// cannot be read.
std::string lock_bytes(const std::string &lock) {
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(open_regular_input(lock), std::fclose);
    if (!f) return {};
    std::string bytes(kLockBytes, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
    return bytes;
}

}  // namespace

bool workbook_in_use(const std::string &path, std::string &reason) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(folder.size());
    if (name.empty()) return false;
    for (const LockKind &kind : kLockKinds) {
        const std::string lock = folder + kind.prefix + name + kind.suffix;
        // Any entry of that name counts, whatever it is: a program made it.
        struct stat st {};
        if (::lstat(lock.c_str(), &st) != 0) continue;
        const Holder holder = kind.holder(lock_bytes(lock));
        std::string who;
        if (!holder.user.empty()) who = " names " + holder.user + (holder.host.empty() ? "" : " on " + holder.host);
        reason = "it is open in a spreadsheet program (its lock file " + lock + who +
                 "); close it there, or delete the lock file if no program has it open";
        return true;
    }
    return false;
}

}  // namespace engine
