/*
 * Each query opens its own connection to the named display, asks the server and closes the
 * connection again. Windows are found by walking the tree down from the root, and pixels are read
 * with XGetImage and reduced to 8 bits per channel. Window ids pass between calls as plain
 * numbers, so a window may vanish in between; the call then reports failure.
 */
#include "IntroScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "tools/PngFile.h"

#include <cstdio>
#include <cstdlib>

namespace
{

// Xlib's default handler ends the process on a window that vanished mid-walk.
int IgnoreErrors(::Display*, XErrorEvent*)
{
    // Xlib ignores this value. The failed request itself returns zero or null, which the callers
    // test.
    return 0;
}

// Holds the connection for one scope. x is null when the display cannot be opened, so test it
// before use.
struct Connection
{
    explicit Connection(const std::string& name) : x(XOpenDisplay(name.c_str()))
    {
        // The handler belongs to the whole process, not to this connection, and stays set after it
        // closes.
        XSetErrorHandler(IgnoreErrors);
    }
    ~Connection()
    {
        if (x)
            XCloseDisplay(x);
    }
    ::Display* x;
};

// Depth first, a window before its children; returns the first match, or 0.
unsigned long Search(::Display* x, ::Window window, const std::string& title, bool mustBeShown)
{
    char* name = nullptr;
    if (XFetchName(x, window, &name) && name)
    {
        const bool match = title == name;
        XFree(name);
        XWindowAttributes attributes;
        // IsViewable also needs every ancestor to be mapped. A hidden window with the right title
        // is passed over, and the search goes on among its children.
        if (match && (!mustBeShown || (XGetWindowAttributes(x, window, &attributes) &&
                                       attributes.map_state == IsViewable)))
            return window;
    }
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // A window that vanished ends only this branch; the caller goes on with the next sibling.
    if (!XQueryTree(x, window, &root, &parent, &children, &count))
        return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = Search(x, children[i], title, mustBeShown);
    if (children)
        XFree(children);
    return found;
}

} // namespace

uint32_t Screenshot::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    // Three bytes per pixel, no padding: at width 800, pixel (5, 2) starts at (2 * 800 + 5) * 3 =
    // 4815.
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

unsigned long FindShownWindow(const std::string& display, const std::string& title)
{
    Connection c(display);
    return c.x ? Search(c.x, DefaultRootWindow(c.x), title, true) : 0;
}

bool WindowExists(const std::string& display, const std::string& title)
{
    Connection c(display);
    return c.x && Search(c.x, DefaultRootWindow(c.x), title, false) != 0;
}

bool CaptureWindow(const std::string& display, unsigned long window, Screenshot& shot)
{
    Connection c(display);
    if (!c.x)
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(c.x, window, &attributes))
        return false;
    // The server refuses this for a window that is not viewable or reaches off the screen; the
    // result is then null.
    XImage* image = XGetImage(c.x, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    // shot is written only from here on, so a failed capture leaves the previous picture in it.
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.rgb.resize(size_t(shot.width) * shot.height * 3);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
        {
            const unsigned long p = XGetPixel(image, x, y);
            uint8_t* out = &shot.rgb[(size_t(y) * shot.width + x) * 3];
            // The shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, as on a
            // 24-bit screen: 0xE6781E gives E6, 78, 1E.
            out[0] = uint8_t((p & image->red_mask) >> 16);
            out[1] = uint8_t((p & image->green_mask) >> 8);
            out[2] = uint8_t(p & image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

bool ReadPixel(const std::string& display, unsigned long window, int x, int y, uint32_t& rgb)
{
    Connection c(display);
    if (!c.x)
        return false;
    XImage* image = XGetImage(c.x, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long p = XGetPixel(image, 0, 0);
    // Same layout as Screenshot::At, so either can go to SameColour.
    rgb = uint32_t(((p & image->red_mask) >> 16) << 16 | ((p & image->green_mask) >> 8) << 8 |
                   (p & image->blue_mask));
    XDestroyImage(image);
    return true;
}

bool SavePng(const Screenshot& shot, const std::string& path)
{
    return WritePngFile(path, shot.width, shot.height, 3, shot.rgb.data());
}

bool SameColour(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8)
    {
        // Signed, so that a difference below zero does not wrap: 0x40 against 0x43 is -3 and
        // passes at tolerance 3, 0x44 gives -4 and fails.
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}
