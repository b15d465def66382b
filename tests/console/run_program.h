// Runs a program with arguments (no shell) as a child process, in a folder
// when one is given: `run_program` collects its standard output and exit
// code; `start_program` starts it with its output discarded and
// `exit_code` waits for its end. Standard input is /dev/null, standard
// error the test's own. `setup`, when given, runs in the child just before
// the program starts (to set limits or signal actions, say); `heard`, when
// given, is called with all the output so far each time more of it comes,
// so that a test can answer what the program says when it says it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <functional>
#include <string>
#include <vector>

struct ProgramResult {
    std::string out;
    int exit_code = -1;
};

using ChildSetup = void (*)();

namespace program_child {

// In the child, its standard input and output in place: goes to the
// folder, runs `setup` and becomes the program; exits with 127 where that
// fails.
[[noreturn]] inline void become(const std::string &program, const std::vector<std::string> &args,
                                const std::string &directory, ChildSetup setup) {
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(127);
    if (setup) setup();
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

}  // namespace program_child

// Waits for the end of a started program: its exit code, or -1 when a
// signal ended it or it was never started.
inline int exit_code(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the program, its output discarded; its process id (-1 when no
// process could be made), for `exit_code` or for a signal.
inline pid_t start_program(const std::string &program, const std::vector<std::string> &args,
                           const std::string &directory = "", ChildSetup setup = nullptr) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null_fd = ::open("/dev/null", O_RDWR);
        ::dup2(null_fd, 0);
        ::dup2(null_fd, 1);
        program_child::become(program, args, directory, setup);
    }
    return pid;
}

inline ProgramResult run_program(const std::string &program, const std::vector<std::string> &args,
                                 const std::string &directory = "", ChildSetup setup = nullptr,
                                 const std::function<void(const std::string &)> &heard = nullptr) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_fds[1], 1);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        const int null_fd = ::open("/dev/null", O_RDONLY);
        ::dup2(null_fd, 0);
        program_child::become(program, args, directory, setup);
    }
    ::close(pipe_fds[1]);
    ProgramResult result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
        result.out.append(buffer, n);
        if (heard) heard(result.out);
    }
    ::close(pipe_fds[0]);
    result.exit_code = exit_code(pid);
    return result;
}
