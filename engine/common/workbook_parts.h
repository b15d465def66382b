// The parts of a workbook's zip archive, parsed as XML while they are
// unpacked: the layer under the workbook reader (workbook.h). A part is
// never held whole in memory, and its parse stops as soon as its handler
// has seen enough, so a small archive that unpacks to hundreds of
// megabytes costs no more than what was read before the stop.
//
//     ZipArchive zip(*libraries, path);
//     struct : XmlHandler { ... } handler;   // start(), end(), text()
//     if (parse_part(zip, "xl/workbook.xml", handler, error) != Parsed::kRead) ...
//
// A part that declares a document type (<!DOCTYPE ...>) is refused: the
// parts of a workbook may hold none, and the entities it could declare
// would be skipped or expanded behind the reader's back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "workbook_libraries.h"

namespace engine {

// A part of a workbook larger than this is not read (a damaged or hostile
// archive could announce any size).
constexpr uint64_t kMaxPartBytes = uint64_t{1} << 29;

class ZipArchive {
public:
    ZipArchive(const ReadingLibraries &lib, const std::string &path);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool is_open() const { return zip_ != nullptr; }
    const ReadingLibraries &libraries() const { return lib_; }

    // The names of every part (folders left out), in the archive's order.
    const std::vector<std::string> &part_names() const { return names_; }

    enum class Read { kWhole, kMissing, kDamaged, kStopped };
    // Hands the bytes of the named part (names compared without regard to
    // ASCII case, as the package format wants) to `consume(data, size,
    // last)` piece by piece as they are unpacked, the last call with
    // `last` true and no bytes; `consume` answers false to stop. kMissing
    // and kDamaged set `error` ("it has no part ...", "its part ... is
    // damaged"); kStopped when `consume` stopped.
    using Consume = std::function<bool(const char *data, std::size_t size, bool last)>;
    Read read_part(const std::string &name, const Consume &consume, std::string &error);

private:
    const ReadingLibraries &lib_;
    unzFile zip_;
    std::vector<std::string> names_;
    std::map<std::string, unz64_file_pos> positions_;  // by upper-cased name; the first of a name
};

// Receives the parse of one XML part; names are local names (namespace
// dropped). A handler that has seen enough sets `refusal` to the reason,
// and the parse stops.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const char **attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
    std::string refusal;
};

// The local name of a name parsed with namespaces ("uri|name").
std::string_view local_name(const char *name);

// The value of the attribute with this local name. A relationship id is
// namespaced (r:id), the other attributes read are not: `namespaced` tells
// which to take.
const char *attribute(const char **attributes, std::string_view name, bool namespaced = false);

enum class Parsed {
    kRead,
    kMissing,  // no such part
    kDamaged,  // the part cannot be unpacked, or is not well-formed XML
    kRefused,  // it declares a document type, or the handler refused it
};
// Parses the named part into the handler; every outcome but kRead sets
// `error` (the handler's refusal as it stands).
Parsed parse_part(ZipArchive &zip, const std::string &part, XmlHandler &handler, std::string &error);

// "xl/worksheets/../sharedStrings.xml" as "xl/sharedStrings.xml".
std::string normalised_part(const std::string &path);
// The folder of a part with its slash ("xl/"), or "".
std::string folder_of(const std::string &part);

}  // namespace engine
