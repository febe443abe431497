#include "demo/IntroInvitApp.h"

#include "application/DataFolder.h"
#include "application/Entry.h"
#include "application/Version.h"
#include "demo/DemoScripting.h"
#include "demo/LauncherDialog.h"
#include "demo/ShowClock.h"
#include "display/DisplayContext.h"
#include "display/DisplayContextLock.h"
#include "effects/Drawing.h"
#include "effects/GLState.h"
#include "effects/GrappeEffect.h"
#include "files/Directory.h"
#include "resources/ResourceManager.h"
#include "resources/ShaderLoader.h"
#include "resources/TextureLoader.h"
#include "script/DemoClasses.h"
#include "script/DemoContext.h"
#include "script/EffectFactory.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"
#include "sound/SoundManager.h"

#include <GL/glu.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

void Quad(float left, float bottom, float right, float top)
{
    glVertex2f(left, bottom);
    glVertex2f(right, bottom);
    glVertex2f(right, top);
    glVertex2f(left, top);
}

} // namespace

IntroInvitApp::IntroInvitApp(ArgumentList* arguments) : EngineApplication(arguments)
{
}

IntroInvitApp::~IntroInvitApp()
{
    // Also reached when an error escaped and Terminate never ran: that error is the one to
    // report, so release errors end here. The loaded resources go as on the way out of Terminate.
    ReleaseDemo();
    if (GetContext())
    {
        try
        {
            DisplayContextLock lock(*GetContext());
            ResourceManager::Instance().Clear();
        }
        catch (...)
        {
        }
    }
}

void IntroInvitApp::MusicRelease::operator()(Music* music) const
{
    SoundManager::Instance().DestroyMusic(music);
}

bool IntroInvitApp::Configure()
{
    GetPixelFormatConfiguration(m_pixelFormat);
    return RunLauncher();
}

bool IntroInvitApp::RunLauncher()
{
    launcher::Settings settings;
    settings.fullScreen = m_windowSettings.IsFullScreen();
    settings.width = m_windowSettings.GetWidth();
    settings.height = m_windowSettings.GetHeight();
    settings.refreshRate = m_windowSettings.GetRefreshRate();
    settings.context = m_contextSettings;
    settings.multisample = m_bMultisample;
    settings.colorBits = m_pixelFormat.GetColorBits();
    settings.music = m_bMusicEnabled;
    if (!launcher::RunLauncherDialog(*GetDisplayDevice(), m_pixelFormat, settings))
        return false;
    m_windowSettings.SetFullScreen(settings.fullScreen);
    m_windowSettings.SetSize(settings.width, settings.height);
    m_windowSettings.SetRefreshRate(settings.refreshRate);
    m_contextSettings = settings.context;
    m_bMultisample = settings.multisample;
    m_pixelFormat.SetColorBits(settings.colorBits);
    m_bMusicEnabled = settings.music;
    return true;
}

void IntroInvitApp::GetWindowConfiguration(WindowConfiguration& configuration)
{
    configuration.SetTitle("Corvalis QMX Art Party #01");
    configuration.SetSize(m_windowSettings.GetWidth(), m_windowSettings.GetHeight());
    configuration.SetFullScreen(m_windowSettings.IsFullScreen());
    configuration.SetRefreshRate(m_windowSettings.GetRefreshRate());
    configuration.SetBitsPerPixel(m_pixelFormat.GetColorBits());
    configuration.SetIcon(GetProgramIcon());
}

void IntroInvitApp::GetContextSettings(ContextSettings& settings)
{
    settings.vsync = m_contextSettings.vsync;
    settings.samples = m_contextSettings.samples;
}

void IntroInvitApp::GetPixelFormatConfiguration(PixelFormatConfiguration& configuration)
{
    // Read after the engine's request: when configuration is the stored format itself (Configure),
    // it keeps the desktop's bits; otherwise it gets the bits the launcher chose.
    EngineApplication::GetPixelFormatConfiguration(configuration);
    configuration.SetColorBits(m_pixelFormat.GetColorBits());
}

