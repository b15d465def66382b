#include "entered_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace engine {
namespace {

// A slot is taken (kFilling) before its path is written, and walked only
// once it is whole (kHeld).
enum SlotState : int { kFree = 0, kFilling = 1, kHeld = 2 };
static_assert(std::atomic<int>::is_always_lock_free);
constexpr std::size_t kSlots = 64;
struct Slot {
    std::atomic<int> state{kFree};
    int folder = AT_FDCWD;  // a copy of the folder's descriptor, or AT_FDCWD for a whole name
    char path[PATH_MAX];
    // A folder of the table (enter_folder_at): the one made, removed only
    // while its name still leads to it.
    bool is_folder = false;
    FileIdentity made{};
};
Slot slots[kSlots];

std::function<void()> *entry_step = nullptr;

void at_entry_step() {
    if (entry_step) (*entry_step)();
}

// Takes a free slot for the file `name` in `folder` (AT_FDCWD for a whole
// name), or for the folder `made` there: its number, or -1 when the table
// is full.
int take_slot(int folder, const std::string &name, const FileIdentity *made = nullptr) {
    for (std::size_t i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        slots[i].folder = folder;
        std::memcpy(slots[i].path, name.c_str(), name.size() + 1);
        slots[i].is_folder = made != nullptr;
        slots[i].made = made != nullptr ? *made : FileIdentity{};
        slots[i].state.store(kHeld);
        return static_cast<int>(i);
    }
    return -1;
}

// A slot for the name in a copy of the open folder.
int take_slot_at(int folder, const std::string &name, const FileIdentity *made) {
    at_entry_step();
    if (name.size() >= PATH_MAX) return -1;
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return -1;
    const int slot = take_slot(copy, name, made);
    if (slot < 0) ::close(copy);
    return slot;
}

}  // namespace

int enter_temporary(const std::string &path) {
    at_entry_step();
    std::string whole = path;
    if (whole.empty() || whole.front() != '/') {
        char folder[PATH_MAX];
        if (!::getcwd(folder, sizeof folder)) return -1;
        whole = std::string(folder) + "/" + whole;
    }
    if (whole.size() >= PATH_MAX) return -1;
    return take_slot(AT_FDCWD, whole);
}

int enter_temporary_at(int folder, const std::string &name) { return take_slot_at(folder, name, nullptr); }

int enter_folder_at(int parent, const std::string &name, const FileIdentity &folder) {
    return take_slot_at(parent, name, &folder);
}

void release_temporary(int slot) {
    if (slot < 0) return;
    const int folder = slots[slot].folder;
    slots[slot].state.store(kFree);
    if (folder != AT_FDCWD) ::close(folder);
    at_entry_step();
}

void remove_entered_temporaries() {
    // The files first: a folder goes only once it is empty. fstatat and
    // unlinkat are both safe in a signal handler.
    for (Slot &slot : slots)
        if (slot.state.load() == kHeld && !slot.is_folder) ::unlinkat(slot.folder, slot.path, 0);
    for (Slot &slot : slots) {
        if (slot.state.load() != kHeld || !slot.is_folder) continue;
        struct stat st {};
        if (::fstatat(slot.folder, slot.path, &st, AT_SYMLINK_NOFOLLOW) == 0 && identity_of(st) == slot.made)
            ::unlinkat(slot.folder, slot.path, AT_REMOVEDIR);
    }
}

EntrySeam::EntrySeam(std::function<void()> step) { entry_step = new std::function<void()>(std::move(step)); }

EntrySeam::~EntrySeam() {
    delete entry_step;
    entry_step = nullptr;
}

}  // namespace engine
