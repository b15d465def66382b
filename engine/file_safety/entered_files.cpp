#include "entered_files.h"

#include <fcntl.h>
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
};
Slot slots[kSlots];

std::function<void()> *entry_step = nullptr;

void at_entry_step() {
    if (entry_step) (*entry_step)();
}

// Takes a free slot for the file `name` in `folder` (AT_FDCWD for a whole
// name): its number, or -1 when the table is full.
int take_slot(int folder, const std::string &name) {
    for (std::size_t i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        slots[i].folder = folder;
        std::memcpy(slots[i].path, name.c_str(), name.size() + 1);
        slots[i].state.store(kHeld);
        return static_cast<int>(i);
    }
    return -1;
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

int enter_temporary_at(int folder, const std::string &name) {
    at_entry_step();
    if (name.size() >= PATH_MAX) return -1;
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return -1;
    const int slot = take_slot(copy, name);
    if (slot < 0) ::close(copy);
    return slot;
}

void release_temporary(int slot) {
    if (slot < 0) return;
    const int folder = slots[slot].folder;
    slots[slot].state.store(kFree);
    if (folder != AT_FDCWD) ::close(folder);
    at_entry_step();
}

void remove_entered_temporaries() {
    for (Slot &slot : slots)
        if (slot.state.load() == kHeld) ::unlinkat(slot.folder, slot.path, 0);
}

EntrySeam::EntrySeam(std::function<void()> step) { entry_step = new std::function<void()>(std::move(step)); }

EntrySeam::~EntrySeam() {
    delete entry_step;
    entry_step = nullptr;
}

}  // namespace engine
