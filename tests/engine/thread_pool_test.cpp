#include "common/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

// Sets an environment variable for the test's lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const char *value) : name_(name) {
        if (const char *old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        ::setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char *name_;
    bool had_ = false;
    std::string old_;
};

// A little work that takes a different time for each block, so that the
// threads end their blocks out of order.
void uneven_work(int64_t block) { std::this_thread::sleep_for(std::chrono::microseconds((block * 7919) % 13 * 50)); }

}  // namespace

TEST(ThreadPool, ThreadCountFromTheEnvironment) {
    {
        ScopedEnvironment threads("VELDRA_THREADS", "3");
        EXPECT_EQ(thread_count(), 3);
        EXPECT_EQ(block_slots(), 6);
    }
    {
        ScopedEnvironment threads("VELDRA_THREADS", "1");
        EXPECT_EQ(thread_count(), 1);
        EXPECT_EQ(block_slots(), 1);
    }
    // Anything but a whole number from 1 on means one thread per core.
    ScopedEnvironment none("VELDRA_THREADS", "");
    const int cores = thread_count();
    EXPECT_GE(cores, 1);
    for (const char *text : {"0", "-2", "two", "4x", "100000"}) {
        ScopedEnvironment threads("VELDRA_THREADS", text);
        EXPECT_EQ(thread_count(), cores) << text;
    }
    ScopedThreadCount forced(5);
    EXPECT_EQ(thread_count(), 5);
}

// Blocks finish on the calling thread in order, whatever order the threads
// end their work in; a slot is never used by two blocks at once.
TEST(ThreadPool, FinishesInOrderAndKeepsSlotsApart) {
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        ScopedThreadCount count(threads);
        const int64_t blocks = 57;
        const int slots = block_slots();
        std::vector<std::atomic<int>> in_use(static_cast<std::size_t>(slots));
        std::atomic<int> clashes{0};
        std::vector<int64_t> result(static_cast<std::size_t>(slots), -1), finished;
        const std::thread::id caller = std::this_thread::get_id();
        bool finish_on_caller = true;
        ASSERT_TRUE(run_blocks(
            blocks,
            slots,
            [&](int64_t b, int slot) {
                if (in_use[static_cast<std::size_t>(slot)]++ != 0) ++clashes;
                uneven_work(b);
                result[static_cast<std::size_t>(slot)] = b * b;
                --in_use[static_cast<std::size_t>(slot)];
            },
            [&](int64_t b, int slot) {
                finish_on_caller = finish_on_caller && std::this_thread::get_id() == caller;
                EXPECT_EQ(result[static_cast<std::size_t>(slot)], b * b);
                finished.push_back(b);
                return true;
            }));
        EXPECT_EQ(clashes, 0);
        EXPECT_TRUE(finish_on_caller);
        ASSERT_EQ(finished.size(), static_cast<std::size_t>(blocks));
        for (int64_t b = 0; b < blocks; ++b) EXPECT_EQ(finished[static_cast<std::size_t>(b)], b);
    }
}

// A finish that answers false stops the run: no block begins after it, and
// the blocks being worked on end before run_blocks returns.
TEST(ThreadPool, AStopBeginsNoFurtherBlock) {
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        ScopedThreadCount count(threads);
        const int slots = block_slots();
        const int64_t stop_at = 4;
        std::mutex mutex;
        std::vector<int64_t> begun;
        std::atomic<int> running{0};
        std::vector<int64_t> finished;
        EXPECT_FALSE(run_blocks(
            1000,
            slots,
            [&](int64_t b, int) {
                ++running;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    begun.push_back(b);
                }
                uneven_work(b);
                --running;
            },
            [&](int64_t b, int) {
                finished.push_back(b);
                return b != stop_at;
            }));
        EXPECT_EQ(running, 0);  // nothing left working
        EXPECT_EQ(finished.back(), stop_at);
        // Only blocks already in hand when the stop came were begun.
        for (int64_t b : begun) EXPECT_LT(b, stop_at + slots);
        const std::size_t after = begun.size();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(begun.size(), after);
    }
}

// An exception of a block's work reaches the caller in that block's turn,
// after every earlier block was finished; later blocks are not finished.
TEST(ThreadPool, AnExceptionArrivesInItsBlocksTurn) {
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        ScopedThreadCount count(threads);
        std::vector<int64_t> finished;
        EXPECT_THROW(run_blocks(
                         40,
                         block_slots(),
                         [&](int64_t b, int) {
                             uneven_work(b);
                             if (b == 9 || b == 12) throw std::runtime_error("block " + std::to_string(b));
                         },
                         [&](int64_t b, int) {
                             finished.push_back(b);
                             return true;
                         }),
                     std::runtime_error);
        ASSERT_EQ(finished.size(), 9u);  // blocks 0 to 8
        EXPECT_EQ(finished.back(), 8);
    }
    // One thrown while finishing ends the run too, with no thread left.
    ScopedThreadCount count(4);
    EXPECT_THROW(run_blocks(
                     40,
                     block_slots(),
                     [](int64_t b, int) { uneven_work(b); },
                     [](int64_t b, int) -> bool {
                         if (b == 3) throw std::runtime_error("finish");
                         return true;
                     }),
                 std::runtime_error);
}

TEST(ThreadPool, NoBlocksAndFewerBlocksThanThreads) {
    ScopedThreadCount count(8);
    int calls = 0;
    EXPECT_TRUE(run_blocks(
        0,
        block_slots(),
        [&](int64_t, int) { ++calls; },
        [&](int64_t, int) {
            ++calls;
            return true;
        }));
    EXPECT_EQ(calls, 0);
    std::atomic<int> work{0};
    EXPECT_TRUE(run_blocks(
        3, block_slots(), [&](int64_t, int) { ++work; }, [](int64_t, int) { return true; }));
    EXPECT_EQ(work, 3);
}

}  // namespace VELDRA_TEST_FILE
