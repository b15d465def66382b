// Another process that holds a file as a running command of another
// program does: a child process keeps an exclusive lock on the file's
// claim (".<name>.veldra-hold" beside it, made with mode 600 when it is not
// there, as a hold makes it) until the holder is released (or its time is
// up, when it lets go by itself). Like a command killed outright, it
// leaves the claim, which the next hold of the file removes.
//
// The child holds the lock itself, alone: once it has been waited for, the
// file is free. (Through flock(1) the lock was shared for a moment with the
// command it starts, which could outlive flock by a moment when both were
// killed, so that the next holder saw the old lock and took it for its own.)
#pragma once

#include <fcntl.h>
#include <grp.h>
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
    // Holds `path` for at most `seconds`.
    explicit FlockHolder(const std::string &path, int seconds = 600) {
        const std::string claim = claim_of(path);
        const char *name = claim.c_str();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only what may be called between fork and exec. The test's own
            // signal handlers (which remove its temporary files) are not
            // the child's, and neither are its open files: a lock the test
            // holds would otherwise last until the child ends.
            ::signal(SIGTERM, SIG_DFL);
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGHUP, SIG_DFL);
            if (::close_range(3, ~0U, 0) != 0)
                for (int open_fd = 3; open_fd < 65536; ++open_fd) ::close(open_fd);
            const int fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_CREAT | O_NOFOLLOW, 0600);
            if (fd < 0) ::_exit(127);
            while (::flock(fd, LOCK_EX) != 0)
                if (errno != EINTR) ::_exit(127);
            for (unsigned left = static_cast<unsigned>(seconds); left > 0;) left = ::sleep(left);
            ::_exit(0);
        }
        if (pid_ < 0) return;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(held_ = locked(path)) && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~FlockHolder() { release(); }
    FlockHolder(const FlockHolder &) = delete;
    FlockHolder &operator=(const FlockHolder &) = delete;

    // True once the other process held the file.
    bool held() const { return held_; }
    // The holding process.
    pid_t pid() const { return pid_; }

    // Lets go at once.
    void release() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) continue;
        pid_ = -1;
    }

    // The claim of the file `path`.
    static std::string claim_of(const std::string &path) {
        const std::size_t slash = path.find_last_of('/');
        const std::size_t leaf = slash == std::string::npos ? 0 : slash + 1;
        return path.substr(0, leaf) + "." + path.substr(leaf) + ".veldra-hold";
    }

    // True while some other open file of the claim of `path` holds a lock
    // on it: while a command holds the file.
    static bool locked(const std::string &path) {
        const int fd = ::open(claim_of(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return busy;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};
