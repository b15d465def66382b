// Each library's own pending error, progress and stop, and the program's
// outside every library call, though the engine is loaded once.
#include "common/library_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "common/pending_error.h"
#include "common/runaway.h"
#include "file_safety/file_hold.h"
#include "flock_holder.h"
#include "hold_reporter_scope.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

// The library whose stop the reporter's host asks for.
LibraryState *stopped_library = nullptr;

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

// What the program set for the process (the hold wait reporter) runs as
// the program's work from inside nested library calls, and the calls come
// back after it.
TEST_F(LibraryStates, ProgramWorkRunsOutsideEveryLibraryCall) {
    const LibraryCall call(processing);
    {
        const LibraryCall nested(display);
        {
            const ProgramWork program;
            EXPECT_FALSE(in_library_call());
            {
                const LibraryCall inside(processing);
                EXPECT_EQ(&library_state(), &processing);
            }
            EXPECT_FALSE(in_library_call());
        }
        EXPECT_EQ(&library_state(), &display);
    }
    EXPECT_EQ(&library_state(), &processing);
}

// A library's command that waits for a file another process holds calls
// the reporter that the program set for the process as the program's own
// work; the library's own stop request still ends the wait.
TEST_F(LibraryStates, AWaitInALibraryReportsToTheProgram) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("veldra_library_wait_" + std::to_string(::getpid()) + ".dat"))
            .string();
    std::ofstream(file) << "held";
    FlockHolder holder(file);
    ASSERT_TRUE(holder.held());
    static int pumps = 0, pumps_in_library = 0;
    pumps = pumps_in_library = 0;
    const HoldReporterScope reporter({.pump = [] {
        ++pumps;
        if (in_library_call()) ++pumps_in_library;
        if (pumps == 3) {
            const LibraryCall cancel(*stopped_library);
            run_away_cancel();
        }
        return false;
    }});
    stopped_library = &processing;
    {
        const LibraryCall call(processing);
        FileHold hold;
        EXPECT_EQ(hold.take(file), HoldOutcome::kStopped);
        EXPECT_TRUE(run_away_called());
    }
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(pumps_in_library, 0);
    holder.release();
    std::filesystem::remove(file);
}

// A Stop ends a wait wherever it is asked: of the library whose call
// waits, of the command that called that library (the processing library's
// command waiting in a step of the interpolation library), or of the
// program through its reporter. The waiting library's command then ends
// as on its own stop; the program's own state keeps none.
TEST_F(LibraryStates, AStopEndsAWaitWhereverItIsAsked) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("veldra_stop_wait_" + std::to_string(::getpid()) + ".dat")).string();
    std::ofstream(file) << "held";
    FlockHolder holder(file);
    ASSERT_TRUE(holder.held());
    // Long enough not to end a wait that the stop should end.
    const HoldWaitLimitScope limit(std::chrono::seconds(10));
    static LibraryState *asked = nullptr;  // whose stop the host asks; none: the program's
    static int pumps = 0;
    const HoldReporterScope reporter({.pump = [] {
        if (++pumps < 3) return false;
        if (!asked) return true;
        const LibraryCall cancel(*asked);
        run_away_cancel();
        return false;
    }});
    LibraryState step;
    const struct {
        const char *who;
        LibraryState *asked;
    } cases[] = {
        {"the waiting library", &step},
        {"the command that called it", &processing},
        {"the program", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        asked = c.asked;
        pumps = 0;
        const LibraryCall command(processing);
        {
            const LibraryCall called(step);
            FileHold hold;
            EXPECT_EQ(hold.take(file), HoldOutcome::kStopped);
            EXPECT_TRUE(run_away_called()) << "the step ends as on its own stop";
        }
        run_away_called();
    }
    asked = nullptr;
    pumps = 0;
    FileHold hold;
    EXPECT_EQ(hold.take(file), HoldOutcome::kStopped);
    EXPECT_FALSE(run_away_requested()) << "no stop left in the program's own state";
    holder.release();
    std::filesystem::remove(file);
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

}  // namespace VELDRA_TEST_FILE
