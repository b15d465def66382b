/*
 * Syncs a folder to disk after a rename, by its descriptor or by name. While a FolderSyncSeam
 * lives, it records the folder and returns the seam's error instead.
 */
#include "folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace engine {
namespace {

FolderSyncSeam *seam = nullptr;

}  // namespace

int sync_folder_at(int folder, const std::string &shown) {
    if (seam) {
        seam->folders_.push_back(shown);
        return seam->fail_with_;
    }
    const int fd = folder < 0 ? ::open(shown.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                              : ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    int error = 0;
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // EINTR retries the sync; EINVAL and ENOTSUP leave error at 0, so those file systems count
        // as synced.
        if (errno != EINVAL && errno != ENOTSUP) error = errno;
        break;
    }
    ::close(fd);
    return error;
}

FolderSyncSeam::FolderSyncSeam(int fail_with) : fail_with_(fail_with) { seam = this; }

FolderSyncSeam::~FolderSyncSeam() { seam = nullptr; }

}  // namespace engine
