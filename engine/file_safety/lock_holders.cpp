#include "lock_holders.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/shown_name.h"
#include "common/user_name.h"

namespace engine {
namespace {

// The file-system user of the process `pid` as its status tells it; false
// when it cannot be read.
bool user_of(pid_t pid, uid_t &user) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key != "Uid:") continue;
        // Real, effective, saved and file-system ids: the last judges a
        // file's opening.
        unsigned long id = 0;
        int read = 0;
        while (read < 4 && fields >> id) ++read;
        if (read != 4) return false;
        user = static_cast<uid_t>(id);
        return true;
    }
    return false;
}

}  // namespace

std::vector<LockHolder> flock_holders(const FileIdentity &identity) {
    std::vector<LockHolder> holders;
    // The file as the list names it: its device's numbers and its inode.
    char file[64];
    std::snprintf(file,
                  sizeof file,
                  "%02x:%02x:%llu",
                  ::major(identity.device),
                  ::minor(identity.device),
                  static_cast<unsigned long long>(identity.inode));
    // "1: FLOCK  ADVISORY  WRITE 4242 fe:00:1234 0 EOF"; a waiter's line
    // has "->" after its number.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, place;
        long long pid = 0;
        if (!(fields >> number >> kind) || kind != "FLOCK") continue;
        if (!(fields >> advisory >> access >> pid >> place) || place != file) continue;
        // A process is one holder, however many of its descriptors hold
        // the file, and the list, read while it changes, may repeat a line.
        if (std::any_of(holders.begin(), holders.end(), [&](const LockHolder &h) { return h.pid == pid; })) continue;
        LockHolder holder{.pid = static_cast<pid_t>(pid)};
        holder.known = pid > 0 && user_of(holder.pid, holder.user);
        holders.push_back(holder);
    }
    return holders;
}

std::vector<LockHolder> flock_holders(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    return flock_holders(identity_of(st));
}

NamedHolder named_holder(const std::vector<LockHolder> &holders) {
    const auto first = std::find_if(holders.begin(), holders.end(), [](const LockHolder &h) { return h.known; });
    if (first == holders.end()) return {};
    return {.user = user_name(first->user), .pid = first->pid, .more = holders.size() - 1};
}

std::string holders_text(const NamedHolder &holder) {
    if (!holder.known()) return {};
    std::string text = shown_name(holder.user) + ", process " + std::to_string(holder.pid);
    if (holder.more > 0) text += " and " + std::to_string(holder.more) + " more";
    return text;
}

}  // namespace engine
