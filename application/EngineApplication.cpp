#include "application/EngineApplication.h"

#include "core/Exception.h"
#include "display/GLCaps.h"
#include "display/OpenGLCapabilities.h"
#include "display/OpenGLContext.h"
#include "input/DirectInput8Device.h"
#include "sound/SoundManager.h"
#include "time/LoadingTask.h"

namespace {

const unsigned kDefaultRefreshRate = 60;

unsigned RefreshRateOf(const DisplayDevice* device)
{
    unsigned rate = device ? device->GetCurrentMode().refreshRate : 0;
    return rate ? rate : kDefaultRefreshRate;
}

} // namespace

EngineApplication::EngineApplication(ArgumentList* arguments)
    : SystemApplication(arguments), m_clock(m_timeSource), m_timer(m_clock, false)
{
}

EngineApplication::~EngineApplication()
{
    // Also reached when an error escaped Initialize and Terminate never ran.
    ReleaseEngine();
}

bool EngineApplication::Initialize(const OptionMap& options)
{
    if (!SystemApplication::Initialize(options))
        return false;
    if (!Configure())
        return false;

    SoundManager::Instance().Initialize(*GetSoundDevice());
    m_bSoundStarted = true;

    WindowConfiguration windowConfiguration;
    GetWindowConfiguration(windowConfiguration);
    m_pWindow = new Window(GetDisplayDevice());
    m_pWindow->Attach(this);
    m_pWindow->Create(windowConfiguration);

    PixelFormatConfiguration formatConfiguration;
    GetPixelFormatConfiguration(formatConfiguration);
    OpenGLCapabilities capabilities(GetDisplayDevice(), formatConfiguration);
    if (capabilities.GetPixelFormatCount() == 0)
    {
        m_pWindow->Destroy();
        delete m_pWindow;
        m_pWindow = nullptr;
        throw RunTimeException(
            "no pixel format available that match the requirements, update your video driver");
    }

    ContextSettings settings;
    GetContextSettings(settings);
    const PixelFormatDescription* format = capabilities.SelectPixelFormat(settings.samples);
    m_pContext = new OpenGLContext(m_pWindow, format);
    m_pContext->Initialize();
    m_pContext->Lock();
    m_pContext->EnableVSync(settings.vsync);
    // Without swap control a vsync request becomes pacing to the display's refresh rate.
    m_pacer.SetRate(settings.vsync && !GetGLCaps().swapControl ? RefreshRateOf(GetDisplayDevice()) : 0);

    m_pWindow->Show(true);
    m_pWindow->Focus();

    DirectInput8Device::Instance().Create();
    m_bInputStarted = true;
    m_pKeyboard = new KeyboardController(m_pWindow);
    m_pMouse = new MouseController(m_pWindow);

    {
        LoadingProgress progress;
        LoadingTask task([this, &progress] { return ShowLoading(progress); });
        m_pContext->Unlock();
        m_bLoadingDone = false;
        task.Start();
        try
        {
            Load(progress);
        }
        catch (...)
        {
            // Stop the loading screen before the task is destroyed, or its join never returns.
            m_bLoadingDone = true;
            task.Wait();
            throw;
        }
        m_bLoadingDone = true;
        task.Wait();
    }
    // From here on only the main thread draws.
    m_pContext->MakeCurrent();
    return true;
}

bool EngineApplication::ShowLoading(LoadingProgress& progress)
{
    FramePacer pacer;
    pacer.SetRate(RefreshRateOf(GetDisplayDevice()));
    while (!progress.IsComplete() && !m_bQuit && !m_bLoadingDone)
    {
        while (m_pWindow->PumpMessage())
        {
        }
        m_pContext->Lock();
        DrawLoading(progress);
        m_pContext->SwapBuffers();
        m_pContext->Unlock();
        // Sleeping outside the lock leaves the context to the loader between two screens.
        pacer.Wait();
    }
    return true;
}

void EngineApplication::Run()
{
    m_timer.Start();
    if (m_bQuit)
        return;
    m_pacer.Restart();
    while (!m_bQuit)
    {
        m_clock.Update();
        if (m_bSoundStarted)
            SoundManager::Instance().Update();
        while (m_pWindow->PumpMessage())
        {
        }
        while (PollInput())
        {
        }
        Frame();
        m_pContext->SwapBuffers();
        m_pacer.Wait();
    }
}

bool EngineApplication::PollInput()
{
    bool delivered = false;
    if (m_pKeyboard && m_pKeyboard->ReadEvent(m_keyboardEvent))
    {
        OnKey(m_keyboardEvent, static_cast<int>(m_pKeyboard->GetModifiers()));
        delivered = true;
    }
    if (m_pMouse && m_pMouse->ReadEvent(m_mouseEvent))
    {
        OnMouse(m_mouseEvent);
        delivered = true;
    }
    return delivered;
}

void EngineApplication::Update(Window* window, void*)
{
    if (window->GetEvent() == WindowEvent::Close)
        m_bQuit = true;
}

void EngineApplication::Terminate()
{
    ReleaseEngine();
    SystemApplication::Terminate();
}

void EngineApplication::ReleaseEngine()
{
    if (m_bSoundStarted)
    {
        SoundManager::Instance().Shutdown();
        m_bSoundStarted = false;
    }
    delete m_pKeyboard;
    m_pKeyboard = nullptr;
    delete m_pMouse;
    m_pMouse = nullptr;
    if (m_bInputStarted)
    {
        DirectInput8Device::Instance().Release();
        m_bInputStarted = false;
    }
    if (m_pContext)
    {
        if (m_pWindow)
            m_pWindow->Show(false);
        m_pContext->Release();
        delete m_pContext;
        m_pContext = nullptr;
    }
    if (m_pWindow)
    {
        m_pWindow->Destroy();
        delete m_pWindow;
        m_pWindow = nullptr;
    }
}

void EngineApplication::Frame()
{
}

void EngineApplication::OnKey(const KeyboardEvent& event, int)
{
    // Escape, pressed or released.
    if (event.key == 1)
        m_bQuit = true;
}

void EngineApplication::OnMouse(const MouseEvent&)
{
}

bool EngineApplication::IsReady()
{
    return true;
}

bool EngineApplication::Load(LoadingProgress&)
{
    return true;
}

void EngineApplication::DrawLoading(LoadingProgress&)
{
}

bool EngineApplication::Configure()
{
    return true;
}

void EngineApplication::GetWindowConfiguration(WindowConfiguration& configuration)
{
    configuration.SetTitle("Engine App");
    configuration.SetSize(800, 600);
    configuration.SetFullScreen(false);
    configuration.SetIcon(nullptr);
}

void EngineApplication::GetContextSettings(ContextSettings& settings)
{
    settings.samples = 0;
    settings.vsync = false;
}

void EngineApplication::GetPixelFormatConfiguration(PixelFormatConfiguration& configuration)
{
    configuration.SetColorBits(GetDisplayDevice()->GetCurrentMode().bitsPerPixel);
    configuration.SetDepthBits(16);
    configuration.SetStencilBits(0);
}
