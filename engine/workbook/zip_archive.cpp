#include "workbook/zip_archive.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "common/files.h"
#include "common/shown_name.h"
#include "common/system_reason.h"
#include "common/text.h"

namespace engine {
namespace {

// Unpacked bytes read at a time.
constexpr unsigned kPieceBytes = 1u << 16;

// The records that end a zip archive: the end record, the locator of the
// 64-bit end record right before it, and that record.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kLocatorSignature = 0x07064b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr std::size_t kEndBytes = 22, kLocatorBytes = 20, kEnd64Bytes = 56;
// The end record begins within the archive's last bytes (its comment is
// at most 65535 bytes long), as far back as the zip library looks.
constexpr uint64_t kEndSearchBytes = 0xffff;
// The fixed part of an entry of the directory, before its name, extra
// field and comment.
constexpr uint64_t kDirectoryEntryBytes = 46;

uint64_t little_endian(const unsigned char *bytes, int count) {
    uint64_t value = 0;
    for (int i = count; i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

// Reads the bytes at `at`; false when they cannot all be read, a failed
// read kept in the stream's error (a place the archive's records give
// wrongly is no failure of the system).
bool read_at(ZipStream &stream, uint64_t at, unsigned char *buffer, std::size_t size) {
    if (::fseeko(stream.file, static_cast<off_t>(at), SEEK_SET) != 0) return false;
    if (std::fread(buffer, 1, size, stream.file) == size) return true;
    if (std::ferror(stream.file) && stream.error == 0) stream.error = errno ? errno : EIO;
    return false;
}

// Where the directory lies as the archive's end record tells it: the
// entries it counts, its offset and its size as recorded.
struct DirectoryEnd {
    uint64_t entries = 0, offset = 0, size = 0;
};

// Reads the end record the zip library reads: the last end record
// signature among the archive's last bytes, or the 64-bit end record its
// locator points to. False when there is none that can be read.
bool read_directory_end(ZipStream &stream, DirectoryEnd &end) {
    std::FILE *file = stream.file;
    if (::fseeko(file, 0, SEEK_END) != 0) return false;
    const off_t length = ::ftello(file);
    if (length < static_cast<off_t>(kEndBytes)) return false;
    const auto size = static_cast<uint64_t>(length);
    const uint64_t tail_begin = size - std::min(size, kEndSearchBytes);
    std::vector<unsigned char> tail(static_cast<std::size_t>(size - tail_begin));
    if (!read_at(stream, tail_begin, tail.data(), tail.size())) return false;
    // The signature nearest the end.
    std::size_t at = tail.size() - 4;
    while (at > 0 && little_endian(&tail[at], 4) != kEndSignature) --at;
    if (little_endian(&tail[at], 4) != kEndSignature || at + kEndBytes > tail.size()) return false;
    const unsigned char *record = &tail[at];
    const uint64_t record_at = tail_begin + at;
    unsigned char locator[kLocatorBytes];
    if (record_at >= kLocatorBytes && read_at(stream, record_at - kLocatorBytes, locator, kLocatorBytes) &&
        little_endian(locator, 4) == kLocatorSignature && little_endian(locator + 4, 4) == 0 &&
        little_endian(locator + 16, 4) == 1) {
        unsigned char end64[kEnd64Bytes];
        if (read_at(stream, little_endian(locator + 8, 8), end64, kEnd64Bytes) &&
            little_endian(end64, 4) == kEnd64Signature) {
            end = {little_endian(end64 + 32, 8), little_endian(end64 + 48, 8), little_endian(end64 + 40, 8)};
            return true;
        }
    }
    end = {little_endian(record + 10, 2), little_endian(record + 16, 4), little_endian(record + 12, 4)};
    return true;
}

}  // namespace

ZipArchive::ZipArchive(const PackageLibraries &lib, const std::string &path)
    : lib_(lib), file_(open_regular_input(path)) {
    if (!file_) {
        refusal_ = with_reason("it cannot be opened", refusal_reason(path));
        return;
    }
    // The library reads the file opened here, so that the directory it
    // walks is the one checked. It seeks from entry to entry: a buffer of
    // the size it reads at a time.
    std::setvbuf(file_, nullptr, _IOFBF, kPieceBytes);
    stream_.file = file_;
    zlib_filefunc64_def functions = zip_stream_functions(stream_);
    zip_ = lib_.unzOpen2_64(path.c_str(), &functions);
    if (zip_)
        walk_directory();
    else if (stream_.error != 0)
        refusal_ = after_read_failure("it cannot be read");
}

ZipArchive::~ZipArchive() {
    if (zip_) lib_.unzClose(zip_);
    if (file_) std::fclose(file_);
}

void ZipArchive::walk_directory() {
    DirectoryEnd end;
    unz_global_info64 global{};
    if (!read_directory_end(stream_, end) || lib_.unzGetGlobalInfo64(zip_, &global) != UNZ_OK ||
        global.number_entry != end.entries) {
        refusal_ = after_read_failure("its zip directory cannot be read");
        return;
    }
    const uint64_t directory_end = end.offset + end.size;
    // Where the next entry of the directory begins as the walk goes.
    uint64_t walked_to = end.offset;
    int at = end.entries == 0 ? UNZ_END_OF_LIST_OF_FILE : lib_.unzGoToFirstFile(zip_);
    for (; at == UNZ_OK; at = lib_.unzGoToNextFile(zip_)) {
        unz_file_info64 info{};
        Entry entry{};
        if (lib_.unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            lib_.unzGetFilePos64(zip_, &entry.position) != UNZ_OK) {
            at = UNZ_BADZIPFILE;
            break;
        }
        entry.name.assign(info.size_filename, '\0');
        if (!entry.name.empty() &&
            lib_.unzGetCurrentFileInfo64(zip_, nullptr, entry.name.data(), entry.name.size(), nullptr, 0, nullptr, 0) !=
                UNZ_OK) {
            at = UNZ_BADZIPFILE;
            break;
        }
        walked_to = entry.position.pos_in_zip_directory + kDirectoryEntryBytes + info.size_filename +
                    info.size_file_extra + info.size_file_comment;
        const auto [named, added] = by_name_.emplace(upper_ascii(entry.name), entries_.size());
        if (!added) {
            const std::string &first = entries_[named->second].name;
            refusal_ = first == entry.name ? "two of its entries are named " + first + ", which a package may not hold"
                                           : "its entries " + first + " and " + entry.name +
                                                 " name one part (letter case aside), which a package may not hold";
            return;
        }
        entries_.push_back(std::move(entry));
    }
    const std::string counted = std::to_string(end.entries);
    if (at != UNZ_END_OF_LIST_OF_FILE && stream_.error != 0) {
        refusal_ = after_read_failure("its zip directory cannot be read");
    } else if (at != UNZ_END_OF_LIST_OF_FILE) {
        refusal_ = walked_to == directory_end
                       ? "its zip directory holds " + std::to_string(entries_.size()) +
                             " entries where its end record counts " + counted
                       : "its zip directory is damaged at its entry " + std::to_string(entries_.size() + 1);
    } else if (walked_to < directory_end) {
        refusal_ = "its zip directory holds more entries than the " + counted + " its end record counts";
    } else if (walked_to > directory_end) {
        refusal_ = "its zip directory runs past the end its end record gives";
    }
}

bool ZipArchive::is_whole(std::string &error) const {
    if (refusal_.empty()) return true;
    error = refusal_;
    return false;
}

bool ZipArchive::has_part(const std::string &name) const { return by_name_.contains(upper_ascii(name)); }

std::string ZipArchive::stored_name(const std::string &name) const {
    const auto p = by_name_.find(upper_ascii(name));
    return p == by_name_.end() ? name : entries_[p->second].name;
}

bool ZipArchive::go_to_entry(std::size_t entry) {
    return entry < entries_.size() && lib_.unzGoToFilePos64(zip_, &entries_[entry].position) == UNZ_OK;
}

ZipArchive::Read ZipArchive::read_part(const std::string &name, const Consume &consume, std::string &error) {
    const auto p = by_name_.find(upper_ascii(name));
    if (p == by_name_.end()) {
        error = "it has no part " + shown_name(name);
        return Read::kMissing;
    }
    return read_entry(p->second, consume, error);
}

ZipArchive::Read ZipArchive::read_entry(std::size_t entry, const Consume &consume, std::string &error) {
    if (entry >= entries_.size()) {
        error = "it has no entry " + std::to_string(entry + 1);
        return Read::kMissing;
    }
    const std::string &name = entries_[entry].name;
    unz_file_info64 info{};
    if (!go_to_entry(entry) ||
        lib_.unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > kMaxPartBytes || lib_.unzOpenCurrentFile(zip_) != UNZ_OK) {
        error = part_failure(name, false);
        return Read::kDamaged;
    }
    return read_open_entry(entry, &consume, kMaxPartBytes, error);
}

bool ZipArchive::check_entry(std::size_t entry, std::string &error) {
    if (entry >= entries_.size()) {
        error = "it has no entry " + std::to_string(entry + 1);
        return false;
    }
    unz_file_info64 info{};
    if (!go_to_entry(entry) ||
        lib_.unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        error = part_failure(entries_[entry].name, false);
        return false;
    }
    // The library compares the local header's method, sizes and checksum
    // with the directory's when it opens the entry.
    if (lib_.unzOpenCurrentFile(zip_) != UNZ_OK) {
        error = part_failure(entries_[entry].name, true);
        return false;
    }
    return read_open_entry(entry, nullptr, info.uncompressed_size, error) == Read::kWhole;
}

ZipArchive::Read ZipArchive::read_open_entry(std::size_t entry, const Consume *consume, uint64_t most,
                                             std::string &error) {
    const std::string &name = entries_[entry].name;
    unz_file_info64 info{};
    const bool known = lib_.unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
    if (!known || !local_name_matches(entry)) {
        lib_.unzCloseCurrentFile(zip_);
        error = part_failure(name, true);
        return Read::kDamaged;
    }
    std::unique_ptr<char[]> piece(new char[kPieceBytes]);
    uint64_t total = 0;
    for (;;) {
        const int got = lib_.unzReadCurrentFile(zip_, piece.get(), kPieceBytes);
        total += got > 0 ? static_cast<uint64_t>(got) : 0;
        if (got < 0 || total > most) break;
        if (consume && !(*consume)(piece.get(), static_cast<std::size_t>(got), got == 0)) {
            lib_.unzCloseCurrentFile(zip_);
            return Read::kStopped;
        }
        if (got == 0) {
            // A checksum that does not match shows at the close.
            if (lib_.unzCloseCurrentFile(zip_) != UNZ_OK || total != info.uncompressed_size) break;
            return Read::kWhole;
        }
    }
    lib_.unzCloseCurrentFile(zip_);
    error = part_failure(name, true);
    return Read::kDamaged;
}

bool ZipArchive::local_name_matches(std::size_t entry) {
    const std::string &name = entries_[entry].name;
    // The local header ends with the name and the extra field, right
    // before the data.
    const uint64_t data = lib_.unzGetCurrentFileZStreamPos64(zip_);
    const int extra = lib_.unzGetLocalExtrafield(zip_, nullptr, 0);
    if (extra < 0 || data < static_cast<uint64_t>(extra) + name.size()) return false;
    std::string local(name.size(), '\0');
    return read_at(stream_,
                   data - static_cast<uint64_t>(extra) - name.size(),
                   reinterpret_cast<unsigned char *>(local.data()),
                   local.size()) &&
           local == name;
}

std::string ZipArchive::part_failure(const std::string &name, bool damaged) const {
    if (stream_.error != 0) return after_read_failure("its part " + shown_name(name) + " cannot be read");
    return "its part " + shown_name(name) + (damaged ? " is damaged" : " cannot be read");
}

std::string ZipArchive::after_read_failure(const std::string &what) const {
    return stream_.error != 0 ? with_reason(what, stream_.error) : what;
}

}  // namespace engine
