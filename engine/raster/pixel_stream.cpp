#include "raster/pixel_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "common/heap.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/thread_pool.h"
#include "image/orb_header.h"

namespace engine {
namespace {

constexpr const char *kBuffersRoutine = "pix_proc.get_buffers";
// The inputs and the output of one block stay within this share of the
// second level cache while they are computed, and progress is seen every
// few hundred kilobytes.
constexpr int64_t kCacheShare = 2;
// Second level cache assumed when the system does not tell its size, and
// the bounds of what it may tell.
constexpr int64_t kDefaultCache = int64_t{1} << 20;
constexpr int64_t kLeastCache = int64_t{1} << 18;
constexpr int64_t kMostCache = int64_t{1} << 23;
// Longest block, whatever the cache.
constexpr int64_t kMaxBlock = int64_t{1} << 18;
// Shortest block handed to a thread: shorter ones cost more to hand over
// than to compute.
constexpr int64_t kMinBlock = int64_t{1} << 12;
// Shortest block the cache share may ask for, when the memory allows it.
// Every block is one read of every input: with many inputs the cache share
// asks for a few kilobytes per read, and the system calls (tens of
// thousands of reads for a season of large images) cost more than the
// cache saves; the reads then come from the third level cache instead.
constexpr int64_t kLeastRead = int64_t{1} << 16;
// Output bytes after which the disk is first asked to take them, so that
// the sync before the output is put in place finds little left to do; from
// then on one sync follows another while the output grows. (On a virtual
// disk the sync's cost is mostly the host putting the data on its disk, at
// its own pace: the sooner the first begins, the sooner the last ends.)
constexpr int64_t kWritebackStep = int64_t{1} << 20;

int64_t second_level_cache() {
    static const int64_t size = [] {
        const long reported = sysconf(_SC_LEVEL2_CACHE_SIZE);
        return reported > 0 ? std::clamp<int64_t>(reported, kLeastCache, kMostCache) : kDefaultCache;
    }();
    return size;
}

}  // namespace

PixelBlocks plan_pixel_blocks(int64_t chunk, int images) {
    PixelBlocks plan;
    const int64_t slots = std::clamp<int64_t>(chunk / kMinBlock, 1, block_slots());
    plan.slots = static_cast<int>(slots);
    const int64_t cached = second_level_cache() / kCacheShare / (std::max(images, 1) + 1);
    const int64_t longest = std::clamp(cached, kLeastRead, kMaxBlock);
    plan.length = std::clamp<int64_t>(chunk / slots, 1, longest);
    return plan;
}

namespace {

// Puts what was written of the output on the disk, on a thread of its own,
// while the blocks after it are computed, so that the sync before the
// output is put in place finds little left to wait for (most of its time
// is the disk taking the data, which no hint to begin writing saves). The
// error of such a sync is kept and reported: the system tells it once.
class EarlySync {
public:
    explicit EarlySync(int fd) : fd_(fd) {}
    ~EarlySync() { finish(); }
    EarlySync(const EarlySync &) = delete;
    EarlySync &operator=(const EarlySync &) = delete;

    // Starts the thread; the calling thread does it while the workers
    // compute, so that no worker pays for it and the thread is there when
    // the first sync is wanted. Without a thread to spare the sync at the
    // end does it all.
    void start() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (finished_ || thread_.joinable()) return;
        try {
            thread_ = std::thread([this] { serve(); });
        } catch (const std::system_error &) {
            finished_ = true;
        }
    }

    // More of the output was written: a sync follows the one under way
    // (or begins once the thread is there).
    void request() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (finished_ || error_ != 0) return;
        wanted_ = true;
        wake_.notify_one();
    }

    // No sync begins any more; waits for the one under way. 0, or the
    // system's error number of a failed sync.
    int finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
        return error_;
    }

private:
    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return wanted_ || finished_; });
            if (finished_) return;
            wanted_ = false;
            lock.unlock();
            const int error = ::fdatasync(fd_) == 0 ? 0 : (errno ? errno : EIO);
            lock.lock();
            if (error != 0) {
                error_ = error;
                return;
            }
        }
    }

    const int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;  // a sync is wanted, or the run ends
    bool wanted_ = false;
    bool finished_ = false;
    int error_ = 0;
    std::thread thread_;
};

// Writes the computed blocks of a run to the output in block order, on
// whichever worker completes the block that is next: that worker writes it
// and every later block already computed, while the other workers compute
// on. One writer at a time holds the output; the calling thread only waits
// for a block to be written before it reports the block's outcome. Errors
// are kept per block and reported by the calling thread (workers never set
// the pending error); after one, nothing more is written.
class OrderedWriter {
public:
    OrderedWriter(BinaryFile &output, EarlySync &sync, std::size_t slots, const uint8_t *out, std::size_t n,
                  int64_t length, int64_t pixels)
        : output_(output),
          sync_(sync),
          out_(out),
          n_(n),
          length_(length),
          pixels_(pixels),
          ready_(slots, 0),
          error_(slots, 0) {}

    // Block b (in `slot`) is computed, or failed before: `usable` false.
    void deliver(int64_t b, std::size_t slot, bool usable) {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_[slot] = usable ? kComputed : kFailed;
        if (writing_ || b != next_) return;  // the writer in charge takes it in turn
        writing_ = true;
        const std::size_t slots = ready_.size();
        for (;;) {
            const auto s = static_cast<std::size_t>(next_ % static_cast<int64_t>(slots));
            if (ready_[s] == kEmpty) break;
            const bool write = ready_[s] == kComputed && !halted_;
            const int64_t block = next_;
            lock.unlock();
            int error = 0;
            if (write) error = write_block(block, s);
            lock.lock();
            ready_[s] = kEmpty;
            error_[s] = error;
            if (error != 0 || !write) halted_ = true;
            ++next_;
            written_.notify_all();
        }
        writing_ = false;
    }

