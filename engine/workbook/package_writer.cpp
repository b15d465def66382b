/*
 * Writes a new zip archive through the zip library of PackageLibraries, in this order: construct,
 * one call per entry, finish. copy_entry reopens a source entry in raw mode and moves its
 * compressed bytes unchanged, closing the new entry with the source's size and CRC.
 * write_edited_part compresses a part anew while streaming its bytes and splicing in sorted edits.
 * Both keep the entry's name, time, attributes and extra fields, less the 64-bit size blocks the
 * library writes itself. A failed write is reported with the stream's recorded error or the reason
 * in errno, which is cleared before each library call.
 */
#include "workbook/package_writer.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "common/shown_name.h"
#include "common/system_reason.h"

namespace engine {
namespace {

// Pieces of 64 KiB are read and written at a time.
constexpr unsigned kPieceBytes = 1u << 16;
// The extra field that carries 64-bit sizes: the zip library writes its
// own where a size needs it.
constexpr unsigned kZip64Extra = 0x0001;
// An entry stored without compression.
constexpr int kStored = 0;

// An extra field without its 64-bit sizes block.
std::string without_zip64(const std::string &extra) {
    std::string kept;
    std::size_t at = 0;
    // Each block is a two-byte id and a two-byte size, little-endian, then its data: a block of id
    // 1 and size 16 moves at on by 20 and is dropped.
    while (at + 4 <= extra.size()) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(extra[i])); };
        const unsigned id = byte(at) | byte(at + 1) << 8;
        const std::size_t size = byte(at + 2) | byte(at + 3) << 8;
        // A block running past the end stops the walk, and it is dropped with anything after it.
        if (at + 4 + size > extra.size()) break;
        if (id != kZip64Extra) kept.append(extra, at, 4 + size);
        at += 4 + size;
    }
    return kept;
}

// The reason of a write that failed, as the system gives it.
std::string write_failure() { return system_reason(errno); }

// The current entry of the archive as stored: what a copy keeps.
struct StoredEntry {
    unz_file_info64 info{};
    std::string name, central_extra, comment;

