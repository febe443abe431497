// The layer that runs the engine: window, OpenGL context, input, loading step and frame loop.
#pragma once

#include "application/FramePacer.h"
#include "application/LoadingProgress.h"
#include "application/SystemApplication.h"
#include "display/PixelFormat.h"
#include "display/Window.h"
#include "display/WindowConfiguration.h"
#include "input/KeyboardController.h"
#include "input/MouseController.h"
#include "time/Clock.h"
#include "time/SystemTimeSource.h"
#include "time/VirtualTimer.h"

#include <atomic>
#include <exception>
#include <memory>

class DisplayContext;

class EngineApplication : public SystemApplication, public Observer<Window>
{
public:
    explicit EngineApplication(ArgumentList* arguments);
    ~EngineApplication() override;

    void Terminate() override;
    bool Initialize(const OptionMap& options) override;

    virtual void Frame();
    virtual void OnKey(const KeyboardEvent& event, int modifiers);
    virtual void OnMouse(const MouseEvent& event);
    virtual bool IsReady();
    virtual bool Load(LoadingProgress& progress);
    // Runs on the loading thread: draws the loading screen until loading completes or quit.
    virtual bool ShowLoading(LoadingProgress& progress);
    virtual void DrawLoading(LoadingProgress& progress);
    // Asks the user for settings; false cancels the start.
    virtual bool Configure();
    virtual void GetWindowConfiguration(WindowConfiguration& configuration);
    virtual void GetContextSettings(ContextSettings& settings);
    virtual void GetPixelFormatConfiguration(PixelFormatConfiguration& configuration);

    // The frame loop, until quit.
    void Run();
    // Delivers at most one keyboard and one mouse event; true when either was delivered.
    bool PollInput();

    // Window notifications: a close request quits.
    void Update(Window* window, void* argument) override;

    void Quit() { m_bQuit = true; }
    bool IsQuitting() const { return m_bQuit; }
    Window* GetWindow() const { return m_pWindow.get(); }
    DisplayContext* GetContext() const { return m_pContext.get(); }
    KeyboardController* GetKeyboard() const { return m_pKeyboard.get(); }
    MouseController* GetMouse() const { return m_pMouse.get(); }
    Clock& GetClock() { return m_clock; }
    VirtualTimer& GetTimer() { return m_timer; }
    bool IsSoundStarted() const { return m_bSoundStarted; }

private:
    // Loading: the loading screen on its thread while Load runs here. An error on either side
    // ends both and leaves here.
    void RunLoadingStep();
    // Terminate without the system layer: every release step runs even when one before it
    // fails; the first error is returned.
    std::exception_ptr ReleaseEngine() noexcept;

    SystemTimeSource m_timeSource;
    Clock m_clock;
    VirtualTimer m_timer;
    // Written on the main thread, read by the loading thread too.
    std::atomic<bool> m_bQuit{false};
    // Set when Load has returned: the loading screen stops even if Load left the progress
    // incomplete (a zero total is never complete).
    std::atomic<bool> m_bLoadingDone{false};
    // Released by ReleaseEngine, step by step: input, then the context, then the window.
    std::unique_ptr<Window> m_pWindow;
    std::unique_ptr<DisplayContext> m_pContext;
    std::unique_ptr<KeyboardController> m_pKeyboard;
    std::unique_ptr<MouseController> m_pMouse;
    bool m_bSoundStarted = false;
    bool m_bInputStarted = false;
    FramePacer m_pacer;
    // Reused by PollInput so that polling allocates nothing once warm.
    KeyboardEvent m_keyboardEvent;
    MouseEvent m_mouseEvent;
};
