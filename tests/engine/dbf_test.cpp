/*
 * Tests the dBase table code: the layout of the 32-byte file header and of the 32-byte field
 * descriptors, the write routines with the message and routine label each leaves in
 * dll_error_message and dll_error_routine when it fails, and the readers. read_dbf_table reads a
 * whole table and reports problems in its error string. A ScopedDbfClock fixes the date that a
 * written header carries.
 */
#include "vector/dbf.h"

#include <gtest/gtest.h>

#include "orb_fixture.h"
#include "scoped_dbf_clock.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

DbfDate december_13_2026() { return {2026, 12, 13}; }
DbfDate year_2156() { return {2156, 1, 1}; }

std::string bytes_of(const uint8_t *b, std::size_t n) { return std::string(reinterpret_cast<const char *>(b), n); }

class Dbf : public TempDirTest {
protected:
    // Creates t.dbf, runs the given writer on it, closes it and returns its bytes. EXPECT rather
    // than ASSERT lets a failed write still return what reached the file.
    std::string written(bool (*write)(BinaryFile &)) {
        BinaryFile f;
        EXPECT_TRUE(OpenFile(f, path("t.dbf"), kCreate));
        EXPECT_TRUE(write(f)) << dll_error_message();
        EXPECT_TRUE(CloseFile(f));
        return read_bytes(path("t.dbf"));
    }
};

}  // namespace

TEST(DbfHeader, FieldCountComesFromTheHeaderSize) {
    const struct {
        int16_t size;
        int fields;
    } cases[] = {{97, 2}, {65, 1}, {33, 0}, {32, 0}, {0, -1}, {32767, 1022}};
    for (const auto &c : cases) EXPECT_EQ(dbf_field_count(c.size), c.fields) << c.size;
}

TEST(DbfHeader, DescriptorBytes) {
    const auto b = encode_dbf_descriptor({"PRIMARY", 'C', 16, 0});
    // Name in 11 zero-padded bytes, type 'C' at byte 11, four zero bytes, length 16 at byte 16,
    // decimals 0 at byte 17, then 14 zero bytes, 32 in all.
    EXPECT_EQ(bytes_of(b.data(), b.size()), std::string("PRIMARY\0\0\0\0C\0\0\0\0\x10\0", 18) + std::string(14, '\0'));
    // A longer name is cut to 11 characters; reading stops at the first zero.
    const auto longer = encode_dbf_descriptor({"POPULATION_2020", 'N', 10, 2});
    EXPECT_EQ(decode_dbf_descriptor(longer.data()).name, "POPULATION_");
    EXPECT_EQ(decode_dbf_descriptor(b.data()).name, "PRIMARY");
    EXPECT_EQ(decode_dbf_descriptor(longer.data()).decimals, 2);
}

TEST_F(Dbf, HeaderCarriesTodaysDate) {
    ScopedDbfClock clock(december_13_2026);
    // After the first byte come the year as 2026 - 1900 = 126, month 12, day 13, then the
    // arguments 5 records, header size 97 and record size 33 as little-endian numbers, and 20 zero
    // bytes.
    EXPECT_EQ(written([](BinaryFile &f) { return WriteDbfFileHeader(f, 5, 97, 33); }),
              std::string("\x03\x7e\x0c\x0d\x05\0\0\0\x61\0\x21\0", 12) + std::string(20, '\0'));
}

TEST_F(Dbf, YearsTheDateByteCannotHoldAreRefused) {
    ScopedDbfClock clock(year_2156);
    BinaryFile f;
    ASSERT_TRUE(OpenFile(f, path("t.dbf"), kCreate));
    // 2156 - 1900 = 256 does not fit the one-byte year, so the header is refused with a message
    // naming the year.
    EXPECT_FALSE(WriteDbfFileHeader(f, 0, 0, 0));
    EXPECT_EQ(dll_error_message(), "The year 2156 cannot be stored in a dBase header");
    EXPECT_EQ(dll_error_routine(), "WriteDbfFileHeader");
}

TEST_F(Dbf, TerminatorsAndTheirLabels) {
    // The header terminator 0x0D and the end-of-file byte 0x1A are written one after the other.
    EXPECT_EQ(written([](BinaryFile &f) { return WriteDbfFileHeaderTerminator(f) && DbfWriteDbfFileTerminator(f); }),
              "\x0d\x1a");
    // An empty file opened only for reading makes every write below fail with the system's
    // bad-descriptor text.
    BinaryFile read_only;
    write_bytes(path("r.dbf"), "");
    ASSERT_TRUE(OpenFile(read_only, path("r.dbf"), kRead));
    const struct {
        bool (*write)(BinaryFile &);
        const char *message, *routine;
    } failures[] = {
        {[](BinaryFile &f) { return WriteDbfFileHeaderTerminator(f); },
         "Error writing dBase file terminator to file: Bad file descriptor",
         "Dbf.WriteDbfFileHeaderTerminator"},
        {[](BinaryFile &f) { return DbfWriteDbfFileTerminator(f); },
         "Error writing dBase file to file: Bad file descriptor",
         "DbfWriteDbfFileTerminator"},
        {[](BinaryFile &f) { return WriteDbfFileDescriptor(f, "NAME", 'C', 16, 0); },
         "Error writing dBase field descriptor record to file: Bad file descriptor",
         "Dbf.WriteDbfFileDescriptor"},
        {[](BinaryFile &f) { return WriteDbfFileHeader(f, 0, 0, 0); },
         "Error writing dBase file header record to file: Bad file descriptor",
         "WriteDbfFileHeader"},
    };
    for (const auto &c : failures) {
        // The error is cleared before each call, so each message comes from that call alone.
        clear_dll_error();
        EXPECT_FALSE(c.write(read_only));
        EXPECT_EQ(dll_error_message(), c.message);
        EXPECT_EQ(dll_error_routine(), c.routine);
    }
}

