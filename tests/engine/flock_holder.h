// Another process that holds a file as a running command of another
// program does: flock(1) keeps an exclusive lock on it until the holder is
// released (or its time is up, when it lets go by itself).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

class FlockHolder {
public:
    // Holds `path` (an existing file) for at most `seconds`.
    explicit FlockHolder(const std::string &path, int seconds = 600) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            const std::string time = std::to_string(seconds);
            // -o: the lock stays with flock itself, not with the sleep.
            ::execlp("flock", "flock", "-x", "-o", path.c_str(), "sleep", time.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0) return;
        ::setpgid(pid_, pid_);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(held_ = locked(path)) && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~FlockHolder() { release(); }
    FlockHolder(const FlockHolder &) = delete;
    FlockHolder &operator=(const FlockHolder &) = delete;

    // True once the other process held the file.
    bool held() const { return held_; }

    // Lets go at once.
    void release() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // True while some other open file of `path` holds a lock on it.
    static bool locked(const std::string &path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return busy;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};
