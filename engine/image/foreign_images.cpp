#include "image/foreign_images.h"

#include <cstring>

namespace engine {
namespace {

struct FormatMark {
    std::string_view mark;  // the file's first bytes
    std::string_view format;
};

using namespace std::string_view_literals;

// The reserved first bytes of an ORB header are 0, and none of these marks
// begins with 0 except the JPEG 2000 box, whose 12 bytes no ORB header has.
constexpr FormatMark kMarks[] = {
    {"II*\0"sv, "TIFF"},
    {"MM\0*"sv, "TIFF"},
    {"II+\0"sv, "BigTIFF"},
    {"MM\0+"sv, "BigTIFF"},
    {"\x89PNG\r\n\x1a\n"sv, "PNG"},
    {"GIF87a"sv, "GIF"},
    {"GIF89a"sv, "GIF"},
    {"\xFF\xD8\xFF"sv, "JPEG"},
    {"\0\0\0\x0CjP  \r\n\x87\n"sv, "JPEG 2000"},
    {"\xFF\x4F\xFF\x51"sv, "JPEG 2000"},
    {"\x89HDF\r\n\x1a\n"sv, "HDF5"},
    {"\x0E\x03\x13\x01"sv, "HDF4"},
    {"CDF\x01"sv, "NetCDF"},
    {"CDF\x02"sv, "NetCDF"},
    {"CDF\x05"sv, "NetCDF"},
    {"HEAD74"sv, "ERDAS 7.4"},
    {"HEADER"sv, "ERDAS 7.4"},
};

}  // namespace

std::string_view foreign_raster_format(const uint8_t *bytes, std::size_t size) {
    for (const FormatMark &m : kMarks)
        if (size >= m.mark.size() && std::memcmp(bytes, m.mark.data(), m.mark.size()) == 0) return m.format;
    return {};
}

std::string not_an_orb_image(const std::string &name, std::string_view format) {
    return name + " is in the " + std::string(format) +
           " format, not an ORB image. Images are read as ORB files; IDRISI and ERDAS 7.4 images, Surfer and ASCII "
           "grids and raw data through their own Open and Import commands.";
}

}  // namespace engine
