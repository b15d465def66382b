/*
 * Tests of the native image header and the routines built on it. hdr_encode lays a header out as
 * 512 bytes, and hdr_read or hdr_decode turns them back into fields, correcting out-of-range
 * values and applying each image type's defaults along the way. Errors are checked through the dll
 * error state, which gives a message, a routine name and a status. Row tests share one row buffer:
 * GetImageMemory sizes it from a header, image_row16, read_image_row and write_image_row use it,
 * and FreeImageMemory releases it. OrbHeaderFile adds read_back to the per-test temporary folder
 * of TempDirTest.
 */
#include "image/orb_header.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/engine_error.h"
#include "common/real6.h"
#include "image/image_types.h"
#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

class OrbHeaderFile : public TempDirTest {
protected:
    // Writes the bytes as a file and reads them back through hdr_read.
    OrbHeader read_back(const OrbHeaderBytes &bytes, const std::string &extra = "") {
        // Every call writes the same "h.img", so each loop pass overwrites the last one; `extra`
        // lands after the 512 header bytes. EXPECT rather than ASSERT lets a failed open still
        // return a header for the caller's checks.
        std::string p = path("h.img");
        write_bytes(p, std::string(bytes.begin(), bytes.end()) + extra);
        BinaryFile f;
        EXPECT_TRUE(OpenFile(f, p, kRead));
        OrbHeader h;
        EXPECT_TRUE(hdr_read(f, h)) << dll_error_message();
        return h;
    }
    // The bytes the writer lays down for the header (hdr_write refuses a
    // header of no pixel before it encodes it; the layout is the encoder's).
    static OrbHeaderBytes written(const OrbHeader &h) { return hdr_encode(h); }
};

// Copies the six bytes of a stored real starting at `offset`, which must leave six bytes within
// the 512.
Real6 real_at(const OrbHeaderBytes &b, int offset) {
    Real6 r;
    std::copy(b.begin() + offset, b.begin() + offset + 6, r.begin());
    return r;
}

}  // namespace

TEST_F(OrbHeaderFile, InitialisedHeaderHasExactBytes) {
    OrbHeader h;
    h.IMAGE_TYPE = 99;  // overwritten by hdr_init
    hdr_init(h);
    OrbHeaderBytes b = written(h);
    // Every byte of the 512 is checked, so only the depth, the 80-space title, UPPER and the first
    // byte of M may differ from zero; the rest of M, all of B and every reserved byte must be 0.
    for (int i = 0; i < 512; ++i) {
        uint8_t expected = 0;
        if (i == orb_offset::BITS_PER_PIXEL) expected = 8;
        if (i >= orb_offset::TITLE && i < orb_offset::TITLE + 80) expected = ' ';
        if (i == orb_offset::UPPER) expected = 255;
        if (i == orb_offset::M) expected = 0x81;  // 1.0
        EXPECT_EQ(b[i], expected) << "byte " << i;
    }
}

TEST_F(OrbHeaderFile, NewImageHeaderBytesAndReadBack) {
    // A type-12 image built in memory as a new image is: type defaults on an
    // initialised header, then its geometry.
    OrbHeader h;
    hdr_init(h);
    h.IMAGE_TYPE = 12;
    hdr_type_defaults(h);
    h.PROJECTION = 3;
    h.HEIGHT = 300;
    h.WIDTH = -2;  // stored as it stands, corrected on reading
    h.LAT_CENTER = -12.5;
    h.DX = 1.0 / 256;
    hdr_set_title(h, "NDVI");
    OrbHeaderBytes b = written(h);
    // These bytes and those that follow match type 12's row in the table below: depth 8, lower 0,
    // upper 253, missing 254, M 0.008, B -1.006 and 2 decimals.
    EXPECT_EQ(b[22], 12);
    EXPECT_EQ(b[23], 3);
    EXPECT_EQ(b[24], 8);
    EXPECT_EQ(b[30], 0x2C);  // 300 little-endian
    EXPECT_EQ(b[31], 0x01);
    EXPECT_EQ(b[32], 0xFE);
    EXPECT_EQ(b[33], 0xFF);
    EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 118), "NDVI" + std::string(76, ' '));
    EXPECT_EQ(b[168], 0);
    EXPECT_EQ(b[169], 253);
    EXPECT_EQ(b[170], 254);
    EXPECT_EQ(real_at(b, 171), to_real6(0.008));
    EXPECT_EQ(real_at(b, 177), to_real6(-1.006));
    EXPECT_EQ(b[183], 2);
    // Exponent bytes 0x84 and 0x79 differ by 11, as 12.5 = 1.5625·2^3 and 1/256 = 2^-8 do. The top
    // bit of the last byte is the sign, and together with the fraction bits 1001 of 1.5625 it
    // gives 0xC8.
    EXPECT_EQ(real_at(b, 120), (Real6{0x84, 0, 0, 0, 0, 0xC8}));  // -12.5
    EXPECT_EQ(real_at(b, 144), (Real6{0x79, 0, 0, 0, 0, 0}));     // 1/256

    OrbHeader r = read_back(b);
    EXPECT_EQ(r.IMAGE_TYPE, 12);
    EXPECT_EQ(r.HEIGHT, 300);
    // -2 was written as it stands; reading turns a negative width into 0.
    EXPECT_EQ(r.WIDTH, 0);
    EXPECT_EQ(r.LAT_CENTER, -12.5);
    EXPECT_EQ(r.DX, 1.0 / 256);
    // A stored real holds fewer fraction bits than a double, so M reads back as
    // round_real6(0.008), not 0.008.
    EXPECT_EQ(r.M, round_real6(0.008));
    EXPECT_EQ(r.B, round_real6(-1.006));
    EXPECT_EQ(hdr_title(r), "NDVI" + std::string(76, ' '));
}