void IntroInvitApp::RegisterSyntax(Syntax& syntax)
{
    EngineApplication::RegisterSyntax(syntax);
    syntax.Add("-v", "--version", "Display the version");
}

bool IntroInvitApp::Initialize(const OptionMap& options)
{
    if (options.Has("-v"))
    {
        std::printf("%s\n", GetVersionLine(GetProgramName().GetBuffer()).c_str());
        std::fflush(stdout);
        return false;
    }
    // Before the launcher, which shows the data's pictures: a program started from the desktop
    // menu or any folder finds the installed data; without any, the user is told where it looked.
    std::string message;
    if (!EnterDataFolder(message))
    {
        ShowErrorBox(GetProgramName().GetBuffer(), message.c_str());
        return false;
    }
    if (!EngineApplication::Initialize(options))
        return false;
    // From here on the main thread alone draws: the context stays current without its lock.
    GetContext()->MakeCurrent();
    glViewport(0, 0, GLsizei(GetWindow()->GetWidth()), GLsizei(GetWindow()->GetHeight()));
    if (m_bMusicEnabled && m_pMusic)
    {
        m_pMusic->SetLoop(false);
        m_pMusic->Play();
        m_pMusic->SetVolume(1.0f);
    }
    return true;
}

bool IntroInvitApp::Load(LoadingProgress& progress)
{
    progress.SetTotal(s_nLoadingSteps);
    m_pProgress = &progress;
    m_nMouseX = 0;
    m_nMouseY = 0;
    MouseController::ShowCursor(!GetWindow()->IsFullScreen());

    OpenResources();
    progress.Add(1);
    progress.Add(1);

    m_pScriptHost = std::make_unique<ScriptHost>(OpenDemoLibraries);
    m_pScriptState = m_pScriptHost->GetState();
    m_pScriptHost->SetInterruptPoll(&IntroInvitApp::PollQuit, this);
    progress.Add(1);

    RegisterDemoEffectKinds();
    RegisterDemoClasses(m_pScriptState);
    progress.Add(1);
    progress.Add(1);

    {
        // Effects made by the script create GL objects, and every one of them moves the bar.
        DisplayContextLock lock(*GetContext());
        EffectFactory::SetLoadingProgress(&progress);
        try
        {
            // A script that does not load or run leaves the frames without it. An
            // engine exception carried out of the script is rethrown by the host instead.
            m_bScriptFailed = RunDemoScript(*m_pScriptHost) != 0;
        }
        catch (const ScriptStoppedException&)
        {
            // Escape, the window's close or a signal while the script loaded: the run ends as
            // it would from the frame loop, after the rest of this step.
            m_bScriptFailed = true;
            Quit();
        }
        catch (...)
        {
            EffectFactory::SetLoadingProgress(nullptr);
            throw;
        }
        EffectFactory::SetLoadingProgress(nullptr);
        // Neither the chunk's results nor its error message are wanted.
        lua_settop(m_pScriptState, 0);
    }
    progress.Add(1);

    m_pContext = std::make_unique<DemoContext>();
    m_pScriptHost->SetTimeLimit(m_frameScriptSeconds);
    progress.Add(1);

    if (m_bMusicEnabled)
    {
        m_pMusic.reset(SoundManager::Instance().CreateMusic(kDataSoundtrack));
        if (m_pMusic == nullptr)
            m_bMusicEnabled = false;
    }
    progress.Add(1);

    if (m_bMultisample)
    {
        DisplayContextLock lock(*GetContext());
        GetContext()->EnableMultisample(true);
    }
    progress.Add(1);

    progress.Complete();
    m_pProgress = nullptr;
    return true;
}

