/*
 * Lets the tests look at and disturb a window from outside, as a separate X client. Apart from the
 * plain id lookup, each helper resolves the SDL window to its display name and X id, opens a
 * connection for that one call and closes it on return. When the window is null or not an X11 one,
 * the helpers return false, zero or an empty result.
 */
#include "XHelpers.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
bool GetX11(SDL_Window* window, std::string& displayName, ::Window& xwindow)
{
    SDL_SysWMinfo info;
    // SDL reads the version from the structure before filling it in, so it has to be set first.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    {
        return false;
    }
    displayName = DisplayString(info.info.x11.display);
    xwindow = info.info.x11.window;
    return true;
}

// A connection of its own, like any other client of the server.
struct Client
{
    // Stays null when there is no X11 window or the connection fails; callers test it before any
    // Xlib call.
    Display* display = nullptr;
    ::Window window = 0;

    explicit Client(SDL_Window* sdlWindow)
    {
        std::string name;
        if (GetX11(sdlWindow, name, window))
            display = XOpenDisplay(name.c_str());
    }
    ~Client()
    {
        if (display)
            XCloseDisplay(display);
    }
};
} // namespace

unsigned long GetXWindowId(SDL_Window* window)
{
    std::string name;
    ::Window xwindow = 0;
    return GetX11(window, name, xwindow) ? xwindow : 0;
}

bool SendDeleteWindow(SDL_Window* window)
{
    Client client(window);
    if (!client.display)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = client.window;
    event.xclient.message_type = XInternAtom(client.display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(client.display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is SDL's connection. The result says that the event was sent, not that it was
    // handled.
    const bool sent = XSendEvent(client.display, client.window, False, NoEventMask, &event) != 0;
    XSync(client.display, False);
    return sent;
}

bool MoveXWindow(SDL_Window* window, int x, int y)
{
    Client client(window);
    if (!client.display)
        return false;
    XMoveWindow(client.display, client.window, x, y);
    // Xlib only buffers the move; the sync sends it and waits until the server has processed it.
    // True therefore means that a request was made, not that the window ended up there.
    XSync(client.display, False);
    return true;
}

bool ResizeXWindow(SDL_Window* window, int width, int height)
{
    Client client(window);
    if (!client.display)
        return false;
    XResizeWindow(client.display, client.window, unsigned(width), unsigned(height));
    XSync(client.display, False);
    return true;
}

std::string GetXClassName(SDL_Window* window)
{
    Client client(window);
    if (!client.display)
        return std::string();
    XClassHint hint = {nullptr, nullptr};
    if (!XGetClassHint(client.display, client.window, &hint))
        return std::string();
    // Copied before the strings are freed, since Xlib allocated them for the caller.
    std::string result = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return result;
}

std::vector<unsigned long> GetNetWmIcon(SDL_Window* window)
{
    std::vector<unsigned long> result;
    Client client(window);
    if (!client.display)
        return result;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(client.display, "_NET_WM_ICON", False);
    // The length counts 32-bit units, so up to 1048576 elements are read and a longer property
    // would be cut off. A window without the property yields no data and thus an empty result.
    if (XGetWindowProperty(client.display, client.window, icon, 0, 1 << 20, False, XA_CARDINAL,
                           &type, &format, &count, &remaining, &data) != Success ||
        !data)
        return result;
    if (format == 32)
    {
        // Xlib delivers format-32 data as an array of longs whatever their width, so reading it
        // through a 32-bit type would split elements on 64-bit systems.
        const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
        result.assign(values, values + count);
    }
    XFree(data);
    return result;
}
