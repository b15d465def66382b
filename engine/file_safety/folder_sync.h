// Making a rename durable.
//
// A file written whole is synced to the disk and then renamed over its
// target (output_file.h, and the main program's saves). The rename itself
// is a change of the folder: until the folder reaches the disk, a power cut
// may bring the old file back under the name. So after the rename the
// folder is synced too, once per file put in place (never per block).
//
//     renameat(folder, temporary, folder, leaf);
//     if (const int error = sync_folder_at(folder, shown)) ... report error ...
#pragma once

#include <string>
#include <vector>

namespace engine {

// Syncs the open folder `folder` (resolved_name.h) to the disk, which the
// test seam records as `shown`; the folder named `shown` when `folder` is
// -1. 0 when done, or when the folder cannot be synced at all: a file
// system that does not sync folders (EINVAL, ENOTSUP) keeps what it was
// given, and a folder this process may not open for reading (write and
// search permission only) is left to the system. Otherwise the system's
// error number (EIO, say): a rename in it is then in place but may not
// outlast a power cut.
int sync_folder_at(int folder, const std::string &shown);

// For tests: while an object lives, every folder sync is counted with its
// folder, and with `fail_with` other than 0 fails with that error number
// instead of syncing. Seams do not nest.
class FolderSyncSeam {
public:
    explicit FolderSyncSeam(int fail_with = 0);
    ~FolderSyncSeam();
    FolderSyncSeam(const FolderSyncSeam &) = delete;
    FolderSyncSeam &operator=(const FolderSyncSeam &) = delete;

    // The folders synced, in order.
    const std::vector<std::string> &folders() const { return folders_; }

private:
    friend int sync_folder_at(int folder, const std::string &shown);
    int fail_with_;
    std::vector<std::string> folders_;
};

}  // namespace engine