    bool read(ZipArchive &zip, std::size_t entry, std::string &error) {
        const PackageLibraries &lib = zip.libraries();
        if (!zip.go_to_entry(entry) ||
            lib.unzGetCurrentFileInfo64(zip.handle(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            error = zip.part_failure(zip.entry_name(entry), false);
            return false;
        }
        // info from the first call gives the lengths of the buffers that the second call fills.
        name.assign(info.size_filename, '\0');
        central_extra.assign(info.size_file_extra, '\0');
        comment.assign(info.size_file_comment, '\0');
        if (lib.unzGetCurrentFileInfo64(zip.handle(),
                                        &info,
                                        name.data(),
                                        name.size(),
                                        central_extra.data(),
                                        central_extra.size(),
                                        comment.data(),
                                        comment.size()) != UNZ_OK) {
            error = zip.part_failure(zip.entry_name(entry), false);
            return false;
        }
        central_extra = without_zip64(central_extra);
        return true;
    }

    // Opens the entry in the new archive: `raw` for bytes as stored.
    bool open_in(PackageWriter &out, const std::string &local_extra, bool raw, int method, int level) const {
        zip_fileinfo zi{};
        zi.dosDate = info.dosDate;
        zi.internal_fa = info.internal_fa;
        zi.external_fa = info.external_fa;
        // Sizes at or above 0xffffffff need the 64-bit form, which the last argument asks for.
        const bool large = info.uncompressed_size >= 0xffffffffu || info.compressed_size >= 0xffffffffu;
        // With raw set, the library takes bytes already compressed by method; otherwise it
        // compresses them itself at level, as raw deflate.
        return out.libraries().zipOpenNewFileInZip4_64(
                   out.handle(),
                   name.c_str(),
                   &zi,
                   local_extra.empty() ? nullptr : local_extra.data(),
                   static_cast<uInt>(local_extra.size()),
                   central_extra.empty() ? nullptr : central_extra.data(),
                   static_cast<uInt>(central_extra.size()),
                   comment.empty() ? nullptr : comment.c_str(),
                   method,
                   level,
                   raw ? 1 : 0,
                   -MAX_WBITS,
                   DEF_MEM_LEVEL,
                   Z_DEFAULT_STRATEGY,
                   nullptr,
                   0,
                   info.version,
                   info.flag & ~0x000Fu,  // the library sets the bits of encryption, level and sizes
                   large ? 1 : 0) == ZIP_OK;
    }
};

}  // namespace

PackageWriter::PackageWriter(const PackageLibraries &lib, std::FILE *stream)
    : lib_(lib), zip_(nullptr), stream_{stream, 0} {
    zlib_filefunc64_def functions = zip_stream_functions(stream_);
    // With an empty name, the archive goes to the stream through its functions. zip_ stays null
    // when opening fails, as is_open shows.
    zip_ = lib_.zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
}

PackageWriter::~PackageWriter() {
    // Only an archive never finished is still open here.
    if (zip_) lib_.zipClose(zip_, nullptr);
}

bool PackageWriter::finish(ZipArchive &from, std::string &error) {
    error.clear();
    std::string comment;
    unz_global_info64 global{};
    // The source's archive comment is carried over; a failed read of it leaves none.
    if (lib_.unzGetGlobalInfo64(from.handle(), &global) == UNZ_OK && global.size_comment > 0) {
        comment.assign(global.size_comment, '\0');
        const int got = lib_.unzGetGlobalComment(from.handle(), comment.data(), comment.size());
        comment.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    errno = 0;
    const int closed = lib_.zipClose(zip_, comment.empty() ? nullptr : comment.c_str());
    // Cleared whatever the result, so the destructor never closes the archive a second time.
    zip_ = nullptr;
    if (closed != ZIP_OK || !written(error)) {
        // The stream's recorded error comes first; otherwise the reason in errno, which was
        // cleared before the close.
        if (error.empty()) error = write_failure();
        return false;
    }
    return true;
}

bool PackageWriter::written(std::string &error) const {
    if (stream_.error == 0) return true;
    error = system_reason(stream_.error);
    return false;
}

bool copy_entry(ZipArchive &zip, std::size_t index, PackageWriter &out, std::string &error) {
    const PackageLibraries &lib = zip.libraries();
    const std::string &name = zip.entry_name(index);
    // An entry is copied as it is stored only once it is known whole: a
    // damaged package is refused rather than passed on.
    if (!zip.check_entry(index, error)) return false;
    StoredEntry entry;
    if (!entry.read(zip, index, error)) return false;
    int method = 0, level = 0;
    // In raw mode, reads give the stored bytes, and method and level come back as those of the
    // source.
    if (lib.unzOpenCurrentFile2(zip.handle(), &method, &level, 1) != UNZ_OK) {
        error = zip.part_failure(name, false);
        return false;
    }
    // A first call with no buffer gives the length of the local extra field.
    const int local_size = lib.unzGetLocalExtrafield(zip.handle(), nullptr, 0);
    std::string local(local_size > 0 ? static_cast<std::size_t>(local_size) : 0, '\0');
    if (!local.empty()) lib.unzGetLocalExtrafield(zip.handle(), local.data(), static_cast<unsigned>(local.size()));
    errno = 0;
    if (!entry.open_in(out, without_zip64(local), true, method, level)) {
        lib.unzCloseCurrentFile(zip.handle());
        error = write_failure();
        return false;
    }
    std::unique_ptr<char[]> piece(new char[kPieceBytes]);
    uint64_t copied = 0;
    for (;;) {
        const int got = lib.unzReadCurrentFile(zip.handle(), piece.get(), kPieceBytes);
        if (got < 0) {
            lib.unzCloseCurrentFile(zip.handle());
            error = zip.part_failure(name, true);
            return false;
        }
        if (got == 0) break;
        copied += static_cast<uint64_t>(got);
        errno = 0;
        if (lib.zipWriteInFileInZip(out.handle(), piece.get(), static_cast<unsigned>(got)) != ZIP_OK) {
            lib.unzCloseCurrentFile(zip.handle());
            error = write_failure();
            return false;
        }
    }
    lib.unzCloseCurrentFile(zip.handle());
    // A raw copy must give exactly the compressed size the directory records; fewer bytes mean a
    // damaged entry.
    if (copied != entry.info.compressed_size) {
        error = zip.part_failure(name, true);
        return false;
    }
    errno = 0;
    // Compressed bytes alone cannot give the library the size and CRC, so the source's are passed.
    if (lib.zipCloseFileInZipRaw64(out.handle(), entry.info.uncompressed_size, entry.info.crc) != ZIP_OK) {
        error = write_failure();
        return false;
    }
    return true;
}

bool write_edited_part(ZipArchive &zip, std::size_t index, std::vector<PartEdit> edits, PackageWriter &out,
                       std::string &error) {
    const PackageLibraries &lib = zip.libraries();
    const std::string &name = zip.entry_name(index);
    StoredEntry entry;
    if (!entry.read(zip, index, error)) return false;
    // Sorted by begin, then by end, so the walk meets the edits in order and an insertion comes
    // before a replacement at the same offset.
    std::sort(edits.begin(), edits.end());
    errno = 0;
    // A stored part stays stored; any other is deflated at the default level.
    if (!entry.open_in(
            out, "", false, entry.info.compression_method == kStored ? kStored : Z_DEFLATED, Z_DEFAULT_COMPRESSION)) {
        error = write_failure();
        return false;
    }
    bool written = true;
    // After one failed write every later put fails too, and empty writes are skipped.
    const auto put = [&](const char *data, std::size_t size) {
        errno = 0;
        if (written && size > 0 && lib.zipWriteInFileInZip(out.handle(), data, static_cast<unsigned>(size)) != ZIP_OK)
            written = false;
        return written;
    };
    // Walks the part's bytes, each piece at `at`: bytes outside the edits
    // are copied, an edit's text written where its range begins.
    uint64_t at = 0;
    std::size_t next = 0;
    const ZipArchive::Read read = zip.read_entry(
        index,
        [&](const char *data, std::size_t size, bool) {
            const uint64_t piece_end = at + size;
            uint64_t cursor = at;
            // A piece of no bytes still writes the edits that begin at or before the cursor; an
            // insertion at the part's very end, with begin equal to its size, is reached in no
            // other way.
            while (cursor < piece_end || (size == 0 && next < edits.size() && edits[next].begin <= cursor)) {
                if (next < edits.size() && edits[next].begin <= cursor) {
                    const PartEdit &e = edits[next];
                    // Text is written only where the edit begins; an edit carried on from an
                    // earlier piece only skips bytes.
                    if (e.begin == cursor && !put(e.text.data(), e.text.size())) return false;
                    if (e.end > cursor) {
                        // Edit [100, 300) over pieces of 256 bytes: the first piece writes its
                        // text at 100, then stops at 256 with next unchanged; the second piece
                        // skips to 300 and moves on.
                        cursor = std::min(e.end, piece_end);
                        if (cursor < e.end) break;  // the range goes on in the next piece
                    }
                    ++next;
                    continue;
                }
                // Bytes are copied up to the next edit's begin or the piece's end, whichever comes
                // first.
                const uint64_t stop = next < edits.size() ? std::min(edits[next].begin, piece_end) : piece_end;
                if (!put(data + (cursor - at), static_cast<std::size_t>(stop - cursor))) return false;
                cursor = stop;
            }
            at = piece_end;
            return true;
        },
        error);
    if (read != ZipArchive::Read::kWhole) {
        // kStopped means the callback refused after a failed write; other results keep the error
        // the read gave.
        if (read == ZipArchive::Read::kStopped) error = write_failure();
        return false;
    }
    // Edits left over begin beyond the bytes that were read.
    if (next != edits.size()) {
        error = "its part " + shown_name(name) + " changed while it was read";
        return false;
    }
    errno = 0;
    // Not raw, so the library works out the size and CRC itself.
    if (lib.zipCloseFileInZip(out.handle()) != ZIP_OK) {
        error = write_failure();
        return false;
    }
    return true;
}

}  // namespace engine
