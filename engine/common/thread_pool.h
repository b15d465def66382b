// Work split across the cores.
//
// A command cuts its image into blocks (runs of pixels or rows) and hands
// them to run_blocks(). The blocks are worked on by a pool of threads, one
// per core, at most `slots` blocks ahead of the one the calling thread is
// finishing; the calling thread finishes them strictly in block order.
//
// The work of a block runs concurrently with other blocks: it touches only
// the buffers of its own slot (block % slots) and data that nobody writes
// while the blocks run; it never sets the pending error, reports progress
// or uses a stream's position (positional reads, read_at, are fine).
// Everything the user sees - writing the output, progress, the stop
// request, errors - happens while finishing, on the calling thread, in
// order. So the output, the progress reports and the error of a command are
// the same on one thread as on many.
//
// The number of threads is one per core; the environment variable
// VELDRA_THREADS (a whole number from 1 on) sets another. With one thread
// no thread is started: every block is worked and finished in turn on the
// calling thread.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Threads the next run_blocks() uses: VELDRA_THREADS when it holds a whole
// number from 1 to kMaxThreads, else the number of cores (at least 1).
int thread_count();

constexpr int kMaxThreads = 256;

// For tests: while an object lives, thread_count() answers n. Objects do
// not nest.
class ScopedThreadCount {
public:
    explicit ScopedThreadCount(int n);
    ~ScopedThreadCount();
    ScopedThreadCount(const ScopedThreadCount &) = delete;
    ScopedThreadCount &operator=(const ScopedThreadCount &) = delete;
};

// How many blocks may be in hand at once with thread_count() threads (each
// needs its own buffers): 1 on one thread, else twice the threads, so that
// every thread finds work while the calling thread writes.
int block_slots();

// work(block, slot) prepares a block; finish(block, slot) completes it on
// the calling thread and answers false to stop.
using BlockWork = std::function<void(int64_t block, int slot)>;
using BlockFinish = std::function<bool(int64_t block, int slot)>;

// Works and finishes blocks 0 .. blocks - 1 as described above; block b
// uses slot b % slots, which is free again once finish(b) has returned.
// Answers false when a finish asked to stop: blocks not yet begun are never
// begun, blocks being worked on are waited for (a stop takes effect within
// one block). An exception thrown by work(b) is thrown again on the calling
// thread when block b's turn to be finished comes (after every earlier
// block was finished); an exception from finish ends the run the same way.
// No thread of the run is left when it returns or throws.
bool run_blocks(int64_t blocks, int slots, const BlockWork &work, const BlockFinish &finish);

}  // namespace engine
