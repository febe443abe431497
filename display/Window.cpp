// Window over SDL2. SDL's event queue is shared by every window and by the input controllers'
// event watch, so the pump takes only its own window's events out of it.
#include "display/Window.h"

#include "core/Exception.h"
#include "display/DisplayDevice.h"
#include "display/Platform.h"
#include "display/VideoSubsystem.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cerrno> // program_invocation_short_name
#include <cstring>

namespace
{
std::atomic<Int32> g_nClassCounter { 0 }; // never reset: class names stay unique per process

enum class EventOwner
{
    Window,       // window event with a window id
    Input,        // keyboard, mouse, text, touch or drop event with a window id
    Quit,         // the process was asked to quit (a signal): a close request
    Housekeeping, // windowless notices that nothing in the engine reads
    Other,        // anything else stays queued for whoever wants it
};

struct EventClass
{
    EventOwner owner;
    Int32U windowId; // 0: the event names no window

    // A window or input event of that window.
    bool IsFor(Int32U id) const
    {
        return (owner == EventOwner::Window || owner == EventOwner::Input) && windowId == id;
    }
};

EventClass Classify(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        return { EventOwner::Window, event.window.windowID };
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return { EventOwner::Input, event.key.windowID };
    case SDL_TEXTEDITING:
        return { EventOwner::Input, event.edit.windowID };
    case SDL_TEXTEDITING_EXT:
        return { EventOwner::Input, event.editExt.windowID };
    case SDL_TEXTINPUT:
        return { EventOwner::Input, event.text.windowID };
    case SDL_MOUSEMOTION:
        return { EventOwner::Input, event.motion.windowID };
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return { EventOwner::Input, event.button.windowID };
    case SDL_MOUSEWHEEL:
        return { EventOwner::Input, event.wheel.windowID };
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return { EventOwner::Input, event.tfinger.windowID };
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
        return { EventOwner::Input, event.drop.windowID };
    case SDL_QUIT:
        return { EventOwner::Quit, 0 };
    case SDL_DISPLAYEVENT:
    case SDL_KEYMAPCHANGED:
    case SDL_CLIPBOARDUPDATE:
    case SDL_LOCALECHANGED:
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        return { EventOwner::Housekeeping, 0 };
    default:
        return { EventOwner::Other, 0 };
    }
}

// Events that carry heap text own it; whoever takes them frees it.
void FreeEventData(SDL_Event& event)
{
    if ((event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) && event.drop.file)
    {
        SDL_free(event.drop.file);
        event.drop.file = nullptr;
    }
    else if (event.type == SDL_TEXTEDITING_EXT && event.editExt.text)
    {
        SDL_free(event.editExt.text);
        event.editExt.text = nullptr;
    }
}

// Runs under SDL's queue lock: it must not call back into SDL's event functions.
struct EventTake
{
    Int32U windowId;
    bool taken;
    SDL_Event event;
};

int TakeOwnEvent(void* userdata, SDL_Event* event)
{
    EventTake* take = static_cast<EventTake*>(userdata);
    const EventClass kind = Classify(*event);
    // Nobody would ever take these, and a full queue drops new events.
    if (kind.owner == EventOwner::Housekeeping ||
        (kind.owner == EventOwner::Input && kind.windowId == 0))
    {
        FreeEventData(*event);
        return 0;
    }
    if (take->taken)
        return 1;
    if (!kind.IsFor(take->windowId) && kind.owner != EventOwner::Quit)
        return 1;
    take->event = *event;
    take->taken = true;
    return 0;
}

int DropWindowEvents(void* userdata, SDL_Event* event)
{
    const Int32U dead = *static_cast<const Int32U*>(userdata);
    if (Classify(*event).IsFor(dead))
    {
        FreeEventData(*event);
        return 0;
    }
    return 1;
}

// A destroyed window's queued events can reach no one.
void PurgeWindowEvents(Int32U windowId)
{
    if (windowId)
        SDL_FilterEvents(DropWindowEvents, &windowId);
}

struct QuitPeek
{
    Int32U windowId;
    bool found;
};

