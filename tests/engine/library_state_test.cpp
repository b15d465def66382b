// Each library's own pending error, progress and stop, and the program's
// outside every library call, though the engine is loaded once.
#include "common/library_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "common/file_hold.h"
#include "common/pending_error.h"
#include "common/runaway.h"

using namespace engine;

namespace {

// A host sink whose events run `during` (as a host's repaint or click
// handlers run while the engine handles its events).
struct Host {
    std::function<void()> during;
    Mvp5ProgressSink sink{};
    Host() {
        sink.context = this;
        sink.pump = [](void *c) {
            auto *host = static_cast<Host *>(c);
            if (host->during) host->during();
        };
    }
};

class LibraryStates : public ::testing::Test {
protected:
    void TearDown() override {
        run_away_setup(nullptr);
        clear_dll_error();
    }
    LibraryState processing, display;
};

}  // namespace

// The pending error is each library's own; the wait limit is the
// process's, set by the program for every library's holds.
TEST_F(LibraryStates, ACallHasItsLibrarysStateAndGivesTheOuterOneBack) {
    clear_dll_error();
    EXPECT_FALSE(in_library_call());
    const HoldWaitLimitScope program_limit(std::chrono::milliseconds(70));
    {
        const LibraryCall call(processing);
        EXPECT_TRUE(in_library_call());
        EXPECT_EQ(&library_state(), &processing);
        set_dll_error("in the command", "toplevel.run");
        EXPECT_EQ(hold_wait_limit(), std::chrono::milliseconds(70));
        {
            const LibraryCall nested(display);
            EXPECT_EQ(&library_state(), &display);
            EXPECT_EQ(dll_status(), 1);
            EXPECT_EQ(hold_wait_limit(), std::chrono::milliseconds(70));
        }
        EXPECT_EQ(dll_error_message(), "in the command");
    }
    EXPECT_FALSE(in_library_call());
    EXPECT_EQ(dll_status(), 1) << "the program's own error stays untouched";
    EXPECT_EQ(processing.pending.message, "in the command");
}

// A command's stop stands while the host's events draw through another
// library, whose drawing starts by clearing its own stop request; what the
// host does with the engine in its events is its own work.
TEST_F(LibraryStates, TheHostsEventsRunAsTheHostNotAsTheLibrary) {
    Host host;
    bool drew = false;
    host.during = [&] {
        EXPECT_FALSE(in_library_call());
        set_dll_error("the host's own", "host");
        clear_dll_error();
        const LibraryCall drawing(display);
        run_away_called();
        drew = true;
    };
    const LibraryCall call(processing);
    run_away_setup(&host.sink);
    run_away_cancel();
    set_dll_error("first failure", "toplevel.run");
    EXPECT_TRUE(run_away_progress(1, 2));
    EXPECT_TRUE(drew);
    EXPECT_TRUE(run_away_requested());
    EXPECT_EQ(dll_error_message(), "first failure");
}

TEST_F(LibraryStates, EachThreadHasItsOwnCalls) {
    const LibraryCall call(processing);
    bool other_in_call = true;
    std::thread([&] { other_in_call = in_library_call(); }).join();
    EXPECT_FALSE(other_in_call);
    EXPECT_TRUE(in_library_call());
}