TEST_F(OrbHeaderFile, KnownRealBytes) {
    OrbHeader h;
    h.IMAGE_TYPE = 200;
    h.M = 0.01;
    h.B = -9999;
    OrbHeaderBytes b = written(h);
    EXPECT_EQ(real_at(b, orb_offset::M), (Real6{0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23}));
    EXPECT_EQ(real_at(b, orb_offset::B), (Real6{0x8E, 0x00, 0x00, 0x00, 0x3C, 0x9C}));
}

TEST_F(OrbHeaderFile, RealFieldsRoundTripToSixBytePrecision) {
    // -9999 would be corrected to 0 in LAT_CENTER and LONG_CENTER, so those two are set but left
    // out of the comparison below.
    const double values[] = {0.008, -1.006, 1.0 / 256, -9999.0, 0.0, 45.123456789};
    for (double v : values) {
        OrbHeader h;
        h.IMAGE_TYPE = 216;  // keeps M and B
        h.LAT_CENTER = v;
        h.LONG_CENTER = v;
        h.X_CENTER = v;
        h.Y_CENTER = v;
        h.PARALLEL1 = v;
        h.PARALLEL2 = v;
        h.M = v;
        h.B = v;
        // A negative DX or DY reads back as 0 (see the clamp cases), so the spacings get the
        // magnitude.
        h.DX = std::fabs(v);
        h.DY = std::fabs(v);
        OrbHeader r = read_back(written(h));
        double expected = round_real6(v);
        // Rounding to six bytes moves each value by less than 2^-39 of itself.
        EXPECT_NEAR(expected, v, std::fabs(v) * std::ldexp(1.0, -39)) << v;
        for (double got : {r.X_CENTER, r.Y_CENTER, r.PARALLEL1, r.PARALLEL2, r.M, r.B}) EXPECT_EQ(got, expected) << v;
        EXPECT_EQ(r.DX, round_real6(std::fabs(v))) << v;
        // the written bytes of a read header are those read
        EXPECT_EQ(hdr_encode(r)[orb_offset::M], written(h)[orb_offset::M]);
    }
}

TEST(OrbHeader, StoredRealsRoundHalvesAwayFromZero) {
    // 1 + 2^-40 lies halfway between two 6-byte reals (39 fraction bits).
    const double half = 1 + std::ldexp(1.0, -40);
    OrbHeader h;
    h.M = half;
    h.B = -half;
    OrbHeader r = hdr_decode(hdr_encode(h));
    // The exact halfway value rounds away from zero on both signs, to 1 + 2^-39 and its negative.
    EXPECT_EQ(r.M, 1 + std::ldexp(1.0, -39));
    EXPECT_EQ(r.B, -(1 + std::ldexp(1.0, -39)));
    h.M = 1 + std::ldexp(1.0, -41);  // below the half: down
    EXPECT_EQ(hdr_decode(hdr_encode(h)).M, 1.0);
}

// `set` changes a default header; `check` judges the header that hdr_read gives back.
struct ClampCase {
    const char *what;
    void (*set)(OrbHeader &);
    bool (*check)(const OrbHeader &);
};

