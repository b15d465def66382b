// Pixel classes of native images for drawing and queries: an image opened
// through the engine's header reader, read one row at a time into a buffer
// of its own (so that two images can be read side by side), and the class
// of a difference pair as drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/files.h"
#include "image/orb_header.h"

namespace mvd5 {

// The class that stands for "no class" (a 16-bit class above 255).
constexpr uint16_t kNoClass = 256;

struct OrbImage {
    engine::BinaryFile file;
    engine::OrbHeader header;
};

// Opens the image and reads its header. False with `error` set when it
// cannot be opened or read, or its pixels are neither 8 nor 16 bits.
bool open_orb(OrbImage &image, const std::string &name, std::string &error);

// The columns of an image: its WIDTH, 0 for a negative one.
std::size_t image_columns(const engine::OrbHeader &header);

// The classes of one row (values above 255 become kNoClass). False with
// `error` set when the row cannot be read.
bool read_classes(OrbImage &image, int row, std::vector<uint16_t> &classes, std::string &error);

// Class of the difference a - b as drawn: flagged types (10-14, 110-114)
// give 255 where either is 255; both within LOWER..UPPER of the first
// image give (a - b + 256) / 2 truncated; otherwise MISSING of the first.
uint16_t difference_class(uint16_t a, uint16_t b, const engine::OrbHeader &first);

// The engine's pending error as a message (cleared) that names the file,
// for a reader of the engine that failed on it: the message as it stands
// when it names the file already, else the name, ": " and the message; a
// general message when none is pending.
std::string take_engine_error(const std::string &name);

// A blank or empty name means "no difference image".
bool no_name(const std::string &name);

}  // namespace mvd5
