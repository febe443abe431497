// An X server of the test's own (Xvfb on a free display), for tests whose windows must not meet
// the windows of tests running beside them. Stopped by its process id.
#pragma once

#include <csignal>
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
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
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
        if (!number.empty() && WaitForSocket(number))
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
    static bool WaitForSocket(const std::string& number)
    {
        const std::string path = "/tmp/.X11-unix/X" + number;
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            int s = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            path.copy(address.sun_path, sizeof(address.sun_path) - 1);
            const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            close(s);
            if (ok)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    pid_t m_pid = -1;
    std::string m_display;
};