// The cases trace the ranges: height and width below 0 become 0; latitude ±90 is kept but 95
// becomes 0; longitude -360 is kept but 360.5 becomes 0; a negative DX or DY becomes 0, while 2 is
// kept.
TEST_F(OrbHeaderFile, ReadCorrectsOutOfRangeFields) {
    const ClampCase cases[] = {
        {"height -5", [](OrbHeader &h) { h.HEIGHT = -5; }, [](const OrbHeader &h) { return h.HEIGHT == 0; }},
        {"width -1", [](OrbHeader &h) { h.WIDTH = -1; }, [](const OrbHeader &h) { return h.WIDTH == 0; }},
        {"lat 95", [](OrbHeader &h) { h.LAT_CENTER = 95; }, [](const OrbHeader &h) { return h.LAT_CENTER == 0; }},
        {"lat -90", [](OrbHeader &h) { h.LAT_CENTER = -90; }, [](const OrbHeader &h) { return h.LAT_CENTER == -90; }},
        {"lat 90", [](OrbHeader &h) { h.LAT_CENTER = 90; }, [](const OrbHeader &h) { return h.LAT_CENTER == 90; }},
        {"long -360",
         [](OrbHeader &h) { h.LONG_CENTER = -360; },
         [](const OrbHeader &h) { return h.LONG_CENTER == -360; }},
        {"long 360.5",
         [](OrbHeader &h) { h.LONG_CENTER = 360.5; },
         [](const OrbHeader &h) { return h.LONG_CENTER == 0; }},
        {"dx -0.5", [](OrbHeader &h) { h.DX = -0.5; }, [](const OrbHeader &h) { return h.DX == 0; }},
        {"dy -2", [](OrbHeader &h) { h.DY = -2; }, [](const OrbHeader &h) { return h.DY == 0; }},
        {"dy 2", [](OrbHeader &h) { h.DY = 2; }, [](const OrbHeader &h) { return h.DY == 2; }},
    };
    for (const ClampCase &c : cases) {
        OrbHeader h;
        c.set(h);
        EXPECT_TRUE(c.check(read_back(written(h)))) << c.what;
    }
}

// What hdr_read must give for `type`, whatever calibration was stored with it.
struct TypeCase {
    int type;
    int bits, lower, upper, missing;
    double m, b;
    int decimals;
};

TEST_F(OrbHeaderFile, ImageTypeDefaultsOverwriteTheStoredCalibration) {
    const TypeCase cases[] = {
        {0, 8, 0, 255, 0, 1, 0, 0},
        {1, 8, 2, 255, 0, 0.00390625, -0.3203125, 2},
        {5, 8, 0, 255, 0, 1, 0, 0},
        {6, 8, 2, 255, 0, 0.01, -1, 2},
        {10, 8, 0, 253, 254, 1, 0, 0},
        {11, 8, 0, 253, 254, 4, 0, 1},
        {12, 8, 0, 253, 254, 0.008, -1.006, 2},
        {13, 8, 2, 253, 254, 1.0 / 256, -0.3203125, 2},
        {14, 8, 0, 250, 254, 0.003, 0, 2},
        {57, 8, 0, 255, 0, 1, 0, 0},
        {100, 8, 0, 255, 0, 1, 0, 0},
        {101, 8, 2, 255, 0, 1.0 / 128, -1, 3},
        {106, 8, 2, 255, 0, 0.02, -2.56, 3},
        {110, 8, 0, 253, 254, 2, -256, 1},
        {111, 8, 0, 253, 254, 8, -1024, 2},
        {112, 8, 0, 253, 254, 0.008, -1.024, 3},
        {113, 8, 2, 253, 254, 1.0 / 128, -1, 3},
        {114, 8, 0, 250, 254, 0.006, -0.768, 3},
        // user-defined types keep what is stored (below) but get their depth
        {200, 8, 7, 99, 3, 2.5, -7, 4},
        {201, 1, 7, 99, 3, 2.5, -7, 4},
        {202, 2, 7, 99, 3, 2.5, -7, 4},
        {204, 4, 7, 99, 3, 2.5, -7, 4},
        {208, 8, 7, 99, 3, 2.5, -7, 4},
        {216, 16, 7, 99, 3, 2.5, -7, 4},
    };
    // Every case stores the same values (depth 8, 7, 99, 3, 2.5, -7, 4). A row equal to them is a
    // type that keeps what is stored; types 201 to 216 change only the depth, for example 201 to 1
    // bit and 216 to 16.
    for (const TypeCase &c : cases) {
        OrbHeader h;
        h.IMAGE_TYPE = static_cast<uint8_t>(c.type);
        h.BITS_PER_PIXEL = 8;
        h.LOWER = 7;
        h.UPPER = 99;
        h.MISSING = 3;
        h.M = 2.5;
        h.B = -7;
        h.DECIMALS = 4;
        OrbHeader r = read_back(written(h));
        EXPECT_EQ(r.BITS_PER_PIXEL, c.bits) << c.type;
        EXPECT_EQ(r.LOWER, c.lower) << c.type;
        EXPECT_EQ(r.UPPER, c.upper) << c.type;
        EXPECT_EQ(r.MISSING, c.missing) << c.type;
        EXPECT_EQ(r.M, round_real6(c.m)) << c.type;
        // B is compared within 1e-11 because some types derive it (see type 114) rather than take
        // the decimal; the next check still requires it to be a six-byte value.
        EXPECT_NEAR(r.B, c.b, 1e-11) << c.type;
        EXPECT_EQ(r.B, round_real6(r.B)) << c.type;
        EXPECT_EQ(r.DECIMALS, c.decimals) << c.type;
    }
}