    // Waits until block b went past the writer; 0 when it was written (or
    // not, after an earlier failure), else the system's error number.
    int wait_for(int64_t b, std::size_t slot) {
        std::unique_lock<std::mutex> lock(mutex_);
        written_.wait(lock, [&] { return next_ > b; });
        return std::exchange(error_[slot], 0);
    }

    // Nothing more is written (a stop or an error the calling thread saw).
    void halt() {
        std::lock_guard<std::mutex> lock(mutex_);
        halted_ = true;
    }

private:
    enum : char { kEmpty, kComputed, kFailed };

    int write_block(int64_t b, std::size_t slot) {
        const int64_t fill = std::min(length_, pixels_ - b * length_);
        if (!write_stream(output_.handle(), out_ + slot * n_, static_cast<std::size_t>(fill)))
            return errno ? errno : EIO;
        unsent_ += fill;
        if (unsent_ < kWritebackStep) return 0;
        unsent_ = 0;
        // The sync starts the writing itself, on its own thread: begun here
        // it would hold up every block behind this one.
        sync_.request();
        return 0;
    }

    BinaryFile &output_;
    EarlySync &sync_;
    const uint8_t *out_;
    const std::size_t n_;
    const int64_t length_, pixels_;
    std::mutex mutex_;
    std::condition_variable written_;  // a block went past the writer
    int64_t next_ = 0;                 // the next block to write
    bool writing_ = false;             // a worker is writing
    bool halted_ = false;
    std::vector<char> ready_;  // per slot: what its block holds
    std::vector<int> error_;   // per slot: its block's write error
    int64_t unsent_ = 0;       // output bytes written since the disk was last asked to take them (writer only)
};

}  // namespace

bool stream_pixels(const std::vector<BinaryFile *> &inputs, int64_t pixels, const PixelBlocks &blocks,
                   const PixelBlockFn &compute, BinaryFile &output, const PixelReadErrors &errors) {
    if (pixels <= 0) return true;
    const auto count = inputs.size();
    const int64_t length = std::max<int64_t>(1, std::min(blocks.length, pixels));
    const auto n = static_cast<std::size_t>(length);
    const auto slots = static_cast<std::size_t>(std::max(blocks.slots, 1));
    // The buffers of every slot are taken once from the system (zeroed, in
    // huge pages where it offers them) and never filled here: each page is
    // first touched by the worker that reads a block into it or computes
    // one, and every byte a block uses is read or computed before it is
    // used.
    PageBuffer inputs_memory(slots * count * n);
    if (!inputs_memory.data()) {
        set_dll_error("not enough memory to allocate input buffers", kBuffersRoutine);
        return false;
    }
    PageBuffer output_memory(slots * n);
    if (!output_memory.data()) {
        set_dll_error("not enough memory to allocate output buffer", kBuffersRoutine);
        return false;
    }
    uint8_t *const in = inputs_memory.data();
    uint8_t *const out = output_memory.data();
    std::vector<const uint8_t *> table(slots * count);
    for (std::size_t s = 0; s < slots; ++s)
        for (std::size_t k = 0; k < count; ++k) table[s * count + k] = in + (s * count + k) * n;
    std::vector<int> read_result(slots, 0);
    EarlySync sync(::fileno(output.handle()));
    OrderedWriter writer(output, sync, slots, out, n, length, pixels);

    auto block_pixels = [&](int64_t b) { return std::min(length, pixels - b * length); };
    const BlockWork work = [&](int64_t b, int slot) {
        const auto s = static_cast<std::size_t>(slot);
        const auto fill = static_cast<std::size_t>(block_pixels(b));
        for (std::size_t k = 0; k < count; ++k) {
            const int r = read_at(*inputs[k], in + (s * count + k) * n, fill, kOrbHeaderSize + b * length);
            if (r != 0) {
                read_result[s] = r;
                writer.deliver(b, s, false);
                return;
            }
        }
        compute(table.data() + s * count, fill, out + s * n, slot);
        writer.deliver(b, s, true);
    };
    bool failed = false;
    const BlockFinish finish = [&](int64_t b, int slot) {
        if (b == 0 && pixels >= kWritebackStep) sync.start();
        const auto s = static_cast<std::size_t>(slot);
        const int written = writer.wait_for(b, s);
        if (const int r = std::exchange(read_result[s], 0)) {
            if (r == kReadPastEnd)
                set_dll_error(errors.short_message, errors.routine);
            else
                set_io_error("Common.file_read", r);
            failed = true;
        } else if (written != 0) {
            set_io_error("Common.file_write_exactly", written, "write", output.name());
            failed = true;
        }
        const int64_t done = b * length + block_pixels(b);
        if (failed || run_away_progress(static_cast<int32_t>(done), static_cast<int32_t>(pixels))) {
            writer.halt();
            return false;
        }
        return true;
    };
    const int64_t count_of_blocks = (pixels + length - 1) / length;
    const bool streamed = run_blocks(count_of_blocks, static_cast<int>(slots), work, finish) && !failed;
    const int synced = sync.finish();
    if (streamed && synced != 0) {
        set_io_error("Common.file_write_exactly", synced, "write", output.name());
        return false;
    }
    return streamed;
}

}  // namespace engine
