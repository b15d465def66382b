/*
 * Builds the zip library's file functions over a ZipStream's already open file, so that the
 * library reads, writes, seeks and tells through it while the owner alone opens and closes it.
 * Open hands back `opaque`, which is set to the stream, so every other callback receives the
 * stream as its handle. The first failed read or write is kept in `error`.
 */
#include "workbook/zip_stream.h"

#include <sys/types.h>

#include <cerrno>

#include "common/files.h"

namespace engine {

zlib_filefunc64_def zip_stream_functions(ZipStream &stream) {
    zlib_filefunc64_def f{};
    f.zopen64_file = [](voidpf opaque, const void *, int) -> voidpf { return opaque; };
    f.zread_file = [](voidpf, voidpf s, void *buffer, uLong size) -> uLong {
        auto *stream = static_cast<ZipStream *>(s);
        const std::size_t got = std::fread(buffer, 1, size, stream->file);
        // Only a short read with the file's error flag set counts as a failure; reaching the end
        // of the file leaves `error` at 0.
        if (got < size && std::ferror(stream->file) && stream->error == 0) stream->error = errno ? errno : EIO;
        return got;
    };
    f.zwrite_file = [](voidpf, voidpf s, const void *buffer, uLong size) -> uLong {
        auto *stream = static_cast<ZipStream *>(s);
        errno = 0;
        // Once a write has failed, later writes are skipped. Either way the full size is reported
        // as written.
        if (stream->error == 0 && !write_stream(stream->file, buffer, size)) stream->error = errno ? errno : EIO;
        return size;
    };
    f.ztell64_file = [](voidpf, voidpf s) -> ZPOS64_T {
        const off_t at = ::ftello(static_cast<ZipStream *>(s)->file);
        return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
    };
    f.zseek64_file = [](voidpf, voidpf s, ZPOS64_T offset, int origin) -> long {
        const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                           : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                              : SEEK_SET;
        return ::fseeko(static_cast<ZipStream *>(s)->file, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
    };
    // Does nothing, since the owner closes the file.
    f.zclose_file = [](voidpf, voidpf) -> int { return 0; };
    f.zerror_file = [](voidpf, voidpf) -> int { return 0; };
    f.opaque = &stream;
    return f;
}

}  // namespace engine
