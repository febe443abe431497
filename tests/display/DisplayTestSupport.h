// Shared pieces of the display tests: which SDL driver runs, a private X screen of a chosen
// size, and an observer that records the window's notifications.
#pragma once

#include "display/VideoSubsystem.h"
#include "display/Window.h"
#include "XHelpers.h"
#include "support/XServer.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

inline std::string CurrentVideoDriver()
{
    if (!AcquireVideoSubsystem())
        return std::string();
    std::string name = GetVideoDriverName();
    ReleaseVideoSubsystem();
    return name;
}

inline bool IsX11Driver()
{
    return CurrentVideoDriver() == "x11";
}

// An X server of the test's own, the process's DISPLAY while it lives. SDL video must be down
// when it starts and ends, since SDL reads DISPLAY when video starts.
struct PrivateXServer
{
    explicit PrivateXServer(const std::string& screen) : server(screen), display(server) {}

    bool IsRunning() const { return server.IsRunning(); }

    XServer server;
    ScopedDisplay display;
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
        events.push_back({window->GetEvent(), window->GetX(), window->GetY(), window->GetWidth(),
                          window->GetHeight()});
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
inline bool PumpUntil(Window& window, const std::function<bool()>& done, int milliseconds = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done() && std::chrono::steady_clock::now() < end)
        if (!window.PumpMessage())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}
