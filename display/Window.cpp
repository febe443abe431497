// Window over SDL2: creation, placement, icon, pixel format. Its events are routed in
// WindowEvents.cpp.
#include "display/Window.h"

#include "core/Exception.h"
#include "display/DisplayDevice.h"
#include "display/Platform.h"
#include "display/VideoSubsystem.h"
#include "display/WindowEvents.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cerrno> // program_invocation_short_name
#include <cstring>

namespace
{
std::atomic<Int32> g_nClassCounter{0}; // never reset: class names stay unique per process

// SDL reads GL attributes when it makes a window (X visual, EGL config) and a context, so they
// are set in full each time; depth, stencil and alpha explicitly, as the defaults of X11 and
// EGL differ.
void ApplyGLAttributes(const PixelFormatDescription& format)
{
    SDL_GL_ResetAttributes();
    const Int32U colour =
        format.colorBits > format.alphaBits ? format.colorBits - format.alphaBits : 0;
    const int even = int(colour / 3);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, format.redBits ? int(format.redBits) : even);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, format.greenBits ? int(format.greenBits) : even);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, format.blueBits ? int(format.blueBits) : even);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, int(format.alphaBits));
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, int(format.depthBits));
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, int(format.stencilBits));
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, format.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, int(format.samples));
}

bool SameSizes(const PixelFormatDescription& a, const PixelFormatDescription& b)
{
    return a.colorBits == b.colorBits && a.alphaBits == b.alphaBits && a.depthBits == b.depthBits &&
           a.stencilBits == b.stencilBits && a.samples == b.samples && a.redBits == b.redBits &&
           a.greenBits == b.greenBits && a.blueBits == b.blueBits;
}

bool IsX11()
{
    return std::strcmp(GetVideoDriverName(), "x11") == 0;
}

// Sets a hint for the next SDL call only, over any environment setting, and puts the previous
// value back afterwards.
class ScopedHint
{
public:
    ScopedHint(const char* name, const char* value) : m_name(name), m_bHad(false)
    {
        const char* previous = SDL_GetHint(name);
        if (previous)
        {
            m_previous = previous;
            m_bHad = true;
        }
        SDL_SetHintWithPriority(name, value, SDL_HINT_OVERRIDE);
    }
    ~ScopedHint()
    {
        if (m_bHad)
            SDL_SetHintWithPriority(m_name, m_previous.GetBuffer(), SDL_HINT_OVERRIDE);
        else
            SDL_ResetHint(m_name);
    }

private:
    const char* m_name;
    String m_previous;
    bool m_bHad;
};

DisplayMode ToDisplayMode(const SDL_DisplayMode& mode)
{
    return DisplayMode(Int32U(mode.w), Int32U(mode.h), Int32U(mode.refresh_rate),
                       Int32U(SDL_BYTESPERPIXEL(mode.format)) * 8u);
}

// The primary display's mode matching the request exactly (refresh 0: any), the current mode
// included. False when the display cannot run it.
bool FindFullScreenMode(const WindowConfiguration& configuration, SDL_DisplayMode& found)
{
    auto matches = [&](const SDL_DisplayMode& mode) {
        const DisplayMode m = ToDisplayMode(mode);
        return m.width == configuration.GetWidth() && m.height == configuration.GetHeight() &&
               m.bitsPerPixel == configuration.GetBitsPerPixel() &&
               (configuration.GetRefreshRate() == 0 ||
                m.refreshRate == configuration.GetRefreshRate());
    };
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
        if (SDL_GetDisplayMode(0, i, &found) == 0 && matches(found))
            return true;
    return SDL_GetCurrentDisplayMode(0, &found) == 0 && matches(found);
}

bool IsUsableIcon(const WindowIcon& icon)
{
    return icon.pixels && icon.width > 0 && icon.height > 0 && icon.width <= 4096 &&
           icon.height <= 4096;
}

void SetIcon(SDL_Window* window, const WindowIcon* icon)
{
    if (!icon || !IsUsableIcon(*icon))
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Int32U*>(icon->pixels), int(icon->width), int(icon->height), 32,
        int(icon->width * 4), SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
} // namespace

Window::Window(DisplayDevice* device)
    : m_pDevice(device), m_event(WindowEvent::None), m_bVisible(false), m_nWidth(0), m_nHeight(0),
      m_nX(0), m_nY(0), m_bFullScreen(false), m_pHandle(nullptr), m_bRegistered(false),
      m_bInSizeMove(false)
{
}

Window::~Window()
{
    try
    {
        Destroy();
    }
    catch (...)
    {
        // A destructor has no one to report to.
    }
}

Int32U Window::GetNativeId() const
{
    return m_pHandle ? Int32U(SDL_GetWindowID(m_pHandle)) : 0u;
}

