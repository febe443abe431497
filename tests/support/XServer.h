// An X server of the test's own (Xvfb on a free display), for tests whose windows must not meet
// the windows of tests running beside them. Stopped by its process id.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class XServer
{
public:
    // screen: "WIDTHxHEIGHTxDEPTH"
    explicit XServer(const std::string& screen = "1024x768x24")
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0)
        {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // -noreset: by default the server resets whenever its last client leaves (the
            // readiness probe below, a short-lived xdotool) and refuses clients meanwhile.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd wait = {fds[0], POLLIN, 0};
        while (m_pid > 0 && poll(&wait, 1, 20000) > 0)
        {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty() && WaitForClient(number))
            m_display = ":" + number;
    }

    ~XServer()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool IsRunning() const { return !m_display.empty(); }
    // ":N", or empty when the server could not start.
    const std::string& GetDisplay() const { return m_display; }

private:
    // Until the server lets a client in: a socket that takes a connect says less than a
    // connection setup the server answers.
    static bool WaitForClient(const std::string& number)
    {
        const std::string path = "/tmp/.X11-unix/X" + number;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do
        {
            if (AcceptsClient(path))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // The X connection setup as a client without credentials sends it (little-endian,
    // protocol 11.0); the first byte of the reply is 1 when the server lets the client in.
    static bool AcceptsClient(const std::string& path)
    {
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return false;
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        unsigned char status = 0;
        pollfd reply = {s, POLLIN, 0};
        const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                        send(s, setup, sizeof setup, MSG_NOSIGNAL) == ssize_t(sizeof setup) &&
                        poll(&reply, 1, 2000) > 0 && read(s, &status, 1) == 1 && status == 1;
        close(s);
        return ok;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

// Makes a running server the process's DISPLAY while it lives, then puts the previous value back.
// SDL reads DISPLAY when video starts, so keep video down when this starts and ends.
class ScopedDisplay
{
public:
    explicit ScopedDisplay(const XServer& server)
    {
        if (!server.IsRunning())
            return;
        const char* previous = std::getenv("DISPLAY");
        m_bHadDisplay = previous != nullptr;
        if (previous)
            m_previous = previous;
        m_bSet = setenv("DISPLAY", server.GetDisplay().c_str(), 1) == 0;
    }

    ~ScopedDisplay()
    {
        if (!m_bSet)
            return;
        if (m_bHadDisplay)
            setenv("DISPLAY", m_previous.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    ScopedDisplay(const ScopedDisplay&) = delete;
    ScopedDisplay& operator=(const ScopedDisplay&) = delete;

private:
    std::string m_previous;
    bool m_bHadDisplay = false;
    bool m_bSet = false;
};
