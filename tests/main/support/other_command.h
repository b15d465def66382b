// Another process's command that changes or creates a file, for the tests
// of what the program does meanwhile: from its start it holds the file (or
// the claim of a new one) as the engine's commands do
// (engine/file_safety/file_hold.h), works a moment, puts its result in place and
// lets go.
#pragma once

#include "file_safety/file_hold.h"
#include "file_safety/output_file.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class OtherCommand {
public:
    OtherCommand(const QString &path, const QByteArray &result) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        if (::pipe(go_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string file = QFile::encodeName(path).toStdString();
            engine::FileHold hold;
            const char held = hold.take(file) == engine::HoldOutcome::kHeld && hold.holds() ? 'h' : 'n';
            char order = 0;
            if (::write(ready[1], &held, 1) != 1) ::_exit(1);
            // Works until told, or for a moment: long enough for a save
            // that does not wait to be over.
            pollfd told{go_[0], POLLIN, 0};
            const bool abandon = ::poll(&told, 1, 200) == 1 && ::read(go_[0], &order, 1) == 1 && order == 'x';
            engine::OutputFile out;
            if (!abandon && out.create(file) &&
                engine::file_write_exactly(out.binary(), result.constData(), result.size()))
                out.commit();
            hold.release();
            ::_exit(0);
        }
        ::close(ready[1]);
        char held = 0;
        held_ = ::read(ready[0], &held, 1) == 1 && held == 'h';
        ::close(ready[0]);
    }
    ~OtherCommand() { end(false); }
    OtherCommand(const OtherCommand &) = delete;
    OtherCommand &operator=(const OtherCommand &) = delete;

    bool held() const { return held_; }
    // Waits for the command's end; `abandon` ends it without its result.
    void end(bool abandon) {
        if (pid_ <= 0) return;
        const char order = abandon ? 'x' : 'r';
        if (::write(go_[1], &order, 1) != 1) {
            // It ended already.
        }
        ::waitpid(pid_, nullptr, 0);
        ::close(go_[0]);
        ::close(go_[1]);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int go_[2] = {-1, -1};
    bool held_ = false;
};
