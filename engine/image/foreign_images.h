// Files of other raster formats, told by their first bytes. The native ORB
// image has no mark of its own, so a file of another format given where an
// image is expected would be taken for one (its first bytes for a header,
// the rest for pixels): the header reader refuses it instead, saying what
// the file is and what the program reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The name of the format whose mark `bytes` begin with ("TIFF", "PNG"),
// or empty when they carry none that is known.
std::string_view foreign_raster_format(const uint8_t *bytes, std::size_t size);

// The refusal of the named file of that format: "g.tif is in the TIFF
// format, not an ORB image. ..." with the formats the program reads.
std::string not_an_orb_image(const std::string &name, std::string_view format);

}  // namespace engine
