// Same-sized 8-bit images read side by side into one output image, pixel i
// of the output computed from pixel i of every input: the pass shared by
// the series statistics, the image difference and the image algebra.
//
// The pixels are cut into blocks. Each block is read from every input (by
// position, after the 512-byte header) and computed on the thread pool (see
// common/thread_pool.h); the workers write the blocks in order while the
// others compute the next ones, the calling thread reports progress after
// each one, and from the first megabyte on what was written is put on the
// disk by a thread of its own, one sync after another (so the sync before
// the output is put in place has little left). The buffers of all blocks
// in hand stay within the memory one chunk per image would take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/files.h"

namespace engine {

// Blocks of `length` pixels, `slots` of them in hand at once.
struct PixelBlocks {
    int64_t length = 0;
    int slots = 1;
};

// Cuts a chunk of `chunk` pixels per image (what the memory budget allows)
// of `images` inputs into blocks for the threads: as many slots as the pool
// wants; blocks whose inputs and output fit in a share of the second level
// cache, yet read at least 64 KiB of each input where the chunk allows it
// (many inputs would otherwise make many small reads), and of a few
// thousand pixels at least (one block of the whole chunk when it is
// shorter). The block length changes how often progress is reported, never
// a pixel of the output.
PixelBlocks plan_pixel_blocks(int64_t chunk, int images);

// Computes the n output pixels `out` from the n pixels in[k] of every input
// k. Runs on any thread; `slot` names the scratch of the caller's that this
// call may use alone.
using PixelBlockFn = std::function<void(const uint8_t *const *in, std::size_t n, uint8_t *out, int slot)>;

// Messages of a failed read: a file shorter than its pixels gives
// `short_message` with `routine`; a failing system read gives its own error
// text with "Common.file_read".
struct PixelReadErrors {
    const char *short_message;
    const char *routine;
};

// Writes the `pixels` computed pixels of the inputs to `output` at its
// current position. False, with the pending error, when a buffer cannot be
// allocated ("not enough memory to allocate input buffers" or "... output
// buffer", "pix_proc.get_buffers"), a read or a write fails; false without
// one when a stop is requested. An exception of `compute` reaches the
// caller once every block before it was written.
bool stream_pixels(const std::vector<BinaryFile *> &inputs, int64_t pixels, const PixelBlocks &blocks,
                   const PixelBlockFn &compute, BinaryFile &output, const PixelReadErrors &errors);

}  // namespace engine
