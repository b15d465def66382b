// A pipe in the file system that never leaves a test waiting. A reader that
// opens it the blocking way (the fault the tests look for) waits for a
// writer; while a FifoFeeder lives, a thread of the test opens the other end
// as soon as a reader is there, writes `line` and closes it, so such a reader
// gets the line and the end of the file and the test fails instead of
// hanging. The thread never waits itself: it tries every few milliseconds,
// and feeds every reader that comes, until the feeder ends.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoFeeder {
public:
    explicit FifoFeeder(const QString &path, QByteArray line = "x\n")
        : path_(QFile::encodeName(path)), line_(std::move(line)) {
        ok_ = ::mkfifo(path_.constData(), 0600) == 0;
        if (ok_) thread_ = std::thread([this] { feed(); });
    }
    ~FifoFeeder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    FifoFeeder(const FifoFeeder &) = delete;
    FifoFeeder &operator=(const FifoFeeder &) = delete;

    // False when the pipe could not be made.
    bool ok() const { return ok_; }
    // Whether a reader had the pipe open while the feeder lived. (A reader
    // that opens it without waiting may be fed too, in the moment before it
    // closes it again.)
    bool fed() const { return fed_; }

private:
    void feed() {
        // A reader that closes its end before the line is written makes the
        // write fail (EPIPE) rather than end the test with a signal.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        while (!stop_) {
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t written = ::write(fd, line_.constData(), std::size_t(line_.size()));
                ::close(fd);
                fed_ = true;
            } else if (errno != ENXIO) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QByteArray path_;
    QByteArray line_;
    bool ok_ = false;
    std::atomic<bool> fed_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
