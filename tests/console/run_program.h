// Runs a program with arguments (no shell) and collects its standard output
// and exit code. Standard input is /dev/null. `setup`, when given, runs in
// the child just before the program starts (to set limits, say).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <string>
#include <vector>

struct ProgramResult {
    std::string out;
    int exit_code = -1;
};

using ChildSetup = void (*)();

inline ProgramResult run_program(const std::string &program, const std::vector<std::string> &args,
                                 const std::string &directory = "", ChildSetup setup = nullptr) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], 1);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, 0);
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
        if (setup) setup();
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    ProgramResult result;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, n);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
