// A workbook's zip archive, read: its entries, and a part's bytes handed
// on piece by piece as they are unpacked, so that a part is never held
// whole in memory (xml_part.h parses them as XML).
//
//     ZipArchive zip(*libraries, path);
//     if (!zip.is_whole(error)) return refuse(error);
//     if (!zip.is_open()) return refuse("it is not a workbook (no zip archive)");
//     zip.read_part("xl/workbook.xml", consume, error);   // consume(data, size, last) takes each piece
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "workbook/workbook_libraries.h"
#include "workbook/zip_stream.h"

namespace engine {

// A part of a workbook larger than this is not read (a damaged or hostile
// archive could announce any size).
constexpr uint64_t kMaxPartBytes = uint64_t{1} << 29;

// A workbook's zip archive, read whole or refused. Its directory is walked
// once, to its true end: the entries found must fill the directory as its
// end record tells where it lies, so that no entry is passed over (a count
// one short in the end record, which other readers ignore, would drop the
// last entries when the package is written again). Entries are kept in
// the archive's order and reached by their position; two entries of one
// name, letter case aside (the package format compares part names so),
// make the package invalid.
class ZipArchive {
public:
    ZipArchive(const PackageLibraries &lib, const std::string &path);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Whether the file is a zip archive at all; is_whole() tells whether
    // it can be used.
    bool is_open() const { return zip_ != nullptr; }
    // False, with the reason in `error`, when the file cannot be opened or
    // read (the system's reason; is_open() is false then too), when the
    // directory is not whole (it cannot be read, ends early or runs past
    // its end, an entry of it is damaged) or two entries have one name.
    bool is_whole(std::string &error) const;
    const PackageLibraries &libraries() const { return lib_; }
    unzFile handle() const { return zip_; }

    // The entries (folders too), in the archive's order.
    std::size_t entry_count() const { return entries_.size(); }
    const std::string &entry_name(std::size_t entry) const { return entries_[entry].name; }
    // Makes the entry the current one of the archive; false when it cannot
    // be reached.
    bool go_to_entry(std::size_t entry);
    // Whether a part of this name is there (names compared without regard
    // to ASCII case, as the package format wants), and its name as stored.
    bool has_part(const std::string &name) const;
    std::string stored_name(const std::string &name) const;

    enum class Read { kWhole, kMissing, kDamaged, kStopped };
    // Hands the bytes of the named part to `consume(data, size, last)`
    // piece by piece as they are unpacked, the last call with `last` true
    // and no bytes; `consume` answers false to stop. kMissing and kDamaged
    // set `error` ("it has no part ...", "its part ... is damaged");
    // kStopped when `consume` stopped.
    using Consume = std::function<bool(const char *data, std::size_t size, bool last)>;
    Read read_part(const std::string &name, const Consume &consume, std::string &error);
    // The same for the entry at that position.
    Read read_entry(std::size_t entry, const Consume &consume, std::string &error);
    // Whether the entry at that position is whole, as a copy of its stored
    // bytes needs it: its local header matches its entry of the directory
    // (its name, its method, and its sizes and checksum where the header
    // holds them), and its data unpack to its size with its checksum.
    // False, with "its part ... is damaged" (or the system's reason) in
    // `error`, when it is not.
    bool check_entry(std::size_t entry, std::string &error);

    // Why a part cannot be used: "its part <name> cannot be read", or "...
    // is damaged" when `damaged`; once a read of the archive's file failed,
    // "its part <name> cannot be read" with the system's reason instead.
    std::string part_failure(const std::string &name, bool damaged) const;

private:
    void walk_directory();
    // Reads the current entry's data, opened, to its end; the bytes go to
    // `consume` (null: nowhere), at most `most` of them. Closes it.
    Read read_open_entry(std::size_t entry, const Consume *consume, uint64_t most, std::string &error);
    // Whether the current entry, just opened, has the name of its entry
    // of the directory in its local header.
    bool local_name_matches(std::size_t entry);
    // The text followed by the system's reason once a read of the file
    // failed ("its zip directory cannot be read: Input/output error"); the
    // text alone otherwise.
    std::string after_read_failure(const std::string &what) const;

    struct Entry {
        std::string name;
        unz64_file_pos position;
    };
    const PackageLibraries &lib_;
    std::FILE *file_;
    ZipStream stream_;
    unzFile zip_ = nullptr;
    std::vector<Entry> entries_;
    std::map<std::string, std::size_t> by_name_;  // entries by upper-cased name
    std::string refusal_;                         // why the archive cannot be used
};

}  // namespace engine