// Type 114's B is the rounded slope times -128, rounded again: round_real6(0.006)·-128 lies within
// 1e-11 of the table's -0.768.
TEST_F(OrbHeaderFile, Type114InterceptComesFromTheStoredSlope) {
    OrbHeader h;
    h.IMAGE_TYPE = 114;
    OrbHeader r = read_back(written(h));
    EXPECT_EQ(r.B, round_real6(round_real6(0.006) * -128));
}

// Bytes that no field covers (0, 27, 119, 511) survive a read and re-encode; hdr_init clears them.
TEST_F(OrbHeaderFile, ReservedBytesSurviveACopy) {
    OrbHeaderBytes b = hdr_encode(OrbHeader());
    b[0] = 0x11;
    b[27] = 0x22;
    b[119] = 0x33;
    b[511] = 0x44;
    OrbHeader r = read_back(b);
    OrbHeaderBytes again = hdr_encode(r);
    EXPECT_EQ(again[0], 0x11);
    EXPECT_EQ(again[27], 0x22);
    EXPECT_EQ(again[119], 0x33);
    EXPECT_EQ(again[511], 0x44);
    hdr_init(r);
    EXPECT_EQ(hdr_encode(r)[0], 0);
}

TEST_F(OrbHeaderFile, ShortFileIsAReadError) {
    std::string p = path("short.img");
    // 300 bytes is less than the 512 a header needs.
    write_bytes(p, std::string(300, '\0'));
    BinaryFile f;
    ASSERT_TRUE(OpenFile(f, p, kRead));
    OrbHeader h;
    EXPECT_FALSE(hdr_read(f, h));
    EXPECT_EQ(dll_status(), 0);
    EXPECT_EQ(dll_error_routine(), "img_hdr.hdr_read");
    EXPECT_NE(dll_error_message().find("Read beyond end of file"), std::string::npos);
}

TEST_F(OrbHeaderFile, WriteFailureIsReported) {
    BinaryFile f;
    // /dev/full opens but fails every write with ENOSPC.
    ASSERT_TRUE(OpenFile(f, "/dev/full", kUpdate));
    // Unbuffered, so the failure surfaces inside hdr_write rather than at a later flush.
    std::setvbuf(f.handle(), nullptr, _IONBF, 0);
    OrbHeader h;
    // One pixel each way gets past hdr_write's no-pixel refusal, so the write itself is what
    // fails.
    h.WIDTH = h.HEIGHT = 1;
    EXPECT_FALSE(hdr_write(f, h));
    EXPECT_EQ(dll_error_message(), "Unable to write image header: No space left on device.");
    EXPECT_EQ(dll_error_routine(), "img_hdr.hdr_write");
}

