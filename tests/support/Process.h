// Runs real programs for whole-program tests: to completion with everything they wrote, or in the
// background with their output read line by line while they run.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ProcessResult
{
    int exitCode = -1000; // the program's exit status as a signed byte, or -1000 if it did not exit
    long peakKilobytes = 0; // the program's peak resident set
    std::string out;
    std::string err;
};

// Starts program with the arguments (no shell) and extra "NAME=value" environment entries, its
// standard output on outFd and, when errFd is not -1, its standard error on errFd. The caller's
// ends of the pipes (closeInChild) are closed in the child.
inline pid_t SpawnProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env, int outFd, int errFd,
                          const std::vector<int>& closeInChild,
                          const std::string& workingDirectory = "")
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    dup2(outFd, 1);
    if (errFd >= 0)
        dup2(errFd, 2);
    for (int fd : closeInChild)
        close(fd);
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

inline int ExitCodeOf(int status)
{
    return WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000;
}

// Runs the program to its end and collects both outputs.
inline ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::vector<std::string>& env = {},
                                const std::string& workingDirectory = "")
{
    ProcessResult result;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return result;
    pid_t pid = SpawnProcess(program, args, env, outPipe[1], errPipe[1],
                             {outPipe[0], errPipe[0], outPipe[1], errPipe[1]}, workingDirectory);
    close(outPipe[1]);
    close(errPipe[1]);
    // Drain both pipes alternately so neither can fill up and block the child.
    char buffer[4096];
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen)
    {
        fd_set fds;
        FD_ZERO(&fds);
        if (outOpen)
            FD_SET(outPipe[0], &fds);
        if (errOpen)
            FD_SET(errPipe[0], &fds);
        if (select(std::max(outPipe[0], errPipe[0]) + 1, &fds, nullptr, nullptr, nullptr) < 0)
            break;
        if (outOpen && FD_ISSET(outPipe[0], &fds))
        {
            ssize_t n = read(outPipe[0], buffer, sizeof buffer);
            if (n <= 0)
                outOpen = false;
            else
                result.out.append(buffer, size_t(n));
        }
        if (errOpen && FD_ISSET(errPipe[0], &fds))
        {
            ssize_t n = read(errPipe[0], buffer, sizeof buffer);
            if (n <= 0)
                errOpen = false;
            else
                result.err.append(buffer, size_t(n));
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    if (pid > 0)
    {
        struct rusage usage = {};
        wait4(pid, &status, 0, &usage);
        result.peakKilobytes = usage.ru_maxrss;
    }
    result.exitCode = pid > 0 ? ExitCodeOf(status) : -1000;
    return result;
}

inline std::string BinaryPath(const std::string& name)
{
    return std::string(CORVALIS_BINARY_DIR) + "/" + name;
}

// A program started in the background whose standard output is read line by line while it
// runs, so a test can wait for a sign of life and then act on it. Standard error is inherited.
class ChildProcess
{
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {})
    {
        int outPipe[2];
        if (pipe(outPipe) != 0)
            return;
        m_pid = SpawnProcess(program, args, env, outPipe[1], -1, {outPipe[0], outPipe[1]});
        close(outPipe[1]);
        m_out = outPipe[0];
    }

    ~ChildProcess()
    {
        if (m_pid > 0 && !m_bReaped)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads output until a line equal to `line` arrives; false on timeout or end of output.
    bool WaitForLine(const std::string& line, int milliseconds)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;)
        {
            if (TakeLines(&line))
                return true;
            if (!ReadSome(MillisecondsUntil(deadline)))
                return false;
        }
    }

    // Reads output until a line starting with `prefix` arrives that no earlier call returned;
    // that line, or "" on timeout or end of output.
    std::string WaitForLineStarting(const std::string& prefix, int milliseconds)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;)
        {
            TakeLines(nullptr);
            for (; m_nScanned < m_lines.size(); ++m_nScanned)
                if (m_lines[m_nScanned].compare(0, prefix.size(), prefix) == 0)
                    return m_lines[m_nScanned++];
            if (!ReadSome(MillisecondsUntil(deadline)))
                return "";
        }
    }

    // Waits for the exit and returns the exit status as a signed byte, or -1000 when the program
    // has not ended in time (it keeps running; the destructor kills it).
    int Wait(int milliseconds)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do
        {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_bReaped = true;
                while (ReadSome(0))
                {
                }
                TakeLines(nullptr);
                return ExitCodeOf(status);
            }
            ReadSome(20);
        } while (MillisecondsUntil(deadline) > 0);
        return -1000;
    }

    // Every complete line read so far.
    const std::vector<std::string>& GetLines() const { return m_lines; }
    pid_t GetPid() const { return m_pid; }

    // Sends a signal to the program while it runs.
    void Signal(int signal)
    {
        if (m_pid > 0 && !m_bReaped)
            kill(m_pid, signal);
    }

private:
    static int MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
    {
        return static_cast<int>(
            std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now())
                                       .count()));
    }

    // Moves complete lines from the buffer to the line list, stopping after `wanted` if given.
    bool TakeLines(const std::string* wanted)
    {
        size_t start = 0, end;
        bool found = false;
        while (!found && (end = m_buffer.find('\n', start)) != std::string::npos)
        {
            m_lines.push_back(m_buffer.substr(start, end - start));
            start = end + 1;
            found = wanted && m_lines.back() == *wanted;
        }
        m_buffer.erase(0, start);
        return found;
    }

    bool ReadSome(int milliseconds)
    {
        pollfd p = {m_out, POLLIN, 0};
        if (m_out < 0 || poll(&p, 1, milliseconds) <= 0)
            return false;
        char chunk[4096];
        ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        m_buffer.append(chunk, size_t(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    bool m_bReaped = false;
    size_t m_nScanned = 0; // lines WaitForLineStarting has looked at
    std::string m_buffer;
    std::vector<std::string> m_lines;
};
