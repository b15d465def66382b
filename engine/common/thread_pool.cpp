#include "thread_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Set by ScopedThreadCount; 0 when no test holds one.
std::atomic<int> forced_threads{0};

// The cores this process may run on (a cpuset or taskset counts).
int core_count() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// VELDRA_THREADS as a whole number from 1 to kMaxThreads, else 0.
int threads_from_environment() {
    const char *text = std::getenv("VELDRA_THREADS");
    if (!text || !*text) return 0;
    char *end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (*end != '\0' || n < 1 || n > kMaxThreads) return 0;
    return static_cast<int>(n);
}

// The state one run_blocks() shares with its threads.
class BlockRun {
public:
    BlockRun(int64_t blocks, int slots, const BlockWork &work)
        : blocks_(blocks),
          slots_(slots),
          work_(work),
          done_(static_cast<std::size_t>(slots), 0),
          errors_(static_cast<std::size_t>(slots)) {}

    ~BlockRun() { stop(); }

    void start(int threads) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            limit_ = std::min<int64_t>(blocks_, slots_);
        }
        threads_.reserve(static_cast<std::size_t>(threads));
        for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { serve(); });
    }

    // Waits until block b's work is done; its exception, if any.
    std::exception_ptr wait_for(int64_t b) {
        const auto slot = static_cast<std::size_t>(b % slots_);
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] { return done_[slot] != 0; });
        done_[slot] = 0;
        return std::exchange(errors_[slot], nullptr);
    }

    // Block b is finished: its slot may take block b + slots.
    void release(int64_t b) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            limit_ = std::min(blocks_, b + 1 + slots_);
        }
        wake_.notify_one();
    }

    // No block begins any more; waits for the threads to end.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : threads_)
            if (t.joinable()) t.join();
        threads_.clear();
    }

private:
    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || next_ < limit_; });
            if (stopping_) return;
            const int64_t b = next_++;
            const auto slot = static_cast<std::size_t>(b % slots_);
            lock.unlock();
            std::exception_ptr error;
            try {
                work_(b, static_cast<int>(slot));
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            errors_[slot] = error;
            done_[slot] = 1;
            finished_.notify_all();
        }
    }

    const int64_t blocks_;
    const int64_t slots_;
    const BlockWork &work_;
    std::mutex mutex_;
    std::condition_variable wake_;      // a block may begin, or the run stops
    std::condition_variable finished_;  // a block's work is done
    int64_t next_ = 0;                  // the next block to begin
    int64_t limit_ = 0;                 // blocks below it may begin
    bool stopping_ = false;
    std::vector<char> done_;                  // per slot: its block's work is done
    std::vector<std::exception_ptr> errors_;  // per slot: what its work threw
    std::vector<std::thread> threads_;
};

}  // namespace

int thread_count() {
    if (const int forced = forced_threads.load()) return forced;
    if (const int n = threads_from_environment()) return n;
    return std::min(core_count(), kMaxThreads);
}

ScopedThreadCount::ScopedThreadCount(int n) { forced_threads = std::clamp(n, 1, kMaxThreads); }

ScopedThreadCount::~ScopedThreadCount() { forced_threads = 0; }

int block_slots() {
    const int threads = thread_count();
    return threads == 1 ? 1 : 2 * threads;
}

bool run_blocks(int64_t blocks, int slots, const BlockWork &work, const BlockFinish &finish) {
    slots = std::max(slots, 1);
    const int threads = static_cast<int>(std::min<int64_t>({thread_count(), blocks, slots}));
    if (threads <= 1) {
        for (int64_t b = 0; b < blocks; ++b) {
            const int slot = static_cast<int>(b % slots);
            work(b, slot);
            if (!finish(b, slot)) return false;
        }
        return true;
    }
    BlockRun run(blocks, slots, work);
    run.start(threads);
    for (int64_t b = 0; b < blocks; ++b) {
        if (std::exception_ptr error = run.wait_for(b)) {
            run.stop();
            std::rethrow_exception(error);
        }
        if (!finish(b, static_cast<int>(b % slots))) return false;  // ~BlockRun waits for the threads
        run.release(b);
    }
    return true;
}

}  // namespace engine
