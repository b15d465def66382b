// A workbook's zip archive, read: its entries' names, and a part's bytes
// handed on piece by piece as they are unpacked, so that a part is never
// held whole in memory (xml_part.h parses them as XML).
//
//     ZipArchive zip(*libraries, path);
//     if (!zip.is_open()) return refuse("it is not a workbook (no zip archive)");
//     zip.read_part("xl/workbook.xml", consume, error);   // consume(data, size, last) takes each piece
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "workbook/workbook_libraries.h"

namespace engine {

// A part of a workbook larger than this is not read (a damaged or hostile
// archive could announce any size).
constexpr uint64_t kMaxPartBytes = uint64_t{1} << 29;

class ZipArchive {
public:
    ZipArchive(const PackageLibraries &lib, const std::string &path);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool is_open() const { return zip_ != nullptr; }
    const PackageLibraries &libraries() const { return lib_; }
    unzFile handle() const { return zip_; }

    // The names of every entry (folders too), in the archive's order.
    const std::vector<std::string> &entry_names() const { return names_; }
    // Whether a part of this name is there (names compared without regard
    // to ASCII case, as the package format wants), and its name as stored.
    bool has_part(const std::string &name) const;
    std::string stored_name(const std::string &name) const;
    // Makes the named entry the current one of the archive; false when it
    // is missing.
    bool go_to(const std::string &name);

    enum class Read { kWhole, kMissing, kDamaged, kStopped };
    // Hands the bytes of the named part to `consume(data, size, last)`
    // piece by piece as they are unpacked, the last call with `last` true
    // and no bytes; `consume` answers false to stop. kMissing and kDamaged
    // set `error` ("it has no part ...", "its part ... is damaged");
    // kStopped when `consume` stopped.
    using Consume = std::function<bool(const char *data, std::size_t size, bool last)>;
    Read read_part(const std::string &name, const Consume &consume, std::string &error);

private:
    const PackageLibraries &lib_;
    unzFile zip_;
    std::vector<std::string> names_;
    std::map<std::string, std::pair<std::string, unz64_file_pos>> positions_;  // by upper-cased name
};

}  // namespace engine