void Window::Create(const WindowConfiguration& configuration)
{
    if (m_pHandle || m_bRegistered)
        Destroy();

    m_className = String::Format("%s-%d", "WindowClassName", ++g_nClassCounter);
    if (!AcquireVideoSubsystem())
    {
        m_className = "";
        throw RunTimeException("failed to register the window class");
    }
    m_bRegistered = true;
    m_title = configuration.GetTitle();
    CopyIcon(configuration.GetIcon());

    m_bFullScreen = configuration.IsFullScreen();
    SDL_DisplayMode target{};
    if (m_bFullScreen)
    {
        SDL_DisplayMode current;
        if (SDL_GetCurrentDisplayMode(0, &current) == 0)
            m_savedMode = ToDisplayMode(current);
        if (FindFullScreenMode(configuration, target))
            m_fullScreenMode = ToDisplayMode(target);
        else
            m_bFullScreen = false; // refused: carry on with a normal window
    }

    const Int32 width = Int32(configuration.GetWidth());
    const Int32 height = Int32(configuration.GetHeight());
    Int32 x = m_pDevice ? m_pDevice->GetLeft() : 0;
    Int32 y = m_pDevice ? m_pDevice->GetTop() : 0;
    if (!m_bFullScreen && m_pDevice)
    {
        // Signed: a window larger than the mode starts above or left of the monitor origin.
        const DisplayMode& mode = m_pDevice->GetCurrentMode();
        x += (Int32(mode.width) - width) / 2;
        y += (Int32(mode.height) - height) / 2;
    }

    const PixelFormatDescription plain = GetPlainPixelFormat();
    m_pHandle = CreateNative(x, y, width, height, plain, 0);
    if (!m_pHandle)
    {
        Destroy();
        throw RunTimeException("window creation failed");
    }
    m_nativeFormat = plain;
    m_nWidth = configuration.GetWidth();
    m_nHeight = configuration.GetHeight();
    m_nX = x;
    m_nY = y;
    m_bVisible = false;
}

SDL_Window* Window::CreateNative(Int32 x, Int32 y, Int32 width, Int32 height,
                                 const PixelFormatDescription& format, Int32U visual)
{
    ApplyGLAttributes(format);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (m_bFullScreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window* window = nullptr;
    {
        const String visualText = visual ? String::Format("%u", visual) : String("");
        ScopedHint hint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visualText.GetBuffer());
        window = SDL_CreateWindow(m_title.GetBuffer(), x, y, width, height, flags);
    }
    if (!window)
        return nullptr;
    if (m_bFullScreen)
    {
        SDL_DisplayMode mode{};
        mode.w = int(m_fullScreenMode.width);
        mode.h = int(m_fullScreenMode.height);
        mode.refresh_rate = int(m_fullScreenMode.refreshRate);
        SDL_DisplayMode closest;
        if (SDL_GetClosestDisplayMode(0, &mode, &closest))
            SDL_SetWindowDisplayMode(window, &closest);
    }
    SetIcon(window, m_icon.pixels ? &m_icon : nullptr);
    // Desktops show the X class as the application's name: the program's, not the engine's
    // registration name.
    SetWindowClassName(window, program_invocation_short_name);
    return window;
}

void Window::CopyIcon(const WindowIcon* icon)
{
    m_icon = WindowIcon();
    m_iconPixels.Clear();
    if (!icon || !IsUsableIcon(*icon))
        return;
    const Int32U count = icon->width * icon->height;
    for (Int32U i = 0; i < count; ++i)
        m_iconPixels.PushBack(icon->pixels[i]);
    m_icon.width = icon->width;
    m_icon.height = icon->height;
    m_icon.pixels = &m_iconPixels[0];
}

void Window::Destroy()
{
    // SDL puts the saved desktop mode back when the full-screen window goes away.
    if (m_pHandle)
    {
        const Int32U id = SDL_GetWindowID(m_pHandle);
        SDL_DestroyWindow(m_pHandle);
        m_pHandle = nullptr;
        PurgeWindowEvents(id);
    }
    if (m_bRegistered)
    {
        ReleaseVideoSubsystem();
        m_bRegistered = false;
        m_className = "";
    }
    m_bVisible = false;
    m_nWidth = 0;
    m_nHeight = 0;
}

void Window::Show(bool show)
{
    m_bVisible = show;
    if (!m_pHandle)
        return;
    if (show)
    {
        ScopedHint hint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
        SDL_ShowWindow(m_pHandle);
    }
    else
    {
        SDL_HideWindow(m_pHandle);
    }
}

void Window::Focus()
{
    if (!m_pHandle)
        return;
    SDL_RaiseWindow(m_pHandle);
    SDL_SetWindowInputFocus(m_pHandle);
}

bool Window::SetPixelFormat(const PixelFormatDescription& format)
{
    if (!m_pHandle)
        return false;
    Int32U visual = 0;
    if (IsX11())
    {
        if (format.index > 0)
        {
            visual = FindConfigVisual(m_pHandle, format.index);
            if (!visual)
                return false;
        }
        // X keeps the visual for the window's life; the same visual needs no new window.
        const bool same =
            visual ? GetWindowVisual(m_pHandle) == visual : SameSizes(format, m_nativeFormat);
        if (same)
        {
            m_nativeFormat = format;
            ApplyGLAttributes(format);
            return true;
        }
    }
    // Under EGL SDL keeps one config for the next context, chosen when a window is made, so
    // the window is made again right before its context in any case.

    int x = 0, y = 0, width = 0, height = 0, top = 0, left = 0;
    SDL_GetWindowPosition(m_pHandle, &x, &y);
    SDL_GetWindowSize(m_pHandle, &width, &height);
    if (SDL_GetWindowBordersSize(m_pHandle, &top, &left, nullptr, nullptr) == 0)
    {
        x -= left;
        y -= top;
    }
    // The new window exists before the old one goes, so SDL keeps its GL library loaded.
    SDL_Window* fresh = CreateNative(x, y, width, height, format, visual);
    if (!fresh)
    {
        ApplyGLAttributes(m_nativeFormat);
        return false;
    }
    SDL_Window* old = m_pHandle;
    const Int32U oldId = SDL_GetWindowID(old);
    m_pHandle = fresh;
    SDL_DestroyWindow(old);
    PurgeWindowEvents(oldId);
    m_nativeFormat = format;
    if (m_bVisible)
        Show(true);
    ApplyGLAttributes(format);
    return true;
}
