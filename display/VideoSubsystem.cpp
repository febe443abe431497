// Reference-counted start and stop of SDL video.
#include "display/VideoSubsystem.h"

#include "core/String.h"

#include <SDL2/SDL.h>

#include <mutex>
#include <thread>

namespace
{
std::mutex g_videoMutex;
int g_nVideoUsers = 0;
std::thread::id g_videoThread;
String g_requestedDriver;
String g_startError;

// Drivers that show nothing on a screen: SDL would fall back to them when no display can be
// reached, and the program would run invisibly. They serve only when asked for by name.
bool IsHeadless(const char* name)
{
    return SDL_strcasecmp(name, "offscreen") == 0 || SDL_strcasecmp(name, "dummy") == 0 ||
           SDL_strcasecmp(name, "evdev") == 0;
}

// Null: the driver SDL_VIDEODRIVER names, or SDL's own choice.
bool StartDriver(const char* name)
{
    if (!name)
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return started;
}

// Xvfb now and then resets a new client's connection during its handshake, so X gets a few
// attempts.
bool StartX11()
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (attempt > 0)
            SDL_Delay(20);
        if (StartDriver("x11"))
            return true;
    }
    return false;
}

bool StartVideo()
{
    if (!g_requestedDriver.IsEmpty() && !StartDriver(g_requestedDriver.GetBuffer()))
    {
        g_startError = String::Format("the video driver \"%s\" cannot start: %s",
                                      g_requestedDriver.GetBuffer(), SDL_GetError());
        return false;
    }
    if (!g_requestedDriver.IsEmpty())
        return true;

    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if (requested && *requested)
    {
        if (StartDriver(nullptr)) // SDL reads the list of names itself
            return true;
        g_startError =
            String::Format("the video driver \"%s\" cannot start: %s", requested, SDL_GetError());
        return false;
    }

    const char* display = SDL_getenv("DISPLAY");
    if (display && *display && StartX11())
        return true;
    const String xError = display && *display
                              ? String::Format("cannot open the X display \"%s\"", display)
                              : String("DISPLAY is not set");
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
    {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || IsHeadless(name) || SDL_strcasecmp(name, "x11") == 0)
            continue;
        // Without a compositor's name libwayland complains on standard error before failing.
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        if (SDL_strcasecmp(name, "wayland") == 0 && (!wayland || !*wayland))
            continue;
        if (StartDriver(name))
            return true;
    }
    g_startError = String::Format("no display to open a window on (%s)", xError.GetBuffer());
    return false;
}
} // namespace

void RequestVideoDriver(const char* name)
{
    std::lock_guard<std::mutex> guard(g_videoMutex);
    g_requestedDriver = name ? name : "";
}

String GetVideoStartError()
{
    std::lock_guard<std::mutex> guard(g_videoMutex);
    return g_startError;
}

bool AcquireVideoSubsystem()
{
    std::lock_guard<std::mutex> guard(g_videoMutex);
    if (g_nVideoUsers == 0)
    {
        // A closed window is the engine's business (its Close event), not a process quit.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        g_startError = "";
        if (!StartVideo())
            return false;
        g_videoThread = std::this_thread::get_id();
    }
    ++g_nVideoUsers;
    return true;
}

void ReleaseVideoSubsystem()
{
    std::lock_guard<std::mutex> guard(g_videoMutex);
    if (g_nVideoUsers == 0)
        return;
    if (--g_nVideoUsers == 0)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_videoThread = std::thread::id();
    }
}

bool IsVideoThread()
{
    std::lock_guard<std::mutex> guard(g_videoMutex);
    return g_nVideoUsers > 0 && g_videoThread == std::this_thread::get_id();
}

const char* GetVideoDriverName()
{
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}
