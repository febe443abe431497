// Runs a real program for whole-program tests and collects what it wrote and how it ended.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <sys/select.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ProcessResult
{
    int exitCode = -1000; // the program's exit status as a signed byte, or -1000 if it did not exit
    std::string out;
    std::string err;
};

// Runs program with the arguments (without a shell), extra "NAME=value" environment entries added.
inline ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::vector<std::string>& env = {},
                                const std::string& workingDirectory = "")
{
    ProcessResult result;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return result;
    pid_t pid = fork();
    if (pid == 0)
    {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    // Drain both pipes alternately so neither can fill up and block the child.
    char buffer[4096];
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen)
    {
        fd_set fds;
        FD_ZERO(&fds);
        if (outOpen) FD_SET(outPipe[0], &fds);
        if (errOpen) FD_SET(errPipe[0], &fds);
        if (select(std::max(outPipe[0], errPipe[0]) + 1, &fds, nullptr, nullptr, nullptr) < 0)
            break;
        if (outOpen && FD_ISSET(outPipe[0], &fds))
        {
            ssize_t n = read(outPipe[0], buffer, sizeof buffer);
            if (n <= 0) outOpen = false; else result.out.append(buffer, size_t(n));
        }
        if (errOpen && FD_ISSET(errPipe[0], &fds))
        {
            ssize_t n = read(errPipe[0], buffer, sizeof buffer);
            if (n <= 0) errOpen = false; else result.err.append(buffer, size_t(n));
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = static_cast<signed char>(WEXITSTATUS(status));
    return result;
}

inline std::string BinaryPath(const std::string& name)
{
    return std::string(CORVALIS_BINARY_DIR) + "/" + name;
}