int PeekQuit(void* userdata, SDL_Event* event)
{
    QuitPeek* peek = static_cast<QuitPeek*>(userdata);
    const EventClass kind = Classify(*event);
    if (kind.owner == EventOwner::Quit)
        peek->found = true;
    else if (kind.IsFor(peek->windowId) && event->type == SDL_WINDOWEVENT &&
             event->window.event == SDL_WINDOWEVENT_CLOSE)
        peek->found = true;
    // A key reaches SDL only through the window holding the X focus; SDL names no window
    // while it has not yet handled that window's focus event, which nobody pumped meanwhile.
    else if ((event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) &&
             (kind.windowId == peek->windowId || kind.windowId == 0) &&
             event->key.keysym.scancode == SDL_SCANCODE_ESCAPE)
        peek->found = true;
    return 1; // every event stays
}

bool TakeEvent(Int32U windowId, SDL_Event& event)
{
    EventTake take { windowId, false, {} };
    SDL_FilterEvents(TakeOwnEvent, &take);
    if (take.taken)
        event = take.event;
    return take.taken;
}

// SDL reads GL attributes when it makes a window (X visual, EGL config) and a context, so they
// are set in full each time; depth, stencil and alpha explicitly, as the defaults of X11 and
// EGL differ.
void ApplyGLAttributes(const PixelFormatDescription& format)
{
    SDL_GL_ResetAttributes();
    const Int32U colour = format.colorBits > format.alphaBits ? format.colorBits - format.alphaBits
                                                              : 0;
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
    return a.colorBits == b.colorBits && a.alphaBits == b.alphaBits &&
           a.depthBits == b.depthBits && a.stencilBits == b.stencilBits &&
           a.samples == b.samples && a.redBits == b.redBits && a.greenBits == b.greenBits &&
           a.blueBits == b.blueBits;
}

bool IsX11() { return std::strcmp(GetVideoDriverName(), "x11") == 0; }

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
    : m_pDevice(device), m_event(WindowEvent::None), m_bVisible(false), m_nWidth(0),
      m_nHeight(0), m_nX(0), m_nY(0), m_bFullScreen(false), m_pHandle(nullptr),
      m_bRegistered(false), m_bInSizeMove(false)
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
    SDL_DisplayMode target {};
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
        SDL_DisplayMode mode {};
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

bool Window::PumpMessage()
{
    if (!m_pHandle || !IsVideoThread())
        return false;
    const Int32U id = SDL_GetWindowID(m_pHandle);
    SDL_Event event;
    if (!TakeEvent(id, event))
    {
        SDL_PumpEvents();
        if (!TakeEvent(id, event))
            return false;
    }
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window.event, event.window.data1, event.window.data2);
        break;
    case SDL_QUIT:
        Raise(WindowEvent::Close);
        break;
    default:
        FreeEventData(event); // input: the controllers' watch has seen it
        break;
    }
    return true;
}

bool Window::PeekQuitRequest()
{
    if (!m_pHandle || !IsVideoThread())
        return false;
    SDL_PumpEvents();
    QuitPeek peek { Int32U(SDL_GetWindowID(m_pHandle)), false };
    SDL_FilterEvents(PeekQuit, &peek);
    return peek.found;
}

void Window::HandleWindowEvent(Int32U kind, Int32 data1, Int32 data2)
{
    switch (kind)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Raise(WindowEvent::Activate);
        Raise(WindowEvent::FocusGained);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Raise(WindowEvent::Activate);
        Raise(WindowEvent::FocusLost);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Raise(WindowEvent::Close);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: // always follows a change; RESIZED would repeat it
        if (!m_bInSizeMove)
        {
            m_nWidth = Int32U(data1 > 0 ? data1 : 0);
            m_nHeight = Int32U(data2 > 0 ? data2 : 0);
            Raise(WindowEvent::Resize);
        }
        break;
    case SDL_WINDOWEVENT_MOVED:
    {
        // SDL gives the client area's corner; the frame's corner is the window's position.
        int top = 0, left = 0;
        if (!m_pHandle || SDL_GetWindowBordersSize(m_pHandle, &top, &left, nullptr, nullptr) != 0)
            top = left = 0;
        m_nX = data1 - left;
        m_nY = data2 - top;
        Raise(WindowEvent::Move);
        break;
    }
    default:
        break;
    }
}

void Window::Raise(WindowEvent event)
{
    m_event = event;
    Notify(nullptr);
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
        const bool same = visual ? GetWindowVisual(m_pHandle) == visual
                                 : SameSizes(format, m_nativeFormat);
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
