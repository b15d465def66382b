// A process id that no process has: that of a child which has ended and
// been waited for (until the system hands the number out again).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

inline pid_t ended_process() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}
