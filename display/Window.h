// The engine's top-level window over SDL2: created hidden at its computed place with a client
// area of exactly the configured size, optionally full screen, and pumped one event at a time
// on the main thread. The events the engine cares about go to the window's observers.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "display/DisplayMode.h"
#include "display/PixelFormat.h"
#include "display/WindowConfiguration.h"
#include "time/Subject.h"

class DisplayDevice;
struct SDL_Window;

// Kind of the last notification; observers read it with GetEvent inside Update.
enum class WindowEvent : Int32
{
    None = 0,
    Activate = 2, // activated or deactivated
    Resize = 3,   // GetWidth / GetHeight hold the client size
    Move = 4,     // GetX / GetY hold the window's top-left corner
    Close = 5,    // the user asked to close; the window stays until Destroy
    FocusGained = 6,
    FocusLost = 7,
};

class Window : public Subject<Window>
{
public:
    // Records the device; takes no platform resource.
    explicit Window(DisplayDevice* device);
    ~Window() override;

    // Throws RunTimeException "failed to register the window class" when SDL video cannot
    // start, "window creation failed" when SDL cannot make the window. The window is hidden
    // afterwards.
    void Create(const WindowConfiguration& configuration);
    // Gives the window, the display mode and the SDL video reference back.
    void Destroy();
    // Shows without activating, or hides.
    void Show(bool show);
    // Raises the window, then gives it the keyboard focus.
    void Focus();
    // Main thread only: takes one pending event of this window and handles it (true), or
    // returns false at once. Keyboard, mouse and text events are taken and dropped: the input
    // controllers see them through their SDL event watch. Events of other windows stay queued.
    // From any other thread it returns false at once.
    bool PumpMessage();
    // Main thread only: brings the platform's pending events into the queue without handling
    // or taking any, and tells whether they hold a request to end: a quit, a close of this
    // window, or Escape pressed or released in it. Lets long work on the main thread (a script
    // call) notice such a request while nothing pumps. False from any other thread.
    bool PeekQuitRequest();

    Int32U GetWidth() const { return m_nWidth; }
    Int32U GetHeight() const { return m_nHeight; }
    Int32 GetX() const { return m_nX; }
    Int32 GetY() const { return m_nY; }
    bool IsFullScreen() const { return m_bFullScreen; }
    bool IsVisible() const { return m_bVisible; }
    bool IsInSizeMove() const { return m_bInSizeMove; }
    WindowEvent GetEvent() const { return m_event; }
    const String& GetClassName() const { return m_className; }
    DisplayDevice* GetDevice() const { return m_pDevice; }
    const DisplayMode& GetSavedDisplayMode() const { return m_savedMode; }
    // The SDL window, or null before Create.
    SDL_Window* GetHandle() const { return m_pHandle; }
    // SDL's id of the window (SDL_GetWindowID), 0 before Create.
    Int32U GetNativeId() const;

    // Gives the native window the framebuffer format of a rendering context. X11 and EGL fix
    // the format when the native window is made, so when it differs the native window is made
    // again at the same place, size and visibility: GetHandle and GetNativeId change then.
    // False when the platform refuses the format; the previous native window stays.
    bool SetPixelFormat(const PixelFormatDescription& format);

private:
    SDL_Window* CreateNative(Int32 x, Int32 y, Int32 width, Int32 height,
                             const PixelFormatDescription& format, Int32U visual);
    void CopyIcon(const WindowIcon* icon);
    void HandleWindowEvent(Int32U kind, Int32 data1, Int32 data2);
    void Raise(WindowEvent event);

    DisplayDevice* m_pDevice;
    WindowEvent m_event;
    bool m_bVisible;
    Int32U m_nWidth;
    Int32U m_nHeight;
    Int32 m_nX;
    Int32 m_nY;
    bool m_bFullScreen;
    SDL_Window* m_pHandle;
    bool m_bRegistered; // holds a reference on SDL video
    DisplayMode m_savedMode;
    String m_className;
    bool m_bInSizeMove; // SDL reports no interactive size-move, so this stays false

    // What the native window was made from, to make it again for a pixel format. The icon is
    // the window's own copy: the caller's pixels may be gone by then.
    String m_title;
    WindowIcon m_icon;
    Vector<Int32U> m_iconPixels;
    DisplayMode m_fullScreenMode;
    PixelFormatDescription m_nativeFormat;
};
