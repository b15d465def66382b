// The stream the zip library reads or writes a workbook's archive
// through: a file its owner opened and closes, so that the archive read is
// the file checked (zip_archive.h) and the archive written goes into an
// output's temporary file (package_writer.h).
//
//     ZipStream stream{file};
//     zlib_filefunc64_def functions = zip_stream_functions(stream);
//     zipFile zip = lib.zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
#pragma once

#include <cstdio>

#include "workbook/workbook_libraries.h"

namespace engine {

// Every write passes through write_stream, as the engine's writes do; a
// failed one is kept in `error` (errno; 0: none) and told to the library
// as done: the library leaks what it holds for an entry when a write fails
// as the entry opens, and the archive is discarded anyway. A read that
// fails (not one that meets the end of the file) is kept in `error` too,
// so that the refusal of what could not be read gives the system's reason.
struct ZipStream {
    std::FILE *file = nullptr;
    int error = 0;
};

// The zip library's file functions over the stream, which must outlive
// the archive opened with them.
zlib_filefunc64_def zip_stream_functions(ZipStream &stream);

}  // namespace engine