TEST_F(Dbf, ReadingRefusesHeadersItCannotHold) {
    const struct {
        int16_t header_size;
        const char *message, *routine;
    } cases[] = {
        {0, "Invalid dBase header size 0", "Dbf.ReadDbfFileHeader"},
        {32 + 101 * 32 + 1, "The dBase table has more than 100 fields", "Dbf.ReadDbfFieldDescriptors"},
    };
    for (const auto &c : cases) {
        DbfFileHeader h;
        h.header_size = c.header_size;
        const auto b = encode_dbf_header(h);
        // The 4000 padding bytes cover the whole header size, so the refusal comes from the field
        // count, not from the end of the file.
        write_bytes(path("h.dbf"), bytes_of(b.data(), b.size()) + std::string(4000, '\0'));
        BinaryFile f;
        ASSERT_TRUE(OpenFile(f, path("h.dbf"), kRead));
        clear_dll_error();
        DbfFileHeader read;
        int fields = 0;
        std::vector<DbfField> descriptors;
        // The && runs the descriptor read only when the header read succeeded, so each case checks
        // the first routine that refuses.
        EXPECT_FALSE(ReadDbfFileHeader(f, read, fields) && ReadDbfFieldDescriptors(f, fields, descriptors));
        EXPECT_EQ(dll_error_message(), c.message);
        EXPECT_EQ(dll_error_routine(), c.routine);
    }
    write_bytes(path("short.dbf"), "\x03\x7e");
    BinaryFile f;
    ASSERT_TRUE(OpenFile(f, path("short.dbf"), kRead));
    DbfFileHeader h;
    int fields = 0;
    EXPECT_FALSE(ReadDbfFileHeader(f, h, fields));
    EXPECT_EQ(dll_error_message(), "Error reading dBase file header: Read beyond end of file");
}

TEST_F(Dbf, RecordsStartAtTheHeaderSize) {
    // A later dBase variant keeps 263 more bytes after the terminator.
    DbfFileHeader h;
    h.records = 2;
    // 32 header bytes, one 32-byte descriptor and the 0x0D terminator, plus the 263 extra bytes:
    // 328.
    h.header_size = 32 + 32 + 1 + 263;
    // One deletion-flag byte before the 4-byte CODE field.
    h.record_size = 1 + 4;
    const auto hb = encode_dbf_header(h);
    const auto fb = encode_dbf_descriptor({"CODE", 'C', 4, 0});
    write_bytes(path("v.dbf"),
                bytes_of(hb.data(), hb.size()) + bytes_of(fb.data(), fb.size()) + "\x0d" + std::string(263, '\0') +
                    " ab  *cdef\x1a");
    const DbfTable table = read_dbf_table(path("v.dbf"));
    ASSERT_EQ(table.error, "");
    ASSERT_EQ(table.fields.size(), 1u);
    ASSERT_EQ(table.records.size(), 2u);
    EXPECT_EQ(table.records[0].values[0], "ab  ");
    EXPECT_FALSE(table.records[0].deleted);
    EXPECT_EQ(table.records[1].values[0], "cdef");
    EXPECT_TRUE(table.records[1].deleted);

    // The routines find the first record there too.
    BinaryFile f;
    ASSERT_TRUE(OpenFile(f, path("v.dbf"), kRead));
    DbfFileHeader read;
    int fields = 0;
    std::vector<DbfField> descriptors;
    ASSERT_TRUE(ReadDbfFileHeader(f, read, fields));
    ASSERT_TRUE(ReadDbfFieldDescriptors(f, fields, descriptors));
    ASSERT_TRUE(ReadDbfFileHeaderTerminator(f, read));
    // Reading the terminator leaves the position at the header size, past the 263 extra bytes.
    EXPECT_EQ(f.position(), h.header_size);
}

TEST_F(Dbf, TableReaderNamesWhatIsWrong) {
    DbfFileHeader h;
    h.records = 3;
    h.header_size = 65;
    h.record_size = 5;
    const auto hb = encode_dbf_header(h);
    const auto fb = encode_dbf_descriptor({"CODE", 'C', 4, 0});
    // Only one of the three 5-byte records follows the terminator, so the reader names record 2 as
    // the one cut short.
    write_bytes(path("cut.dbf"), bytes_of(hb.data(), hb.size()) + bytes_of(fb.data(), fb.size()) + "\x0d abcd");
    EXPECT_EQ(read_dbf_table(path("cut.dbf")).error, path("cut.dbf") + " ends in record 2 of 3");
    // A record of 4 bytes cannot hold the flag byte and the 4-byte field.
    h.record_size = 4;
    const auto small = encode_dbf_header(h);
    write_bytes(path("small.dbf"), bytes_of(small.data(), small.size()) + bytes_of(fb.data(), fb.size()) + "\x0d");
    EXPECT_EQ(read_dbf_table(path("small.dbf")).error,
              "The fields of " + path("small.dbf") + " do not fit its records of 4 bytes");
    EXPECT_EQ(read_dbf_table(path("none.dbf")).error,
              "Unable to open file " + path("none.dbf") + ": No such file or directory");
    // The failed open leaves dll_status at 1.
    EXPECT_EQ(dll_status(), 1);
}

}  // namespace VELDRA_TEST_FILE