// A header that gives the image no column or no row is refused before a
// byte is written, whoever builds it: no command puts an image without
// pixels over a file.
TEST_F(OrbHeaderFile, HeadersOfNoPixelAreNotWritten) {
    const struct {
        int16_t width, height;
        const char *message;
    } cases[] = {
        {0, 30, "would be 0 pixels wide and 30 high"},
        {40, 0, "would be 40 pixels wide and 0 high"},
        {0, 0, "would be 0 pixels wide and 0 high"},
        {-2, 5, "would be -2 pixels wide and 5 high"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // Each case starts with no pending error, so the message checked is this case's own.
        clear_dll_error();
        const std::string p = path("none.img");
        BinaryFile f;
        // kCreate leaves an empty file each pass, so the empty read at the end shows nothing was
        // written.
        ASSERT_TRUE(OpenFile(f, p, kCreate));
        OrbHeader h;
        h.WIDTH = c.width;
        h.HEIGHT = c.height;
        EXPECT_FALSE(hdr_write(f, h));
        EXPECT_TRUE(CloseFile(f));
        EXPECT_EQ(dll_error_message(),
                  "Image " + p + " " + c.message + ": an image is at least 1 pixel wide and 1 high");
        EXPECT_EQ(dll_error_routine(), "img_hdr.hdr_write");
        EXPECT_EQ(read_bytes(p), "");
    }
}

TEST(OrbHeader, OverflowingRealIsARangeError) {
    OrbHeader h;
    // 2^127 is beyond what a six-byte real holds, so encoding throws rather than writing bytes.
    h.PARALLEL1 = std::ldexp(1.0, 127);
    EXPECT_THROW(hdr_encode(h), RangeError);
}

TEST(OrbHeader, PixelValue) {
    OrbHeader h;
    h.LOWER = 2;
    h.UPPER = 255;
    h.M = round_real6(0.01);
    h.B = -1;
    // Class 1 is below LOWER 2, so it gives -9999.
    EXPECT_EQ(pixel_value(1, 0, false, h), -9999);
    // M is the 6-byte real nearest 0.01, so results lie within a few units
    // of the last place of the decimal value; each is itself a 6-byte real.
    auto near = [](double got, double want) {
        return std::fabs(got - want) < 1e-11 * std::max(1.0, std::fabs(want)) && got == round_real6(got);
    };
    // 2·0.01 - 1 = -0.98, and 255·0.01 - 1 = 1.55.
    EXPECT_TRUE(near(pixel_value(2, 0, false, h), -0.98));
    EXPECT_TRUE(near(pixel_value(255, 0, false, h), 1.55));
    EXPECT_EQ(pixel_value(256, 0, false, h), -9999);  // a 16-bit class above 255
    // With the flag set, the result is the first value less the second; a second class below LOWER
    // enters as -9999, so 255 and 1 give 1.55 + 9999.
    EXPECT_TRUE(near(pixel_value(255, 2, true, h), 1.55 + 0.98));
    EXPECT_TRUE(near(pixel_value(255, 1, true, h), 1.55 + 9999));
    EXPECT_TRUE(near(pixel_value(1, 255, true, h), -9999 - 1.55));
}

TEST(OrbHeader, RowBufferLimits) {
    OrbHeader h;
    h.BITS_PER_PIXEL = 16;
    h.WIDTH = 32001;
    clear_dll_error();
    // 32001 pixels of 16 bits is refused, and 32000 is the widest accepted.
    EXPECT_FALSE(GetImageMemory(h));
    EXPECT_EQ(dll_error_message(), "Image too big to display");
    EXPECT_EQ(dll_error_routine(), "img_hdr.GetImageMemory");
    clear_dll_error();
    h.WIDTH = 32000;
    EXPECT_TRUE(GetImageMemory(h));
    FreeImageMemory(h);
    h.BITS_PER_PIXEL = 4;
    // At 4 bits the buffer is refused with status 1.
    EXPECT_FALSE(GetImageMemory(h));
    EXPECT_EQ(dll_status(), 1);
}

TEST(OrbHeader, RowLayoutByDepth) {
    OrbHeader h;
    h.WIDTH = 10;
    h.HEIGHT = 3;
    // The default depth of 8 bits gives a byte per pixel: 10 per row and 30 for 3 rows; 16 bits
    // doubles the row, and 1 bit gives 0.
    EXPECT_EQ(image_row_bytes(h), 10);
    EXPECT_EQ(image_data_bytes(h), 30);
    h.BITS_PER_PIXEL = 16;
    EXPECT_EQ(image_row_bytes(h), 20);
    h.BITS_PER_PIXEL = 1;
    EXPECT_EQ(image_row_bytes(h), 0);
}

TEST_F(OrbHeaderFile, SixteenBitRowsAreLittleEndian) {
    OrbHeader h;
    h.IMAGE_TYPE = 216;
    h.BITS_PER_PIXEL = 16;
    h.WIDTH = 2;
    h.HEIGHT = 1;
    ASSERT_TRUE(GetImageMemory(h));
    // Written little-endian, 0x0102 becomes the bytes 02 01 and 0xFFFE becomes FE FF.
    image_row16()[0] = 0x0102;
    image_row16()[1] = 0xFFFE;
    std::string p = path("w16.img");
    {
        BinaryFile f;
        ASSERT_TRUE(OpenFile(f, p, kCreate));
        ASSERT_TRUE(hdr_write(f, h));
        ASSERT_TRUE(write_image_row(f, h));
    }
    EXPECT_EQ(read_bytes(p).substr(512), std::string("\x02\x01\xFE\xFF", 4));
    BinaryFile f;
    ASSERT_TRUE(OpenFile(f, p, kRead));
    OrbHeader r;
    ASSERT_TRUE(hdr_read(f, r));
    // Zeroed first, so the value checked after read_image_row comes from the file.
    image_row16()[0] = 0;
    ASSERT_TRUE(read_image_row(f, r));
    EXPECT_EQ(image_row16()[0], 0x0102);
    EXPECT_EQ(image_row16()[1], 0xFFFE);
    EXPECT_FALSE(read_image_row(f, r));  // no second row
    FreeImageMemory(r);
}

TEST_F(OrbHeaderFile, SeekPixelAndRawExport) {
    std::vector<uint8_t> pixels(70000);
    // Each byte wraps modulo 256; 7 rows of 10000 pixels make 70000 bytes.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    std::string img = write_image("big.img", 0, 7, 10000, pixels);
    BinaryFile src, dst;
    ASSERT_TRUE(OpenFile(src, img, kRead));
    ASSERT_TRUE(seek_pixel(src, 10000, 2, 5));
    // Row 2, column 5 at width 10000 is 2·10000 + 5 = 20005 bytes past the 512-byte header.
    EXPECT_EQ(src.position(), 512 + 20005);
    // Back to the start, so hdr_read reads the header and export_raw_data continues from the
    // pixels after it.
    src.seek(0);
    OrbHeader h;
    ASSERT_TRUE(hdr_read(src, h));
    ASSERT_TRUE(OpenFile(dst, path("raw.bin"), kCreate));
    EXPECT_TRUE(export_raw_data(src, dst));
    ASSERT_TRUE(CloseFile(dst));
    EXPECT_EQ(pixels_of(img), std::vector<uint8_t>(pixels));
    std::string raw = read_bytes(path("raw.bin"));
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.end()), pixels);
}

