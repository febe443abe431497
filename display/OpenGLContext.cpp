#include "display/OpenGLContext.h"

#include "core/Exception.h"
#include "display/GLCaps.h"
#include "display/VideoSubsystem.h"
#include "display/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

OpenGLContext::OpenGLContext(Window* window, const PixelFormatDescription* chosen)
    : DisplayContext(window), m_chosen(chosen ? *chosen : GetPlainPixelFormat()),
      m_pDeviceContext(nullptr), m_pContext(nullptr), m_lockOwner(std::thread::id()),
      m_nLockDepth(0)
{
}

OpenGLContext::~OpenGLContext()
{
    UnlockAll();
    try
    {
        Release();
    }
    catch (...)
    {
        // A destructor has no one to report to.
    }
}

void OpenGLContext::Update(Window* /*window*/, void* /*argument*/)
{
}

SDL_Window* OpenGLContext::CurrentHandle() const
{
    // The window may have made its native window again since Initialize.
    return m_pWindow ? m_pWindow->GetHandle() : nullptr;
}

void OpenGLContext::ReleaseDeviceContext()
{
    if (!m_pDeviceContext)
        return;
    SDL_GL_UnloadLibrary();
    ReleaseVideoSubsystem();
    m_pDeviceContext = nullptr;
}

void OpenGLContext::Initialize()
{
    if (m_pContext || m_pDeviceContext)
        Release();

    // The "device context": SDL video and its GL library, held until Release so that the
    // context never outlives the display connection it was made on.
    SDL_Window* handle = CurrentHandle();
    if (!handle || !AcquireVideoSubsystem())
        throw RunTimeException("OpenGL initialization failed");
    if (SDL_GL_LoadLibrary(nullptr) != 0)
    {
        ReleaseVideoSubsystem();
        throw RunTimeException("OpenGL initialization failed");
    }
    m_pDeviceContext = handle;

    if (!m_pWindow->SetPixelFormat(m_chosen))
    {
        ReleaseDeviceContext();
        throw RunTimeException("can't set the pixel format");
    }
    m_pDeviceContext = m_pWindow->GetHandle();

    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(m_pDeviceContext);
    if (!context)
    {
        ReleaseDeviceContext();
        throw RunTimeException("can't create an OpenGL rendering context");
    }
    // SDL makes a new context current; this one is made current only by Lock or MakeCurrent.
    SDL_GL_MakeCurrent(previousWindow, previousContext);
    m_pContext = context;

    m_currentPixelFormat.SetColorBits(m_chosen.colorBits);
    m_currentPixelFormat.SetDepthBits(m_chosen.depthBits);
    m_currentPixelFormat.SetStencilBits(m_chosen.stencilBits);
}

void OpenGLContext::Release()
{
    if (m_pContext)
    {
        if (SDL_GL_GetCurrentContext() == m_pContext &&
            SDL_GL_MakeCurrent(CurrentHandle(), nullptr) != 0)
            throw RunTimeException("release of device canvas and rendering context failed");
        SDL_GL_DeleteContext(m_pContext);
        m_pContext = nullptr;
    }
    ReleaseDeviceContext();
}

void OpenGLContext::MakeCurrent()
{
    SDL_Window* handle = CurrentHandle();
    if (m_pContext && handle)
        SDL_GL_MakeCurrent(handle, m_pContext);
}

void OpenGLContext::Lock()
{
    ThrowIfAbandoned();
    m_lock.lock();
    m_lockOwner = std::this_thread::get_id();
    ++m_nLockDepth;
    // The other thread may have failed while this one waited for the lock.
    if (IsAbandoned())
    {
        Unlock();
        ThrowIfAbandoned();
    }
    MakeCurrent();
}

void OpenGLContext::Unlock()
{
    SDL_GL_MakeCurrent(nullptr, nullptr);
    // An unbalanced Unlock must not release a lock this thread does not hold.
    if (m_lockOwner.load() != std::this_thread::get_id())
        return;
    if (--m_nLockDepth == 0)
        m_lockOwner = std::thread::id();
    m_lock.unlock();
}

void OpenGLContext::UnlockAll()
{
    if (m_lockOwner.load() != std::this_thread::get_id())
        return;
    if (m_pContext && SDL_GL_GetCurrentContext() == m_pContext)
        SDL_GL_MakeCurrent(nullptr, nullptr);
    int depth = m_nLockDepth;
    m_nLockDepth = 0;
    m_lockOwner = std::thread::id();
    while (depth-- > 0)
        m_lock.unlock();
}

void OpenGLContext::SwapBuffers()
{
    SDL_Window* handle = CurrentHandle();
    if (handle)
        SDL_GL_SwapWindow(handle);
}

void OpenGLContext::EnableVSync(bool enable)
{
    if (GetGLCaps().swapControl)
        SDL_GL_SetSwapInterval(enable ? 1 : 0);
}

void OpenGLContext::EnableMultisample(bool enable)
{
    // Without a current context there is nothing to switch (and no GL entry point to call).
    if (!GetGLCaps().multisample || !SDL_GL_GetCurrentContext())
        return;
    if (enable)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
}
