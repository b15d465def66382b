// The parts of a workbook's zip archive, parsed as XML while they are
// unpacked (zip_archive.h): the layer under the workbook units
// (workbook_extension.h). A part's parse stops as soon as its handler has
// seen enough, so a small archive that unpacks to hundreds of megabytes
// costs no more than what was read before the stop. Every event tells
// where it lies in the part, so that a part can be written again with a
// few elements changed and every other byte as it was (xml_tags.h reads
// the tags as written).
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
#include <string>
#include <string_view>

#include "workbook/zip_archive.h"

namespace engine {

// Where the event being handled lies in its part: its first byte (counted
// from the part's start), its length, and its bytes as written (a start
// tag with its attributes as they stand). The end of an empty element
// (<a/>) lies at the end of its tag and has no length. For an element,
// `space` is its namespace ("" for none).
struct XmlEvent {
    uint64_t begin = 0;
    uint64_t size = 0;
    std::string_view bytes;
    std::string_view space;
    uint64_t end() const { return begin + size; }
};

// An element of a part: its first byte and the byte after it.
struct ElementPlace {
    uint64_t begin = 0, end = 0;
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

// The local name of a name parsed with namespaces ("uri|name"), and its
// namespace ("uri"; "" for none).
std::string_view local_name(const char *name);
std::string_view namespace_of(const char *name);

// The namespaces of a workbook's own elements (of its transitional and its
// strict form).
constexpr std::string_view kSpreadsheetNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kStrictSpreadsheetNamespace = "http://purl.oclc.org/ooxml/spreadsheetml/main";
bool is_spreadsheet_namespace(std::string_view space);

// The value of the attribute with this local name. A relationship id is
// namespaced (r:id), the other attributes read are not: `namespaced` tells
// which to take.
const char *attribute(const char **attributes, std::string_view name, bool namespaced = false);

// An attribute's whole number ("12"); false when it is none.
bool read_count(const char *text, std::size_t &value);

// "1" and "true" are true, as a workbook writes a boolean setting.
bool is_true(const char *value);

enum class Parsed {
    kRead,
    kMissing,  // no such part
    kDamaged,  // the part cannot be unpacked, or is not well-formed XML
    kRefused,  // it declares a document type, or the handler refused it
};
// Whether a part may be written again with edits, which are written in
// UTF-8: false, with `error` saying so, for a part written in another
// encoding (`utf8` false, as its handler found it).
bool written_in_utf8(bool utf8, const std::string &part, std::string &error);

// Parses the named part into the handler; every outcome but kRead sets
// `error` (the handler's refusal as it stands). The parser is fed so that
// it scans each byte a bounded number of times, however long a token (a
// comment, a text, a tag) runs.
Parsed parse_part(ZipArchive &zip, const std::string &part, XmlHandler &handler, std::string &error);

}  // namespace engine
