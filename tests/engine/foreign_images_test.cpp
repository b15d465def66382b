// Files of other raster formats given where an image is expected are told
// by their first bytes and refused, saying what they are; an ORB header,
// whose first bytes are reserved zeros, is never taken for one.
#include "image/foreign_images.h"

#include <gtest/gtest.h>

#include <string>

#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

std::string_view format_of(const std::string &bytes) {
    return foreign_raster_format(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

class ForeignImages : public TempDirTest {};

}  // namespace

TEST(ForeignImageMarks, EachFormatIsToldByItsFirstBytes) {
    const struct {
        std::string bytes;
        const char *format;
    } cases[] = {
        {std::string("II*\0\x08\0\0\0", 8), "TIFF"},
        {std::string("MM\0*\0\0\0\x08", 8), "TIFF"},
        {std::string("II+\0\x08\0\0\0", 8), "BigTIFF"},
        {"\x89PNG\r\n\x1a\n", "PNG"},
        {"GIF89a", "GIF"},
        {"\xFF\xD8\xFF\xE0", "JPEG"},
        {std::string("\0\0\0\x0CjP  \r\n\x87\n", 12), "JPEG 2000"},
        {"\x89HDF\r\n\x1a\n", "HDF5"},
        {std::string("CDF\x01", 4), "NetCDF"},
        {"HEAD74", "ERDAS 7.4"},
        // An ORB header, a file too short for any mark, and no file at all.
        {std::string(512, '\0'), ""},
        {"II", ""},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(format_of(c.bytes), c.format) << c.bytes;
}

TEST_F(ForeignImages, TheHeaderReaderRefusesThemNamingTheFile) {
    // A short file too: the mark decides before the length.
    for (const std::string &bytes : {"\x89PNG\r\n\x1a\n" + std::string(600, '\0'), std::string("GIF87a")}) {
        write_bytes(path("picture.img"), bytes);
        BinaryFile f;
        ASSERT_TRUE(OpenFile(f, path("picture.img"), kRead));
        OrbHeader h;
        EXPECT_FALSE(hdr_read(f, h));
        EXPECT_EQ(dll_error_message().rfind(path("picture.img") + " is in the ", 0), 0u) << dll_error_message();
        EXPECT_NE(dll_error_message().find("format, not an ORB image"), std::string::npos);
        EXPECT_EQ(dll_error_routine(), "img_hdr.hdr_read");
        clear_dll_error();
    }
}

}  // namespace VELDRA_TEST_FILE
