// The parts of a workbook's zip archive, parsed as XML while they are
// unpacked: the layer under the workbook units (workbook_extension.h). A
// part is never held whole in memory, and its parse stops as soon as its
// handler has seen enough, so a small archive that unpacks to hundreds of
// megabytes costs no more than what was read before the stop. Every event
// tells where it lies in the part, so that a part can be written again
// with a few elements changed and every other byte as it was.
//
//     ZipArchive zip(*libraries, path);
//     struct : XmlHandler { ... } handler;   // start(), end(), text(); event says where
//     if (parse_part(zip, "xl/workbook.xml", handler, error) != Parsed::kRead) ...
//
// A part that declares a document type (<!DOCTYPE ...>) is refused: the
// parts of a workbook may hold none, and the entities it could declare
// would be skipped or expanded behind the reader's back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// A stream the zip library reads or writes through: a file its owner
// opened and closes. Every write passes through write_stream, as the
// engine's writes do; a failed one is kept in `error` (errno; 0: none) and
// told to the library as done: the library leaks what it holds for an
// entry when a write fails as the entry opens, and the archive is
// discarded anyway.
struct ZipStream {
    std::FILE *file = nullptr;
    int error = 0;
};
zlib_filefunc64_def zip_stream_functions(ZipStream &stream);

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
    // False, with the reason in `error`, when the directory is not whole
    // (it ends early or runs past its end, an entry of it is damaged) or
    // two entries have one name.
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

private:
    void walk_directory();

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

// Where the event being handled lies in its part: its first byte (counted
// from the part's start), its length, and its bytes as written (a start
// tag with its attributes as they stand). The end of an empty element
// (<a/>) lies at the end of its tag and has no length.
struct XmlEvent {
    uint64_t begin = 0;
    uint64_t size = 0;
    std::string_view bytes;
    uint64_t end() const { return begin + size; }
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
    XmlEvent event;    // the event being handled
    bool utf8 = true;  // false when the part is written in another encoding
};

// The local name of a name parsed with namespaces ("uri|name").
std::string_view local_name(const char *name);

// The value of the attribute with this local name. A relationship id is
// namespaced (r:id), the other attributes read are not: `namespaced` tells
// which to take.
const char *attribute(const char **attributes, std::string_view name, bool namespaced = false);

// "1" and "true" are true, as a workbook writes a boolean setting.
bool is_true(const char *value);

enum class Parsed {
    kRead,
    kMissing,  // no such part
    kDamaged,  // the part cannot be unpacked, or is not well-formed XML
    kRefused,  // it declares a document type, or the handler refused it
};
// Parses the named part into the handler; every outcome but kRead sets
// `error` (the handler's refusal as it stands). The parser is fed so that
// it scans each byte a bounded number of times, however long a token (a
// comment, a text, a tag) runs.
Parsed parse_part(ZipArchive &zip, const std::string &part, XmlHandler &handler, std::string &error);

// ------------------------------------------------------------ tags as written

// The value of an attribute in a start tag as written (`<row r="3"
// spans='1:2'>`): where it begins in the tag, between its quotes, and its
// length; `at` is npos when the tag has no attribute of that (qualified)
// name.
struct TagValue {
    std::size_t at = std::string_view::npos;
    std::size_t size = 0;
    bool found() const { return at != std::string_view::npos; }
};
TagValue tag_attribute(std::string_view tag, std::string_view name);
// Where the element's qualified name ends in its start tag ("<x:row" of
// "<x:row r=\"1\">"), and the prefix of that name with its colon ("x:" or
// "").
std::size_t tag_name_end(std::string_view tag);
std::string tag_prefix(std::string_view tag);
// True for the tag of an empty element (<a/>).
bool tag_is_empty(std::string_view tag);

// A text as XML character data or an attribute value: & < > and quotes
// written as references.
std::string xml_escaped(std::string_view text);

// "B12" as row 11, column 1 (zero-based); false when it is no reference.
bool parse_reference(std::string_view ref, std::size_t &row, std::size_t &column);

// "xl/worksheets/../sharedStrings.xml" as "xl/sharedStrings.xml".
std::string normalised_part(const std::string &path);
// The folder of a part with its slash ("xl/"), or "".
std::string folder_of(const std::string &part);
// The relationships part of a part ("xl/_rels/workbook.xml.rels"; of the
// package, "" gives "_rels/.rels").
std::string relationships_part(const std::string &part);

}  // namespace engine
