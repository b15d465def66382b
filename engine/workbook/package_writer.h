// A workbook's package written again with a few parts changed: every entry
// not changed is copied as it is stored (its compressed bytes, its name,
// time, attributes and extra fields), and a changed part is its old bytes
// with a few ranges replaced, packed anew. The archive goes into a stream
// the caller opened (an OutputFile's temporary file), so that it is put in
// place whole or not at all.
//
//     PackageWriter out(*libraries, file.binary().handle());
//     for (each entry i) copy_entry(zip, i, out, error) or write_edited_part(zip, i, edits, out, error);
//     out.finish(zip, error);
//
// A failed write of the stream sets no pending error: the caller reports
// the failure with the error text, which is then the system's reason ("No
// space left on device").
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "workbook/zip_archive.h"
#include "workbook/zip_stream.h"

namespace engine {

class PackageWriter {
public:
    // Starts an archive at the stream's current position.
    PackageWriter(const PackageLibraries &lib, std::FILE *stream);
    // An archive not finished is closed as it stands (the caller discards it).
    ~PackageWriter();
    PackageWriter(const PackageWriter &) = delete;
    PackageWriter &operator=(const PackageWriter &) = delete;

    bool is_open() const { return zip_ != nullptr; }
    zipFile handle() const { return zip_; }
    const PackageLibraries &libraries() const { return lib_; }
    // Ends the archive with the comment of `from`; false with `error`
    // when it cannot be written.
    bool finish(ZipArchive &from, std::string &error);
    // False, with `error`, once a write of the stream failed.
    bool written(std::string &error) const;

private:
    const PackageLibraries &lib_;
    zipFile zip_;
    ZipStream stream_;
};

// A range of a part's bytes, [begin, end), and what is written in its
// place (begin == end: an insertion).
struct PartEdit {
    uint64_t begin = 0, end = 0;
    std::string text;
    bool operator<(const PartEdit &other) const { return begin != other.begin ? begin < other.begin : end < other.end; }
};

// The edits of the parts written anew, by upper-cased part name.
using PartEdits = std::map<std::string, std::vector<PartEdit>>;

// Copies the entry at this position of the archive into `out` as it is
// stored, once it is checked whole (ZipArchive::check_entry): false, with
// `error` naming the entry, for one that is damaged.
bool copy_entry(ZipArchive &zip, std::size_t entry, PackageWriter &out, std::string &error);

// Writes the part at this position with the edits made (ranges in order,
// none overlapping another); the other bytes are those of the part as it
// is.
bool write_edited_part(ZipArchive &zip, std::size_t entry, std::vector<PartEdit> edits, PackageWriter &out,
                       std::string &error);

}  // namespace engine