void IntroInvitApp::OpenResources()
{
    ResourceManagerContent& resources = ResourceManager::Instance();
    resources.SetDirectory(Directory(GetArchivePath()));
    resources.GetLoaders().AddUnique(new TextureLoader(GetDemoTextureFactory()));
    resources.GetLoaders().AddUnique(new ShaderLoader());
}

const char* IntroInvitApp::GetArchivePath() const
{
    return kDataArchive;
}

bool IntroInvitApp::ReloadScript()
{
    // The old interpreter first: nothing may hold the effects when they are deleted. An engine
    // error one of its finalizers raises as it closes is thrown like the script's own.
    m_pScriptState = nullptr;
    m_bScriptFailed = true;
    if (std::unique_ptr<ScriptHost> old = std::move(m_pScriptHost))
        old->Close();
    EffectFactory::DeleteCreatedEffects();
    ResourceManager::Instance().Clear();
    OpenResources();
    // The random sequences a new process starts with: the clusters' own and the C library's
    // (Lua's math.random).
    RestartClusterRandom();
    std::srand(1);

    m_pScriptHost = std::make_unique<ScriptHost>(OpenDemoLibraries);
    m_pScriptState = m_pScriptHost->GetState();
    m_pScriptHost->SetInterruptPoll(&IntroInvitApp::PollQuit, this);
    RegisterDemoClasses(m_pScriptState);
    const bool loaded = RunDemoScript(*m_pScriptHost) == 0;
    m_pScriptHost->SetTimeLimit(m_frameScriptSeconds);
    lua_settop(m_pScriptState, 0);
    m_bScriptFailed = !loaded;
    return loaded;
}

void IntroInvitApp::DrawLoading(LoadingProgress& progress)
{
    glViewport(0, 0, GLsizei(GetWindow()->GetWidth()), GLsizei(GetWindow()->GetHeight()));
    const float f = progress.GetFraction();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(-1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);

    glBegin(GL_QUADS);
    glColor3f(1.0f, 1.0f, 1.0f);
    Quad(-0.575f, -0.175f, 0.575f, 0.175f);
    glColor3f(0.0f, 0.0f, 0.0f);
    Quad(-0.55f, -0.15f, 0.55f, 0.15f);
    glColor3f(1.0f, 1.0f, 1.0f);
    Quad(-0.5f, -0.1f, f - 0.5f, 0.1f);
    glEnd();
}

Int32U IntroInvitApp::SamplesFromMicroseconds(Int64U microseconds)
{
    return Int32U(double(microseconds) * 44400.0 / 1000000.0);
}

int IntroInvitApp::RunDemoScript(ScriptHost& host)
{
    return host.RunFile(kDataScript);
}

void IntroInvitApp::OnScriptFrameError(lua_State*, int)
{
}

bool IntroInvitApp::IsEditMode() const
{
    return m_pMusic != nullptr && m_pMusic->IsPlaying();
}

IntroInvitApp::FrameTime IntroInvitApp::GetFrameTime()
{
    const VirtualTimer& timer = GetTimer();
    return FrameTime{GetSamples(), Float64(timer.GetElapsedTime().GetValue()) / 1000000.0,
                     Float64(timer.GetDeltaTime().GetValue()) / 1000000.0};
}

Int32U IntroInvitApp::GetSamples()
{
    if (m_bMusicEnabled && m_pMusic)
        return m_showClock.Update(m_pMusic->GetPosition(), m_pMusic->GetLength(),
                                  m_pMusic->IsPlaying(), GetTimer().GetElapsedTime().GetValue(),
                                  GetClock().GetElapsedTime().GetValue());
    return SamplesFromMicroseconds(GetTimer().GetElapsedTime().GetValue());
}

Float IntroInvitApp::BackgroundGrey(Int32U samples)
{
    if (samples < s_nWhiteFrom)
        return 0.25f;
    if (samples <= s_nWhiteUntil)
        return 1.0f;
    return 0.0f;
}

