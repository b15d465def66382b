/*
 * Checks the Surfer 6 binary grid reader and writer, both whole-grid and row by row. Each test
 * builds files in the fixture's temporary directory. The layout test pins the byte offsets of the
 * little-endian header and values. The refusal tests check that bad input fails with a specific
 * message, leaving the grid untouched on reads and the file empty on writes. The streamed
 * header-then-rows path must give the same bytes as one whole-grid write.
 */
#include "formats/surfer_grid.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/byte_order.h"
#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

// Every helper opens its own BinaryFile, so each call starts at the beginning of the named file.
class SurferGridFile : public TempDirTest {
protected:
    // Writes the grid through the unit; true on success.
    bool write(const std::string &name, const SurferGrid &grid) {
        BinaryFile f;
        EXPECT_TRUE(OpenFile(f, path(name), kCreate));
        const bool ok = write_surfer_grid(f, grid);
        CloseFile(f);
        return ok;
    }
    bool read(const std::string &name, SurferGrid &grid) {
        BinaryFile f;
        EXPECT_TRUE(OpenFile(f, path(name), kRead));
        return read_surfer_grid(f, grid);
    }
    // A header of the given identifier and sides, then `values` floats of 0.
    std::string header(const char *id, int16_t nx, int16_t ny, std::size_t values = 0) {
        // Only the identifier and the two sides are filled in. The header's range doubles and all
        // values stay zero bytes, which is enough for the size and shape checks.
        std::string bytes(kSurferHeaderSize + 4 * values, '\0');
        std::memcpy(bytes.data(), id, 4);
        store_i16le(reinterpret_cast<uint8_t *>(&bytes[4]), nx);
        store_i16le(reinterpret_cast<uint8_t *>(&bytes[6]), ny);
        return bytes;
    }
    // Values are stored row after row, three per row. The blank at index 2 and the 0 at index 5
    // are the ones the layout test reads back by offset.
    static SurferGrid three_by_two() {
        SurferGrid g;
        g.nx = 3;
        g.ny = 2;
        g.xlo = 1;
        g.xhi = 3;
        g.ylo = -2.5;
        g.yhi = 7.25;
        g.zlo = -1;
        g.zhi = 100;
        g.values = {1.5f, -1.0f, kSurferBlank, 4.0f, 100.0f, 0.0f};
        return g;
    }
};

}  // namespace

TEST_F(SurferGridFile, WritesTheSurfer6LayoutLittleEndian) {
    ASSERT_TRUE(write("g.grd", three_by_two())) << dll_error_message();
    const std::string bytes = read_bytes(path("g.grd"));
    // The 56 header bytes are followed by four bytes for each of the 6 values.
    ASSERT_EQ(bytes.size(), 56u + 6 * 4);
    const auto *b = reinterpret_cast<const uint8_t *>(bytes.data());
    EXPECT_EQ(bytes.substr(0, 4), "DSBB");
    EXPECT_EQ(load_i16le(b + 4), 3);
    EXPECT_EQ(load_i16le(b + 6), 2);
    // The six doubles follow the sides at 8-byte steps: x range at 8 and 16, y range at 24 and 32,
    // z range at 40 and 48.
    EXPECT_EQ(load_f64le(b + 8), 1.0);
    EXPECT_EQ(load_f64le(b + 16), 3.0);
    EXPECT_EQ(load_f64le(b + 24), -2.5);
    EXPECT_EQ(load_f64le(b + 32), 7.25);
    EXPECT_EQ(load_f64le(b + 40), -1.0);
    EXPECT_EQ(load_f64le(b + 48), 100.0);
    EXPECT_EQ(load_f32le(b + 56), 1.5f);
    // Offset 56 + 8 is the third float (index 2), the blank; 56 + 20 is the sixth (index 5).
    EXPECT_EQ(load_f32le(b + 56 + 8), kSurferBlank);
    EXPECT_EQ(load_f32le(b + 56 + 20), 0.0f);
}

TEST_F(SurferGridFile, ReadsBackWhatItWrote) {
    const SurferGrid written = three_by_two();
    ASSERT_TRUE(write("g.grd", written));
    SurferGrid g;
    ASSERT_TRUE(read("g.grd", g)) << dll_error_message();
    EXPECT_EQ(g.nx, 3);
    EXPECT_EQ(g.ny, 2);
    EXPECT_EQ(g.ylo, -2.5);
    EXPECT_EQ(g.yhi, 7.25);
    EXPECT_EQ(g.values, written.values);
    // at(row, column) reads values[row * nx + column], so at(0, 2) is index 2, the blank, and
    // at(1, 1) is 3 + 1 = 4, which holds 100.
    EXPECT_TRUE(is_surfer_blank(g.at(0, 2)));
    EXPECT_EQ(g.at(1, 1), 100.0f);
}

