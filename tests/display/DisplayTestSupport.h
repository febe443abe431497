// Shared pieces of the display tests: which SDL driver runs, a private X screen of a chosen
// size, and an observer that records the window's notifications.
#pragma once

#include "display/VideoSubsystem.h"
#include "display/Window.h"
#include "XHelpers.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

inline std::string CurrentVideoDriver()
{
    if (!AcquireVideoSubsystem())
        return std::string();
    std::string name = GetVideoDriverName();
    ReleaseVideoSubsystem();
    return name;
}

inline bool IsX11Driver() { return CurrentVideoDriver() == "x11"; }

// An Xvfb of its own on a free display (Xvfb -displayfd), made the process's DISPLAY while it
// lives and stopped by its process id. SDL video must be down when it starts and ends, since
// SDL reads DISPLAY when video starts.
class PrivateXServer
{
public:
    explicit PrivateXServer(const std::string& screen)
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
        pollfd wait = { fds[0], POLLIN, 0 };
        while (m_pid > 0 && poll(&wait, 1, 20000) > 0)
        {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty())
            return;
        const char* previous = std::getenv("DISPLAY");
        m_bHadDisplay = previous != nullptr;
        if (previous)
            m_previousDisplay = previous;
        m_display = ":" + number;
        // Xvfb names its display before it lets clients in.
        if (!WaitForXServer(m_display.c_str(), 10000))
        {
            m_display.clear();
            return;
        }
        setenv("DISPLAY", m_display.c_str(), 1);
    }

    ~PrivateXServer()
    {
        if (!m_display.empty())
        {
            if (m_bHadDisplay)
                setenv("DISPLAY", m_previousDisplay.c_str(), 1);
            else
                unsetenv("DISPLAY");
        }
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool IsRunning() const { return !m_display.empty(); }
    const std::string& GetDisplay() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_previousDisplay;
    bool m_bHadDisplay = false;
};

struct RecordedEvent
{
    WindowEvent event;
    Int32 x, y;
    Int32U width, height;
};

class EventRecorder : public Observer<Window>
{
public:
    void Update(Window* window, void*) override
    {
        events.push_back({ window->GetEvent(), window->GetX(), window->GetY(), window->GetWidth(),
                           window->GetHeight() });
    }

    std::vector<WindowEvent> Kinds() const
    {
        std::vector<WindowEvent> kinds;
        for (const RecordedEvent& e : events)
            kinds.push_back(e.event);
        return kinds;
    }

    std::vector<RecordedEvent> events;
};

// Pumps until the queue has stayed empty for the settle time.
inline void DrainWindow(Window& window, int settleMilliseconds = 100)
{
    auto quietSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - quietSince <
           std::chrono::milliseconds(settleMilliseconds))
    {
        if (window.PumpMessage())
            quietSince = std::chrono::steady_clock::now();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Pumps until done() holds or the time runs out; returns done().
inline bool PumpUntil(Window& window, const std::function<bool()>& done, int milliseconds = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done() && std::chrono::steady_clock::now() < end)
        if (!window.PumpMessage())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}
