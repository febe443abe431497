// OpenGL rendering context over SDL. Two threads may share it during loading: whichever holds
// the lock has the context current.
#pragma once

#include "display/DisplayContext.h"
#include "display/PixelFormat.h"

#include <atomic>
#include <mutex>
#include <thread>

struct SDL_Window;

class OpenGLContext : public DisplayContext
{
public:
    // Copies the chosen format (the probe that listed it may go away); null keeps the plain
    // format. No platform call.
    OpenGLContext(Window* window, const PixelFormatDescription* chosen);
    // Releases, and gives back any hold of the calling thread first: a lock must not be
    // destroyed while it is owned.
    ~OpenGLContext() override;

    // The context ignores every window event.
    void Update(Window* window, void* argument) override;

    // Main thread. Gives the window the chosen format and creates the context; the calling
    // thread's current context is left as it was. Throws RunTimeException "OpenGL
    // initialization failed", "can't set the pixel format" or "can't create an OpenGL
    // rendering context", having given back what it took.
    void Initialize() override;
    // Throws RunTimeException "release of device canvas and rendering context failed" when the
    // context cannot be made not current.
    void Release() override;
    // Makes the context current on the calling thread; a failure is not reported.
    void MakeCurrent() override;
    // Takes the recursive lock, then makes the context current. Throws the error of an abandoned
    // context (DisplayContext::Abandon) instead, holding nothing.
    void Lock() override;
    // Makes no context current on the calling thread, then releases the lock. Never throws.
    void Unlock() override;
    void UnlockAll() override;
    void SwapBuffers() override;
    // Swap interval 1 or 0 where the platform can change it; otherwise nothing.
    void EnableVSync(bool enable) override;
    // GL_MULTISAMPLE on or off in the current context where multisampling exists.
    void EnableMultisample(bool enable) override;

    // The window handle the context draws to (stands for the device context), null before
    // Initialize.
    SDL_Window* GetDeviceContext() const { return m_pDeviceContext; }
    const PixelFormatDescription& GetChosenFormat() const { return m_chosen; }
    bool IsInitialized() const { return m_pContext != nullptr; }

private:
    SDL_Window* CurrentHandle() const;
    void ReleaseDeviceContext();

    PixelFormatDescription m_chosen;
    SDL_Window* m_pDeviceContext;
    void* m_pContext; // SDL_GLContext
    std::recursive_mutex m_lock;
    std::atomic<std::thread::id> m_lockOwner;
    int m_nLockDepth; // guarded by m_lock
};