void IntroInvitApp::Frame()
{
    const FrameTime time = GetFrameTime();
    const Int32U t = time.samples;
    if (t >= s_nStopSamples)
        Quit();

    // A frame run only for the script's state (drawing off) makes no GL call of its own either.
    const bool drawing = IsDrawing();
    if (drawing)
    {
        const Float g = BackgroundGrey(t);
        glClearColor(g, g, g, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        SetFrameBaseline();

        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
    }

    m_pContext->SetElapsedTime(time.elapsedSeconds);
    m_pContext->SetDeltaTime(time.deltaSeconds);
    m_pContext->SetElapsedSamples(Int32(t));
    m_pContext->SetMouse(Float(m_nMouseX), Float(m_nMouseY));
    m_pContext->SetEditMode(IsEditMode());

    if (drawing)
    {
        const Int32U width = GetWindow()->GetWidth();
        const Int32U height = GetWindow()->GetHeight();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, height ? double(width) / double(height) : 1.0, 0.1, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    if (!m_bScriptFailed)
        RunScriptFrame();

    if (drawing)
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
}

// frame(context) through lua_resume on the main state. A frame that yields is resumed by the
// next frame with that frame's context; what a call leaves on the stack (results, or the error
// of a dead state) is dropped so the stack stays bounded. A failed call is not reported: the
// state is dead then and every later resume fails at once, leaving the background alone (the
// hook hears of each failure).
void IntroInvitApp::RunScriptFrame()
{
    lua_State* L = m_pScriptState;
    const bool suspended = lua_status(L) == LUA_YIELD;
    lua_settop(L, 0);
    // A state that died inside a deep call keeps that call's stack frame: make room.
    if (!lua_checkstack(L, 3))
        return;
    if (!suspended)
        lua_getglobal(L, "frame");
    ScriptBinding<DemoContext>::Push(L, m_pContext.get(), false);
    int status = 0;
    try
    {
        status = m_pScriptHost->Resume(1);
    }
    catch (const ScriptStoppedException&)
    {
        Quit();
        lua_settop(L, 0);
        return;
    }
    catch (const ScriptTimeLimitException& e)
    {
        // A script error like any other: the state is dead and the frames go on without it.
        lua_settop(L, 0);
        lua_pushstring(L, e.GetMessage().GetBuffer());
        status = LUA_ERRRUN;
    }
    if (status != 0 && status != LUA_YIELD)
        OnScriptFrameError(L, status);
    lua_settop(L, 0);
}

bool IntroInvitApp::PollQuit(void* data)
{
    IntroInvitApp* app = static_cast<IntroInvitApp*>(data);
    if (!app->GetWindow() || !app->GetWindow()->PeekQuitRequest())
        return false;
    app->Quit();
    return true;
}

void IntroInvitApp::OnKey(const KeyboardEvent& event, int modifiers)
{
    EngineApplication::OnKey(event, modifiers);
}

void IntroInvitApp::OnMouse(const MouseEvent& event)
{
    m_nMouseX = event.x;
    m_nMouseY = event.y;
}

void IntroInvitApp::Terminate()
{
    // An engine error raised as the script state closes ends the program like any other, once
    // everything below has been released.
    std::exception_ptr error = ReleaseDemo();
    // The show is over and the context is still current here: the loaded textures go now, while
    // they can still be deleted, instead of being dropped unreleased at exit.
    if (GetContext())
        ResourceManager::Instance().Clear();
    try
    {
        EngineApplication::Terminate();
    }
    catch (...)
    {
        if (!error)
            throw;
    }
    if (error)
        std::rethrow_exception(error);
}

std::exception_ptr IntroInvitApp::ReleaseDemo() noexcept
{
    std::exception_ptr error;
    if (m_pScriptHost)
    {
        std::unique_ptr<ScriptHost> host = std::move(m_pScriptHost);
        m_pScriptState = nullptr;
        try
        {
            host->Close();
        }
        catch (...)
        {
            error = std::current_exception();
        }
    }
    m_pContext.reset();
    m_pMusic.reset();
    return error;
}
