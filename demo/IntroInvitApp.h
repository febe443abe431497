// The invitation intro: keeps the launcher's choices, loads the data archive and the script
// behind a progress bar, starts the music, and each frame hands the demo time to the script's
// frame function. Ends by itself at the last sample of the show.
#pragma once

#include "application/EngineApplication.h"
#include "demo/ShowClock.h"
#include "display/PixelFormat.h"
#include "display/WindowConfiguration.h"

#include <exception>
#include <memory>

class DemoContext;
class Music;
class ScriptHost;
struct lua_State;

class IntroInvitApp : public EngineApplication
{
public:
    // The show's length in music samples, and where the background grey changes.
    static const Int32U s_nStopSamples = 7341780;
    static const Int32U s_nWhiteFrom = 674000;
    static const Int32U s_nWhiteUntil = 6351500;
    // Nine fixed loading steps plus the effects the show creates.
    static const Int32U s_nLoadingSteps = 121;
    // Seconds the script's frame function may run in one frame before it counts as failed.
    static constexpr double s_frameScriptSeconds = 5.0;

    explicit IntroInvitApp(ArgumentList* arguments);
    ~IntroInvitApp() override;

    void Terminate() override;
    // Adds "-v"/"--version" beside the engine's commands.
    void RegisterSyntax(Syntax& syntax) override;
    // "-v" prints the version and stops; then the data folder is entered (DataFolder.h), or its
    // absence reported and the start stopped; then the engine starts.
    bool Initialize(const OptionMap& options) override;
    void Frame() override;
    void OnKey(const KeyboardEvent& event, int modifiers) override;
    void OnMouse(const MouseEvent& event) override;
    bool Load(LoadingProgress& progress) override;
    void DrawLoading(LoadingProgress& progress) override;
    bool Configure() override;
    void GetWindowConfiguration(WindowConfiguration& configuration) override;
    void GetContextSettings(ContextSettings& settings) override;
    void GetPixelFormatConfiguration(PixelFormatConfiguration& configuration) override;

    // Demo time in samples: the music's position, or the virtual timer at 44 400 per second; a
    // music that ends or stalls short of the stop hands over to the timer (ShowClock).
    Int32U GetSamples();
    ScriptHost* GetScriptHost() const { return m_pScriptHost.get(); }

    // The grey level of the background at a demo time.
    static Float BackgroundGrey(Int32U samples);
    // Timer microseconds to demo samples (44 400 per second, truncated).
    static Int32U SamplesFromMicroseconds(Int64U microseconds);

    bool IsScriptFailed() const { return m_bScriptFailed; }
    bool IsMusicEnabled() const { return m_bMusicEnabled; }
    bool IsMultisampleEnabled() const { return m_bMultisample; }
    const WindowConfiguration& GetWindowSettings() const { return m_windowSettings; }
    const ContextSettings& GetStoredContextSettings() const { return m_contextSettings; }
    const PixelFormatConfiguration& GetStoredPixelFormat() const { return m_pixelFormat; }
    DemoContext* GetDemoContext() const { return m_pContext.get(); }

protected:
    // The demo time a frame draws: samples, and the context's seconds since start and since the
    // previous frame.
    struct FrameTime
    {
        Int32U samples;
        Float64 elapsedSeconds;
        Float64 deltaSeconds;
    };

    // Runs the launcher; tests replace it to start without a dialog.
    virtual bool RunLauncher();
    void SetMusicEnabled(bool enabled) { m_bMusicEnabled = enabled; }
    // The soundtrack once loaded and music is on, else null.
    Music* GetMusic() const { return m_pMusic.get(); }
    // The intro follows the music (or the virtual timer); the render tool steps a fixed rate.
    virtual FrameTime GetFrameTime();
    // The context's edit mode for the next frame: while the music exists and plays.
    virtual bool IsEditMode() const;
    // Loads and runs data/demo.luac: the interpreter's status, the error value on the stack when
    // it failed. The render tool runs another file and keeps a traceback.
    virtual int RunDemoScript(ScriptHost& host);
    // A frame's script call failed: its error value is on top of L, whose dead call frames can
    // still be walked. The intro goes on with the background alone.
    virtual void OnScriptFrameError(lua_State* L, int status);
    // The archive the resources are read from: ./data/data.wdt. The preview packs its own.
    virtual const char* GetArchivePath() const;
    // Starts the script again from nothing, as loading did: a new interpreter, the effects of
    // the old one deleted, the resources read afresh from the archive, then RunDemoScript.
    // The rendering context must be current. True when the script loaded; an engine error
    // carried out of the script is thrown (the script then counts as failed).
    bool ReloadScript();
    // Seconds a frame's script call may run (0: no limit); set before loading.
    void SetFrameScriptLimit(double seconds) { m_frameScriptSeconds = seconds; }

private:
    // The script host's interruption poll while a script call runs on the main thread, when
    // the frame loop does not pump: a close, a quit or Escape waiting in the window's events
    // ends the call (and the program, as in the frame loop).
    static bool PollQuit(void* app);
    void RunScriptFrame();
    // Closes the script state, then drops the demo context and the music; the first error
    // (a fatal engine error raised by a finalizer as the state closes) is returned.
    std::exception_ptr ReleaseDemo() noexcept;
    void OpenResources();

    struct MusicRelease
    {
        void operator()(Music* music) const;
    };
    // Members go in reverse order: the script state closes before the context and the music,
    // which finalizers running at close may still use.
    std::unique_ptr<Music, MusicRelease> m_pMusic;
    ShowClock m_showClock;
    std::unique_ptr<DemoContext> m_pContext;
    std::unique_ptr<ScriptHost> m_pScriptHost;
    lua_State* m_pScriptState = nullptr;
    bool m_bScriptFailed = false;
    Int32 m_nMouseX = 0;
    Int32 m_nMouseY = 0;
    ContextSettings m_contextSettings;
    WindowConfiguration m_windowSettings;
    PixelFormatConfiguration m_pixelFormat;
    bool m_bMusicEnabled = true;
    bool m_bMultisample = false;
    LoadingProgress* m_pProgress = nullptr;
    double m_frameScriptSeconds = s_frameScriptSeconds;
};
