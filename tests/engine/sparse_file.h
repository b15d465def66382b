// Sparse files for the tests of writes that must keep holes holes: a file
// with data at its start and its end and a hole in between, and the room a
// file takes on its disk.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

// A file whose data is `data` at its start and at its end, `size` bytes
// long, with a hole in between.
inline void write_sparse_file(const std::string &p, const std::string &data, off_t size) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), size - static_cast<off_t>(data.size())),
              static_cast<ssize_t>(data.size()));
    ::close(fd);
}

// The room a file takes on its disk, in bytes; -1 when it is not there.
inline off_t room_on_disk(const std::string &p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_blocks * 512 : -1;
}
