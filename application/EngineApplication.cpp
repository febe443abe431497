#include "application/EngineApplication.h"

#include "core/Exception.h"
#include "core/StopRequest.h"
#include "display/DisplayContextLock.h"
#include "display/GLCaps.h"
#include "display/OpenGLCapabilities.h"
#include "display/OpenGLContext.h"
#include "display/VideoSubsystem.h"
#include "input/DirectInput8Device.h"
#include "sound/SoundManager.h"
#include "time/LoadingTask.h"

namespace
{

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
    // Also reached when an error escaped Initialize and Terminate never ran: that error is the
    // one to report, so release errors end here.
    ReleaseEngine();
}

bool EngineApplication::Initialize(const OptionMap& options)
{
    if (!SystemApplication::Initialize(options))
        return false;
    // The display connection of the device enumeration stays open until the window holds one:
    // an X server that resets when its last client leaves (Xvfb, Xorg without -noreset) refuses
    // connections while it resets, and the launcher, then the window, would connect right after
    // the enumeration closed its connection ("Cannot open the display", about one start in 35).
    struct VideoHold
    {
        bool held = AcquireVideoSubsystem();
        ~VideoHold()
        {
            if (held)
                ReleaseVideoSubsystem();
        }
    } hold;
    if (!Configure())
        return false;

    SoundManager::Instance().Initialize(*GetSoundDevice());
    m_bSoundStarted = true;

    WindowConfiguration windowConfiguration;
    GetWindowConfiguration(windowConfiguration);
    m_pWindow = std::make_unique<Window>(GetDisplayDevice());
    m_pWindow->Attach(this);
    m_pWindow->Create(windowConfiguration);

    PixelFormatConfiguration formatConfiguration;
    GetPixelFormatConfiguration(formatConfiguration);
    OpenGLCapabilities capabilities(GetDisplayDevice(), formatConfiguration);
    if (capabilities.GetPixelFormatCount() == 0)
    {
        m_pWindow->Destroy();
        m_pWindow.reset();
        throw RunTimeException(
            "no pixel format available that match the requirements, update your video driver");
    }

    ContextSettings settings;
    GetContextSettings(settings);
    const PixelFormatDescription* format = capabilities.SelectPixelFormat(settings.samples);
    m_pContext = std::make_unique<OpenGLContext>(m_pWindow.get(), format);
    m_pContext->Initialize();
    {
        // Scoped, so that an error of any step below leaves the lock free for the context's
        // release.
        DisplayContextLock lock(*m_pContext);
        m_pContext->EnableVSync(settings.vsync);
        // Without swap control a vsync request becomes pacing to the display's refresh rate.
        m_pacer.SetRate(
            settings.vsync && !GetGLCaps().swapControl ? RefreshRateOf(GetDisplayDevice()) : 0);

        m_pWindow->Show(true);
        m_pWindow->Focus();

        DirectInput8Device::Instance().Create();
        m_bInputStarted = true;
        m_pKeyboard = std::make_unique<KeyboardController>(m_pWindow.get());
        m_pMouse = std::make_unique<MouseController>(m_pWindow.get());
    }

    RunLoadingStep();
    // From here on only the main thread draws.
    m_pContext->MakeCurrent();
    return true;
}

void EngineApplication::RunLoadingStep()
{
    LoadingProgress progress;
    // An error on the loading thread must reach the loader too, or Load would go on (or wait
    // for the context) for nothing: the context and the progress throw it at the loader's next
    // Lock or Add, and the task hands it to Wait.
    LoadingTask task([this, &progress] {
        try
        {
            return ShowLoading(progress);
        }
        catch (...)
        {
            m_pContext->UnlockAll();
            m_pContext->Abandon(std::current_exception());
            progress.Abort(std::current_exception());
            throw;
        }
    });
    m_bLoadingDone = false;
    task.Start();
    try
    {
        Load(progress);
    }
    catch (...)
    {
        // Free the context for the loading thread, which may be waiting for it, and stop the
        // loading screen; the task is joined before it goes. The loader's error is the one
        // reported, whatever the loading thread did meanwhile.
        m_pContext->UnlockAll();
        m_bLoadingDone = true;
        try
        {
            task.Wait();
        }
        catch (...)
        {
        }
        m_pContext->Abandon(nullptr);
        throw;
    }
    m_bLoadingDone = true;
    m_pContext->UnlockAll(); // a Lock that Load left without its Unlock
    task.Wait();
}

bool EngineApplication::ShowLoading(LoadingProgress& progress)
{
    FramePacer pacer;
    pacer.SetRate(RefreshRateOf(GetDisplayDevice()));
    while (!progress.IsComplete() && !m_bQuit && !m_bLoadingDone && !IsStopRequested())
    {
        while (m_pWindow->PumpMessage())
        {
        }
        {
            DisplayContextLock lock(*m_pContext);
            DrawLoading(progress);
            m_pContext->SwapBuffers();
        }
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
        // SIGINT and SIGTERM end the loop as the window's close does.
        if (IsStopRequested())
        {
            m_bQuit = true;
            break;
        }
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
    std::exception_ptr error = ReleaseEngine();
    SystemApplication::Terminate();
    if (error)
        std::rethrow_exception(error);
}

namespace
{

// Runs one release step; its error is kept (the first one only) so the steps after it still run.
template <class Step>
void ReleaseStep(std::exception_ptr& first, Step step) noexcept
{
    try
    {
        step();
    }
    catch (...)
    {
        if (!first)
            first = std::current_exception();
    }
}

} // namespace

std::exception_ptr EngineApplication::ReleaseEngine() noexcept
{
    std::exception_ptr error;
    if (m_bSoundStarted)
    {
        m_bSoundStarted = false;
        ReleaseStep(error, [] { SoundManager::Instance().Shutdown(); });
    }
    ReleaseStep(error, [this] { m_pKeyboard.reset(); });
    ReleaseStep(error, [this] { m_pMouse.reset(); });
    if (m_bInputStarted)
    {
        m_bInputStarted = false;
        ReleaseStep(error, [] { DirectInput8Device::Instance().Release(); });
    }
    if (m_pContext)
    {
        if (m_pWindow)
            ReleaseStep(error, [this] { m_pWindow->Show(false); });
        ReleaseStep(error, [this] {
            m_pContext->UnlockAll();
            m_pContext->Release();
        });
        ReleaseStep(error, [this] { m_pContext.reset(); });
    }
    if (m_pWindow)
    {
        ReleaseStep(error, [this] { m_pWindow->Destroy(); });
        ReleaseStep(error, [this] { m_pWindow.reset(); });
    }
    return error;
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
