// Abstract rendering context bound to one window. It observes the window so that either side
// can go first without leaving the other pointing at it.
#pragma once

#include "display/PixelFormat.h"
#include "time/Observer.h"

#include <exception>
#include <mutex>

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
    // Gives back every hold the calling thread still has on the lock, as when an error left a
    // Lock without its Unlock. No effect on a thread that holds nothing.
    virtual void UnlockAll() = 0;

    // Two threads share the context while loading. When one of them fails, the other must not
    // wait on or draw with the context any longer: every later Lock throws that error instead.
    // A null error lifts this again.
    void Abandon(std::exception_ptr error);
    bool IsAbandoned() const;

    Window* GetWindow() const { return m_pWindow; }
    // The context's own record: defaults until Initialize records the chosen format.
    PixelFormatConfiguration* GetCurrentPixelFormat() { return &m_currentPixelFormat; }
    const PixelFormatConfiguration* GetCurrentPixelFormat() const { return &m_currentPixelFormat; }

protected:
    // Rethrows the error given to Abandon, if any; implementations of Lock call it.
    void ThrowIfAbandoned() const;

    Window* m_pWindow;
    PixelFormatConfiguration m_currentPixelFormat;

private:
    mutable std::mutex m_abandonMutex;
    std::exception_ptr m_abandoned;
};
