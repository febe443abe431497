/*
 * Finds the native X11 window behind an SDL window id.
 */
#include "X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

unsigned long GetX11WindowId(Int32U sdlWindowId)
{
    SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
    if (!window)
        return 0;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the caller's version filled in first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}
