// Reference-counted start and stop of SDL video.
#include "display/VideoSubsystem.h"

#include <SDL2/SDL.h>

#include <mutex>
#include <thread>

namespace
{
std::mutex g_videoMutex;
int g_nVideoUsers = 0;
std::thread::id g_videoThread;

// Xvfb now and then resets a new client's connection during its handshake; SDL then quietly
// moves on to its next driver (offscreen) and the program would run without its window. With
// an X display and no driver asked for, X is retried a few times before SDL may choose.
bool StartVideo()
{
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const char* display = SDL_getenv("DISPLAY");
    if ((!requested || !*requested) && display && *display)
    {
        bool started = false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        for (int attempt = 0; attempt < 5 && !started; ++attempt)
        {
            if (attempt > 0)
                SDL_Delay(20);
            started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started)
            return true;
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}
} // namespace

bool AcquireVideoSubsystem()
{
    std::lock_guard<std::mutex> guard(g_videoMutex);
    if (g_nVideoUsers == 0)
    {
        // A closed window is the engine's business (its Close event), not a process quit.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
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
