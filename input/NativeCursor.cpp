// The one file of the input layer that sees Xlib: its headers define Bool, Window and Time,
// which the engine uses for its own names, so nothing else is included after them.
#include "input/NativeCursor.h"

#include <SDL.h>
#include <SDL_syswm.h>

bool QueryNativeCursorPosition(Int32U windowId, Int32& x, Int32& y)
{
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    // Coordinates relative to the window come back even when the pointer is outside it (on
    // the same screen).
    if (!XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY,
                       &windowX, &windowY, &buttons))
        return false;
    x = windowX;
    y = windowY;
    return true;
}
