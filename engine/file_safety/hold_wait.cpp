#include "hold_wait.h"

#include <mutex>

#include "common/library_state.h"
#include "common/runaway.h"
#include "hold_texts.h"

namespace engine {
namespace {

using std::chrono::milliseconds;

// One for the process, whichever of its programs and libraries waits: the
// host sets them.
struct WaitSettings {
    std::mutex mutex;
    std::optional<milliseconds> limit;
    HoldWaitReporter reporter;
};

WaitSettings &settings() {
    static WaitSettings s;
    return s;
}

}  // namespace

void set_hold_wait_limit(std::optional<milliseconds> limit) {
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().limit = limit;
}

std::optional<milliseconds> hold_wait_limit() {
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().limit;
}

HoldWaitLimitScope::HoldWaitLimitScope(std::optional<milliseconds> limit) : before_(hold_wait_limit()) {
    set_hold_wait_limit(limit);
}

HoldWaitLimitScope::~HoldWaitLimitScope() { set_hold_wait_limit(before_); }

void set_hold_wait_reporter(const HoldWaitReporter &reporter) {
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().reporter = reporter;
}

std::optional<HoldOutcome> HoldWait::busy(const NamedHolder &holder) {
    if (!waiting_) {
        waiting_ = true;
        start_ = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> lock(settings().mutex);
            limit_ = settings().limit;
            reporter_ = settings().reporter;
        }
        status_ = waiting_text(path_, holders_text(holder), kStatusTextShown);
    } else if (holder != holder_) {
        status_ = waiting_text(path_, holders_text(holder), kStatusTextShown);
    }
    holder_ = holder;
    const auto waited = std::chrono::steady_clock::now() - start_;
    if (limit_ && waited >= *limit_) return end(HoldOutcome::kInUse);
    if (!told_ && waited >= kHoldWaitNotice && reporter_.waiting) {
        told_ = true;
        const ProgramWork program;
        reporter_.waiting(path_, holder_);
    }
    // The host's events: a Stop is seen here wherever it was asked, of the
    // program through the reporter, of the library whose call waits
    // through its own stop request, of a command that called that library
    // through the command's.
    bool host_stop = false;
    if (reporter_.pump) {
        const ProgramWork program;
        host_stop = reporter_.pump();
    }
    const bool library_stop = run_away_status(status_);
    if (!library_stop && !host_stop && !stop_requested_of_calls()) return std::nullopt;
    // Whoever asked, the library's command ends as stopped, neither failed
    // nor done: its own stop request stands for it and for the host's
    // poll. The program's own state keeps none, since nothing would take
    // it back.
    if (in_library_call()) run_away_cancel();
    return end(HoldOutcome::kStopped);
}

HoldOutcome HoldWait::end(HoldOutcome outcome) {
    if (waiting_ && reporter_.ended) {
        const ProgramWork program;
        reporter_.ended(path_, outcome, told_);
    }
    waiting_ = false;
    return outcome;
}

}  // namespace engine
