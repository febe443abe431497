// Abstract rendering context bound to one window. It observes the window so that either side
// can go first without leaving the other pointing at it.
#pragma once

#include "display/PixelFormat.h"
#include "time/Observer.h"

class Window;

class DisplayContext : public Observer<Window>
{
public:
    // Attaches itself to the window.
    explicit DisplayContext(Window* window);
    // Detaches from the window.
    ~DisplayContext() override;

    void Update(Window* window, void* argument) override = 0;
    // Forgets a window that is destroyed first.
    void OnDetach(Window* window) override;

    virtual void Initialize() = 0;
    virtual void Release() = 0;
    virtual void MakeCurrent() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void SwapBuffers() = 0;
    virtual void EnableVSync(bool enable) = 0;
    virtual void EnableMultisample(bool enable) = 0;

    Window* GetWindow() const { return m_pWindow; }
    // The context's own record: defaults until Initialize records the chosen format.
    PixelFormatConfiguration* GetCurrentPixelFormat() { return &m_currentPixelFormat; }
    const PixelFormatConfiguration* GetCurrentPixelFormat() const { return &m_currentPixelFormat; }

protected:
    Window* m_pWindow;
    PixelFormatConfiguration m_currentPixelFormat;
};
