// How long a hold waits for another process's, and what the host does
// meanwhile (file_hold.h).
//
// The program that hosts the engine sets, once for the process, how long a
// hold waits at most (set_hold_wait_limit; by default as long as it takes,
// until a stop) and what it does meanwhile (set_hold_wait_reporter: the
// console prints the waiting text once the wait has lasted about a second,
// the main program shows it on its status line). The libraries never set
// either: they wait as their host says, since the engine's units are one
// library in the process and so are its limit and reporter (a request's
// limit reaches a command of the processing library and a step of the
// interpolation library alike).
//
// While a hold waits, the status line says what for (hold_texts.h), the
// host's events run, and a Stop ends the wait wherever it was asked: of
// the program (its reporter's pump), of the library whose call waits, or
// of a command that called that library (library_state.h). The waiting
// library's command then ends as on its own stop request, which stays
// asked for the host's poll.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "lock_holders.h"

namespace engine {

// How a hold ended: the file is held (or there is no file to hold), a stop
// was requested while it waited, the wait limit passed, or the file could
// not be held (FileHold::reason() says why).
enum class HoldOutcome { kHeld, kStopped, kInUse, kFailed };

// The longest a hold of this process waits for another process's; none
// (the default): as long as it takes, until a stop is requested.
void set_hold_wait_limit(std::optional<std::chrono::milliseconds> limit);
std::optional<std::chrono::milliseconds> hold_wait_limit();

// Sets the process's wait limit for as long as it lives and then puts the
// one before back: a host's command that can be stopped, a request that
// must be answered.
class HoldWaitLimitScope {
public:
    explicit HoldWaitLimitScope(std::optional<std::chrono::milliseconds> limit);
    ~HoldWaitLimitScope();
    HoldWaitLimitScope(const HoldWaitLimitScope &) = delete;
    HoldWaitLimitScope &operator=(const HoldWaitLimitScope &) = delete;

private:
    std::optional<std::chrono::milliseconds> before_;
};

// What the host does while a hold waits for another process, on the
// waiting thread; each part may be null. `pump` runs on every try (the
// host's events; true asks the wait to stop), `waiting` once when the
// wait has lasted kHoldWaitNotice, with who holds the file where the
// system says it (lock_holders.h: tom's process 4242; none known when it
// does not), and `ended` once when a wait ends: the outcome, and whether
// `waiting` was told. Its parts run as the program's own work
// (library_state.h), whichever library's command waits.
struct HoldWaitReporter {
    bool (*pump)() = nullptr;
    void (*waiting)(const std::string &name, const NamedHolder &holder) = nullptr;
    void (*ended)(const std::string &name, HoldOutcome outcome, bool told) = nullptr;
};
constexpr std::chrono::milliseconds kHoldWaitNotice{1000};
// The process's reporter; a reporter without parts (the default) does
// nothing.
void set_hold_wait_reporter(const HoldWaitReporter &reporter);

// One hold's wait for another process's hold of the file `path`: how long
// it may last, what the host is told and shown meanwhile, and when a stop
// ends it. The limit and the reporter are those of the process when the
// wait begins.
class HoldWait {
public:
    explicit HoldWait(const std::string &path) : path_(path) {}
    HoldWait(const HoldWait &) = delete;
    HoldWait &operator=(const HoldWait &) = delete;

    // After a try that found the file held, by `holder` where the system
    // says who holds it: the outcome when the wait ends here (the limit
    // passed, a stop asked), none when it goes on.
    std::optional<HoldOutcome> busy(const NamedHolder &holder = {});
    // How a try or the wait ended, told to the host when it waited; the
    // outcome given.
    HoldOutcome end(HoldOutcome outcome);

private:
    const std::string &path_;
    bool waiting_ = false;
    bool told_ = false;
    std::chrono::steady_clock::time_point start_;
    std::optional<std::chrono::milliseconds> limit_;
    HoldWaitReporter reporter_;
    NamedHolder holder_;
    std::string status_;
};

}  // namespace engine
