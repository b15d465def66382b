// What a hold costs per command: the hold of a small image taken and
// released, against a lock on the file itself (the peer) and against a
// whole header edit by mvp5dos, measured in one run. Prints each mean, the
// ratio of the hold to the peer and the hold's share of the command.
//
// Usage: hold_bench MVP5DOS WORK_FOLDER [ROUNDS]
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "file_safety/file_hold.h"
#include "peer_timing.h"

namespace {

// The mean time of `rounds` runs of the work, in seconds.
template <typename F>
double mean_seconds(int rounds, F work) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

// Lets the user 65534 write the file by an access list entry, as a
// colleague's; false where the file system keeps no lists.
bool let_colleague_write(const std::string &file) {
    const unsigned char list[] = {2,  0, 0, 0,                       // version
                                  1,  0, 6, 0, 255, 255, 255, 255,   // owner rw
                                  2,  0, 6, 0, 254, 255, 0,   0,     // user 65534 rw
                                  4,  0, 4, 0, 255, 255, 255, 255,   // group r
                                  16, 0, 6, 0, 255, 255, 255, 255,   // mask rw
                                  32, 0, 4, 0, 255, 255, 255, 255};  // others r
    return ::setxattr(file.c_str(), "system.posix_acl_access", list, sizeof list, 0) == 0;
}

// Runs mvp5dos with its output dropped; true when it exits with 0.
bool run_quiet(const std::vector<std::string> &args) {
    const int saved = ::dup(STDOUT_FILENO);
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(nothing, STDOUT_FILENO);
    const bool ran = bench::run(args);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(nothing);
    return ran;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: hold_bench MVP5DOS WORK_FOLDER [ROUNDS]\n");
        return 2;
    }
    char whole[4096];
    const std::string mvp5dos = ::realpath(argv[1], whole) ? whole : argv[1];
    const std::string work = argv[2];
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 2000;
    if (::chdir(work.c_str()) != 0 || !run_quiet({mvp5dos, "P I N,", "h.img, 10, 10, 3"}) ||
        !run_quiet({mvp5dos, "P I N,", "shared.img, 10, 10, 3"})) {
        std::fprintf(stderr, "cannot make the images in %s\n", work.c_str());
        return 1;
    }
    const bool listed = let_colleague_write("shared.img");
    const std::string file = work + "/h.img";
    const std::string shared = work + "/shared.img";
    const auto hold_of = [](const std::string &name) {
        return [name] {
            engine::FileHold hold;
            if (hold.take(name) != engine::HoldOutcome::kHeld || !hold.holds()) std::abort();
        };
    };
    const auto lock_of = [&file] {
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) std::abort();
        ::close(fd);
    };
    // Warm the caches once.
    hold_of(file)();
    lock_of();
    const double hold = mean_seconds(rounds, hold_of(file));
    const double hold_listed = listed ? mean_seconds(rounds, hold_of(shared)) : 0;
    const double lock = mean_seconds(rounds, lock_of);
    const int commands = std::max(20, rounds / 20);
    const double command = mean_seconds(commands, [&] {
        if (!run_quiet({mvp5dos, "P H C V,", "h.img, TITLE, x"})) std::abort();
    });
    std::printf("hold of a file, taken and released:         %8.1f us (mean of %d)\n", hold * 1e6, rounds);
    if (listed) std::printf("hold of a file that an access list shares:  %8.1f us\n", hold_listed * 1e6);
    std::printf("peer: a lock on the file itself:            %8.1f us\n", lock * 1e6);
    std::printf("a header edit, mvp5dos P H C V:             %8.1f us (mean of %d)\n", command * 1e6, commands);
    std::printf("ratio hold / lock on the file:              %8.2f\n", hold / lock);
    std::printf("the hold's share of a command:              %8.2f %%\n", 100.0 * hold / command);
    return 0;
}