TEST_F(OrbHeaderFile, RawExportOfAnEmptyImageWritesNothing) {
    // write_image skips hdr_write, so a header of no pixel can still be on file for this test.
    std::string img = write_image("empty.img", 0, 0, 0, {});
    BinaryFile src, dst;
    ASSERT_TRUE(OpenFile(src, img, kRead));
    OrbHeader h;
    ASSERT_TRUE(hdr_read(src, h));
    ASSERT_TRUE(OpenFile(dst, path("raw.bin"), kCreate));
    EXPECT_TRUE(export_raw_data(src, dst));
    ASSERT_TRUE(CloseFile(dst));
    EXPECT_EQ(read_bytes(path("raw.bin")).size(), 0u);
}

TEST(ImageTypes, DifferenceType) {
    const std::pair<int, int> cases[] = {
        {0, 100},
        {12, 112},
        {110, 210},
        {121, 221},
        {122, 122},
        {200, 200},
        {108, 208},
        {101, 0},
        {102, 0},
        {104, 0},
        {116, 0},
        {216, 216},
        {255, 255},
    };
    // Traced pairs: 0 gives 100, 12 gives 112, 110 gives 210; 101, 102, 104 and 116 give 0; 122,
    // 200, 216 and 255 stay as they are.
    for (auto [in, out] : cases) EXPECT_EQ(difference_image_type(in), out) << in;
}

TEST(ImageTypes, FlagTypes) {
    // All 256 type values are checked: exactly 10–14 and 110–114 are flag types.
    for (int t = 0; t < 256; ++t) EXPECT_EQ(is_flag_type(t), (t >= 10 && t <= 14) || (t >= 110 && t <= 114)) << t;
}

}  // namespace VELDRA_TEST_FILE