TEST_F(SurferGridFile, StreamsRowByRow) {
    SurferGrid g = three_by_two();
    BinaryFile out;
    ASSERT_TRUE(OpenFile(out, path("s.grd"), kCreate));
    SurferGrid header_only = g;
    header_only.values.clear();
    // The header goes out with an empty values vector, so the rows are added afterwards with
    // write_surfer_row.
    ASSERT_TRUE(write_surfer_header(out, header_only));
    ASSERT_TRUE(write_surfer_row(out, std::span<const float>(g.values.data(), 3)));
    ASSERT_TRUE(write_surfer_row(out, std::span<const float>(g.values.data() + 3, 3)));
    CloseFile(out);
    ASSERT_TRUE(write("w.grd", g));
    // Streaming the header and two rows must give exactly the bytes of one write_surfer_grid call.
    EXPECT_EQ(read_bytes(path("s.grd")), read_bytes(path("w.grd")));

    BinaryFile in;
    ASSERT_TRUE(OpenFile(in, path("s.grd"), kRead));
    SurferGrid h;
    ASSERT_TRUE(read_surfer_header(in, h));
    // Reading only the header leaves values empty, and the caller sizes the row buffer itself.
    EXPECT_TRUE(h.values.empty());
    std::vector<float> row(3);
    ASSERT_TRUE(read_surfer_row(in, row));
    ASSERT_TRUE(read_surfer_row(in, row));
    EXPECT_EQ(row, std::vector<float>(g.values.begin() + 3, g.values.end()));
    // Running past the last row fails, but dll_status stays 0, so reaching the end is not recorded
    // as an error.
    EXPECT_FALSE(read_surfer_row(in, row));  // no third row
    EXPECT_EQ(dll_status(), 0);
}

TEST_F(SurferGridFile, RefusesFilesThatAreNotSurfer6Grids) {
    // A Surfer 7 id, a text grid and too-short files all fail on the identifier. The rest carry a
    // valid id: a 30-byte cut header, sides below 2, and data too short. With 32767 by 32767 the
    // grid needs about a billion values while the file holds one.
    const struct {
        std::string bytes;
        const char *error;
    } cases[] = {
        {"DSRB" + std::string(100, '\0'), "is not a Surfer 6 binary grid"},  // Surfer 7
        {"DSAA\r\n3 2\r\n1 3\r\n", "is not a Surfer 6 binary grid"},         // text grid
        {"DS", "is not a Surfer 6 binary grid"},
        {"", "is not a Surfer 6 binary grid"},
        {header("DSBB", 3, 2).substr(0, 30), "ends inside its header"},
        {header("DSBB", 1, 5, 5), "has 1 columns and 5 rows"},
        {header("DSBB", 5, 1, 5), "has 5 columns and 1 rows"},
        {header("DSBB", 0, 0), "has 0 columns and 0 rows"},
        {header("DSBB", -3, 2), "has -3 columns and 2 rows"},
        {header("DSBB", 3, 2, 5), "is shorter than its 3 by 2 values"},
        {header("DSBB", 32767, 32767, 1), "is shorter than its 32767 by 32767 values"},
    };
    for (const auto &c : cases) {
        write_bytes(path("bad.grd"), c.bytes);
        // Clearing first ensures the message matched below comes from this case alone.
        clear_dll_error();
        SurferGrid g;
        EXPECT_FALSE(read("bad.grd", g)) << c.error;
        EXPECT_NE(dll_error_message().find(c.error), std::string::npos) << dll_error_message();
        // A refused read leaves the caller's grid as it was, so nx keeps its default.
        EXPECT_EQ(g.nx, 0) << "the grid is left as it was";
    }
}

TEST_F(SurferGridFile, RefusesToWriteGridsItCouldNotRead) {
    const struct {
        int32_t nx, ny;
        std::size_t values;
        const char *error;
    } cases[] = {
        {1, 4, 4, "has 1 columns and 4 rows"},
        {4, 1, 4, "has 4 columns and 1 rows"},
        {32768, 2, 0, "has 32768 columns"},
        {2, 2, 3, "3 values given for 4 nodes"},
    };
    for (const auto &c : cases) {
        SurferGrid g;
        g.nx = c.nx;
        g.ny = c.ny;
        // nx is held as int32 here, so 32768 can be set even though the header stores the sides as
        // 16-bit values.
        g.values.assign(c.values, 0.0f);
        clear_dll_error();
        EXPECT_FALSE(write("bad.grd", g));
        EXPECT_NE(dll_error_message().find(c.error), std::string::npos) << dll_error_message();
        // The file is opened with kCreate before the write is refused, so it exists but must hold
        // no bytes.
        EXPECT_EQ(read_bytes(path("bad.grd")), "") << "nothing is written";
    }
}

// For three_by_two the range skips the blank and gives -1 and 100. With all values blank it falls
// back to 0 and 0.
TEST_F(SurferGridFile, ZRangeLeavesBlanksOut) {
    SurferGrid g = three_by_two();
    surfer_set_z_range(g);
    EXPECT_EQ(g.zlo, -1.0);
    EXPECT_EQ(g.zhi, 100.0);
    g.values.assign(6, kSurferBlank);
    surfer_set_z_range(g);
    EXPECT_EQ(g.zlo, 0.0);
    EXPECT_EQ(g.zhi, 0.0);
}

}  // namespace VELDRA_TEST_FILE
