/*
 * Converts dBase table headers and field descriptors between their fixed 32-byte layouts and
 * structs, and reads or writes each part of a table on an open engine file, setting the pending
 * error and returning false on failure. The Read routines expect to be called in file order
 * (header, descriptors, terminator), each leaving the file where the next begins, so that the file
 * ends up at the first record. The date written in headers comes from a replaceable clock held in
 * one function-local static. read_dbf_table repeats the same steps on its own stdio handle and
 * reports failure only in the returned table's error text.
 */
#include "vector/dbf.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>

#include "common/byte_order.h"
#include "common/pending_error.h"
#include "common/shown_name.h"

namespace engine {
namespace {

// Every header WriteDbfFileHeader writes carries this version.
constexpr uint8_t kDbfVersion = 3;

// tm_year counts from 1900 and tm_mon from 0, hence the additions below.
DbfDate system_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The single shared clock slot read by dbf_today and replaced by set_dbf_clock; null means the
// system clock.
DbfClock &clock_source() {
    static DbfClock clock = nullptr;
    return clock;
}

}  // namespace

// The pointer is copied once so that the null check and the call use the same value.
DbfDate dbf_today() {
    const DbfClock clock = clock_source();
    return clock ? clock() : system_date();
}

DbfClock set_dbf_clock(DbfClock clock) {
    const DbfClock previous = clock_source();
    clock_source() = clock;
    return previous;
}

// Bytes 12 to 31 stay zero because the array is value-initialized, which leaves the language
// driver byte at 0.
std::array<uint8_t, kDbfHeaderSize> encode_dbf_header(const DbfFileHeader &header) {
    std::array<uint8_t, kDbfHeaderSize> b{};
    b[0] = header.version;
    b[1] = header.year;
    b[2] = header.month;
    b[3] = header.day;
    store_i32le(&b[4], header.records);
    store_i16le(&b[8], header.header_size);
    store_i16le(&b[10], header.record_size);
    return b;
}

DbfFileHeader decode_dbf_header(const uint8_t *bytes) {
    DbfFileHeader h;
    h.version = bytes[0];
    h.year = bytes[1];
    h.month = bytes[2];
    h.day = bytes[3];
    h.records = load_i32le(bytes + 4);
    h.header_size = load_i16le(bytes + 8);
    h.record_size = load_i16le(bytes + 10);
    return h;
}

// A name of 11 characters or more fills bytes 0 to 10 with no zero after it: "POPULATION_2020" is
// stored as "POPULATION_", and byte 11 holds the type.
std::array<uint8_t, kDbfDescriptorSize> encode_dbf_descriptor(const DbfField &field) {
    std::array<uint8_t, kDbfDescriptorSize> b{};
    for (std::size_t i = 0; i < field.name.size() && i < kDbfNameLength; ++i)
        b[i] = static_cast<uint8_t>(field.name[i]);
    b[11] = static_cast<uint8_t>(field.type);
    b[16] = field.length;
    b[17] = field.decimals;
    return b;
}

// The name ends at the first zero byte or after 11 bytes, whichever comes first, so a full
// 11-character name needs no terminator.
DbfField decode_dbf_descriptor(const uint8_t *bytes) {
    DbfField f;
    std::size_t n = 0;
    while (n < kDbfNameLength && bytes[n] != 0) ++n;
    f.name.assign(reinterpret_cast<const char *>(bytes), n);
    f.type = static_cast<char>(bytes[11]);
    f.length = bytes[16];
    f.decimals = bytes[17];
    return f;
}

// Subtracts 32 header bytes and the 1-byte terminator: 97 gives 2 and 65 gives 1. Sizes 2 to 32
// give 0 and smaller ones give negative counts, which callers reject.
int dbf_field_count(int16_t header_size) { return (header_size - 33) / 32; }

bool is_dbf_table(const uint8_t *header_bytes, int64_t file_size) {
    const DbfFileHeader h = decode_dbf_header(header_bytes);
    // 65 bytes is the smallest header that holds one descriptor and its terminator.
    if (h.header_size < static_cast<int16_t>(kDbfHeaderSize + kDbfDescriptorSize + 1) || h.record_size < 1 ||
        h.records < 0)
        return false;
    // 64-bit arithmetic keeps the largest record count times the largest record size from
    // overflowing. Example: a header of 97 with 10 records of 21 bytes gives 307, so a file of 307
    // or 308 bytes passes.
    const int64_t table = int64_t{h.header_size} + int64_t{h.records} * h.record_size;
    return file_size == table || file_size == table + 1;
}

bool ReadDbfFileHeader(BinaryFile &file, DbfFileHeader &header, int &fields) {
    static const char *kRoutine = "Dbf.ReadDbfFileHeader";
    uint8_t b[kDbfHeaderSize];
    if (!file_read_exactly(file, b, sizeof b, "Error reading dBase file header", kRoutine)) return false;
    header = decode_dbf_header(b);
    fields = dbf_field_count(header.header_size);
    // Header sizes above 8193 give more than 255 fields and are refused here.
    if (fields < 0 || fields > 255) {
        set_dll_error("Invalid dBase header size " + std::to_string(header.header_size), kRoutine);
        return false;
    }
    return true;
}

bool ReadDbfFieldDescriptors(BinaryFile &file, int fields, std::vector<DbfField> &descriptors) {
    static const char *kRoutine = "Dbf.ReadDbfFieldDescriptors";
    descriptors.clear();
    for (int i = 0; i < fields; ++i) {
        uint8_t b[kDbfDescriptorSize];
        // Only the first byte is read, so that a terminator can be told apart from the start of a
        // descriptor.
        bool read = file_read_exactly(file, b, 1);
        // A header with room after its terminator gives more fields than
        // there are: the terminator ends the descriptors.
        if (read && b[0] == kDbfHeaderTerminator) {
            // Stepping back leaves the terminator for ReadDbfFileHeaderTerminator. If the seek
            // fails, the loop falls through to the read error.
            if (std::fseek(file.handle(), -1, SEEK_CUR) == 0) break;
            read = false;
        }
        // This is reached only when a 101st descriptor actually begins. A header that claims more
        // fields but ends at the terminator after 100 descriptors is accepted.
        if (read && i == kDbfMaxFields) {
            set_dll_error("The dBase table has more than " + std::to_string(kDbfMaxFields) + " fields", kRoutine);
            descriptors.clear();
            return false;
        }
        if (!read || !file_read_exactly(file, b + 1, sizeof b - 1)) {
            // The list is cleared on every failure, so the caller never sees a partial set of
            // descriptors.
            descriptors.clear();
            set_dll_error("Error reading dBase field descriptors", kRoutine);
            return false;
        }
        descriptors.push_back(decode_dbf_descriptor(b));
    }
    return true;
}

bool ReadDbfFileHeaderTerminator(BinaryFile &file, const DbfFileHeader &header) {
    static const char *kRoutine = "Dbf.ReadDbfFileHeaderTerminator";
    uint8_t terminator = 0;
    if (!file_read_exactly(file, &terminator, 1, "Error reading dBase file header terminator", kRoutine)) return false;
    try {
        // The file only moves forward. Example: a header size of 129 with the terminator at byte
        // 96 moves from 97 to 129.
        if (header.header_size > file.position()) file.seek(header.header_size);
    } catch (const std::exception &) {
        set_dll_error("Error reading dBase file header terminator", kRoutine);
        return false;
    }
    return true;
}

bool WriteDbfFileHeader(BinaryFile &file, int32_t records, int16_t header_size, int16_t record_size) {
    static const char *kRoutine = "WriteDbfFileHeader";
    const DbfDate today = dbf_today();
    // One byte holds the year minus 1900, so only years 1900 to 2155 can be stored.
    if (today.year < 1900 || today.year > 1900 + 255) {
        set_dll_error("The year " + std::to_string(today.year) + " cannot be stored in a dBase header", kRoutine);
        return false;
    }
    DbfFileHeader h;
    h.version = kDbfVersion;
    h.year = static_cast<uint8_t>(today.year - 1900);
    h.month = static_cast<uint8_t>(today.month);
    h.day = static_cast<uint8_t>(today.day);
    h.records = records;
    h.header_size = header_size;
    h.record_size = record_size;
    const auto b = encode_dbf_header(h);
    return file_write_exactly(file, b.data(), b.size(), "Error writing dBase file header record to file", kRoutine);
}

bool WriteDbfFileDescriptor(BinaryFile &file, std::string_view name, char type, uint8_t length, uint8_t decimals) {
    const auto b = encode_dbf_descriptor({std::string(name), type, length, decimals});
    return file_write_exactly(
        file, b.data(), b.size(), "Error writing dBase field descriptor record to file", "Dbf.WriteDbfFileDescriptor");
}

bool WriteDbfFileHeaderTerminator(BinaryFile &file) {
    return file_write_exactly(file,
                              &kDbfHeaderTerminator,
                              1,
                              "Error writing dBase file terminator to file",
                              "Dbf.WriteDbfFileHeaderTerminator");
}

bool DbfWriteDbfFileTerminator(BinaryFile &file) {
    return file_write_exactly(
        file, &kDbfFileTerminator, 1, "Error writing dBase file to file", "DbfWriteDbfFileTerminator");
}

bool WriteDbfCodePage(BinaryFile &file) {
    return file_write_exactly(
        file, kDbfCodePage.data(), kDbfCodePage.size(), "Error writing dBase code page file", "Dbf.WriteDbfCodePage");
}

DbfTable read_dbf_table(const std::string &file_name) {
    DbfTable table;
    // The deleter closes the file on every return path below.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(open_regular_input(file_name), std::fclose);
    if (!f) {
        table.error = unable_to_open(file_name, errno, false);
        return table;
    }
    // The lambda succeeds only when all n bytes arrive, so a short read counts as a failure.
    auto read = [&](void *buffer, std::size_t n) { return std::fread(buffer, 1, n, f.get()) == n; };
    uint8_t b[kDbfHeaderSize];
    if (!read(b, sizeof b)) {
        table.error = "Error reading dBase file header of " + shown_name(file_name);
        return table;
    }
    const DbfFileHeader header = decode_dbf_header(b);
    const int fields = dbf_field_count(header.header_size);
    if (fields < 0 || fields > 255 || header.records < 0) {
        table.error = "Invalid dBase file header in " + shown_name(file_name);
        return table;
    }
    // Starts at 1 for the deletion flag byte, then adds each field's length.
    long record_bytes = 1;
    for (int i = 0; i < fields; ++i) {
        uint8_t d[kDbfDescriptorSize];
        if (!read(d, 1)) {
            table.fields.clear();
            table.error = "Error reading dBase field descriptors of " + shown_name(file_name);
            return table;
        }
        // Unlike ReadDbfFieldDescriptors, this loop has no 100-field cap and does not step back,
        // because the first record's offset is computed below.
        if (d[0] == kDbfHeaderTerminator) break;
        if (!read(d + 1, sizeof d - 1)) {
            table.fields.clear();
            table.error = "Error reading dBase field descriptors of " + shown_name(file_name);
            return table;
        }
        table.fields.push_back(decode_dbf_descriptor(d));
        record_bytes += table.fields.back().length;
    }
    const auto found = static_cast<long>(table.fields.size());
    // Never before the end of the descriptors found plus the terminator. Example: a header size of
    // 20 reads no fields, and records start at 33.
    const long first_record = std::max<long>(header.header_size, 32L * (found + 1) + 1);
    // A record must hold the flag and every field, or the value copies below would run past the
    // buffer. Fields of 10 and 8 bytes need at least 19.
    if (header.record_size < record_bytes) {
        table.error = "The fields of " + shown_name(file_name) + " do not fit its records of " +
                      std::to_string(header.record_size) + " bytes";
        return table;
    }
    if (std::fseek(f.get(), first_record, SEEK_SET) != 0) {
        table.error = "Error reading dBase file header terminator of " + shown_name(file_name);
        return table;
    }
    std::vector<char> record(static_cast<std::size_t>(header.record_size));
    for (int32_t r = 0; r < header.records; ++r) {
        if (!read(record.data(), record.size())) {
            table.error =
                file_name + " ends in record " + std::to_string(r + 1) + " of " + std::to_string(header.records);
            return table;
        }
        DbfRecord row;
        // Only '*' marks a deleted record; any other flag byte counts as in use.
        row.deleted = record[0] == '*';
        std::size_t offset = 1;
        for (const DbfField &field : table.fields) {
            // Each value keeps its padding. Bytes after the last field in a longer record are
            // ignored.
            row.values.emplace_back(record.data() + offset, field.length);
            offset += field.length;
        }
        table.records.push_back(std::move(row));
    }
    return table;
}

}  // namespace engine
