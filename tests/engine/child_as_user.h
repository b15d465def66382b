// Work done in a child process as a user does it, who may not read or
// write every file as root may: the child runs as the user nobody when
// the test runs as root (as anyone else, as that user). What the child
// changes of its own state (the environment, its limits, the engine's
// pending error) stays there; what it answers comes back as text.
//
//     const std::string told = answer_as_user([&] { run(...); return error(); });
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// The text `work` answers in the child; "the child failed" when it could
// not become the user or did not end well.
inline std::string answer_as_user(const std::function<std::string()> &work) {
    int answer[2];
    if (::pipe(answer) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        const std::string told = work();
        ::_exit(::write(answer[1], told.data(), told.size()) == static_cast<ssize_t>(told.size()) ? 0 : 3);
    }
    ::close(answer[1]);
    std::string told;
    char buffer[512];
    for (ssize_t n = 0; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) told.append(buffer, n);
    ::close(answer[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? told : "the child failed";
}
