// dBase III tables (.dbf), the attribute tables of shapefiles.
//
// A 32-byte file header (version 3, date of the last update, number of
// records, header size 32 + 32 x fields + 1, record size 1 + the field
// lengths), one 32-byte descriptor per field (name of up to 11 characters,
// type character, length, decimal count), the header terminator 0x0D, the
// records (a deletion flag, a blank for a record in use, then each field's
// bytes padded to its length) and the file terminator 0x1A. Integers are
// little-endian.
//
// The routines named after the file's parts read and write them on an open
// file, set the pending error on failure (with the labels the engine has
// always used) and return false. read_dbf_table reads a whole table and
// touches no engine state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"

namespace engine {

constexpr std::size_t kDbfHeaderSize = 32;
constexpr std::size_t kDbfDescriptorSize = 32;
constexpr std::size_t kDbfNameLength = 11;
// Descriptors read at most; a table with more is refused.
constexpr int kDbfMaxFields = 100;
constexpr uint8_t kDbfHeaderTerminator = 0x0D;
constexpr uint8_t kDbfFileTerminator = 0x1A;

struct DbfDate {
    int year = 1900;  // full year (2026)
    int month = 1;
    int day = 1;
};

// Today's date, from the system clock unless a clock was set.
DbfDate dbf_today();
// Makes clock the source of today's date (null: the system clock) and
// returns the source it replaces, so that a test can put it back.
using DbfClock = DbfDate (*)();
DbfClock set_dbf_clock(DbfClock clock);

struct DbfFileHeader {
    uint8_t version = 3;
    uint8_t year = 0;  // year - 1900
    uint8_t month = 0;
    uint8_t day = 0;
    int32_t records = 0;
    int16_t header_size = 0;
    int16_t record_size = 0;
};

struct DbfField {
    std::string name;  // up to 11 characters, the zero bytes after it removed
    char type = 'C';
    uint8_t length = 0;
    uint8_t decimals = 0;
};

// The bytes of a header and of a descriptor, and back. The date of an
// encoded header is the one given; the name of a descriptor is cut to 11
// characters and padded with zero bytes.
std::array<uint8_t, kDbfHeaderSize> encode_dbf_header(const DbfFileHeader &header);
DbfFileHeader decode_dbf_header(const uint8_t *bytes);
std::array<uint8_t, kDbfDescriptorSize> encode_dbf_descriptor(const DbfField &field);
DbfField decode_dbf_descriptor(const uint8_t *bytes);

// The number of fields a header size gives: (size - 33) / 32, truncated
// toward zero.
int dbf_field_count(int16_t header_size);

// Whether the first 32 bytes of a file of `file_size` bytes are the header
// of a dBase table that the file is: a header of at least one field
// descriptor and its terminator, records of at least one byte, and those
// records ending the file (with or without the file terminator). Used to
// tell a table from a file of another kind that only happens to be as
// long; it reads nothing and touches no engine state.
bool is_dbf_table(const uint8_t *header_bytes, int64_t file_size);

// Reads the 32-byte header and the number of fields its size gives (0 to
// 255; a header size that gives another number is an error).
bool ReadDbfFileHeader(BinaryFile &file, DbfFileHeader &header, int &fields);
// Reads the descriptors that follow the header, at most `fields` of them:
// the header terminator ends them earlier when the header leaves room after
// it. More than 100 descriptors are an error.
bool ReadDbfFieldDescriptors(BinaryFile &file, int fields, std::vector<DbfField> &descriptors);
// Reads the header terminator (without looking at it) and moves to the
// first record: the header size, when the header leaves room after the
// terminator (later dBase variants put more there).
bool ReadDbfFileHeaderTerminator(BinaryFile &file, const DbfFileHeader &header);

// Writes the header with version 3 and today's date.
bool WriteDbfFileHeader(BinaryFile &file, int32_t records, int16_t header_size, int16_t record_size);
bool WriteDbfFileDescriptor(BinaryFile &file, std::string_view name, char type, uint8_t length, uint8_t decimals);
bool WriteDbfFileHeaderTerminator(BinaryFile &file);
bool DbfWriteDbfFileTerminator(BinaryFile &file);

// The code page file (".cpg") beside a table the engine writes declares
// the encoding of its character fields, as other programs read it: the
// engine writes texts as UTF-8, and the header's language driver byte
// stays 0 (none), since no driver byte stands for UTF-8.
constexpr std::string_view kDbfCodePage = "UTF-8";
// Writes the declaration alone, without a line end, as other writers of
// code page files do.
bool WriteDbfCodePage(BinaryFile &file);

struct DbfRecord {
    bool deleted = false;             // flagged deleted ('*')
    std::vector<std::string> values;  // each field's bytes as stored, padding included
};

struct DbfTable {
    std::vector<DbfField> fields;
    std::vector<DbfRecord> records;
    std::string error;  // empty when the whole table was read
};

// Reads a whole table. Never touches the engine's pending error.
DbfTable read_dbf_table(const std::string &file_name);

}  // namespace engine
