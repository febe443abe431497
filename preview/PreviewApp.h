// corvalis-preview: the intro in a window for its makers. It is the render tool's app (the
// intro's own frame step at 60 frames a second, so a frame after a seek is the frame
// corvalis-render draws at that time) driven by the soundtrack's clock instead of a fixed
// loop: frames the display has no time for run without drawing, a seek runs the frames up to
// its target the same way (starting the script afresh when it goes back), and keys, saved
// files and errors change what is shown. Every action is one line on standard output.
#pragma once

#include "preview/ContentArchive.h"
#include "preview/FileWatcher.h"
#include "preview/PreviewOptions.h"
#include "preview/TextOverlay.h"
#include "preview/Timeline.h"
#include "render/RenderApp.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class PngWriter;

class PreviewApp : public RenderApp
{
public:
    // options: as parsed, with the script and the content folder already decided (absolute).
    PreviewApp(ArgumentList* arguments, const PreviewOptions& options,
               const RenderOptions& renderOptions);
    ~PreviewApp() override;

    // Packs the content archive when a content folder is given; false with a reason.
    bool PrepareContent(std::string& error);
    // Once Parse (engine start and loading) is done: the preview until Escape or the window
    // closes. Answers the exit code.
    int RunPreview();

    void GetWindowConfiguration(WindowConfiguration& configuration) override;
    void GetContextSettings(ContextSettings& settings) override;
    void OnKey(const KeyboardEvent& event, int modifiers) override;

protected:
    bool RunLauncher() override;
    const char* GetArchivePath() const override;
    int RunDemoScript(ScriptHost& host) override;

private:
    typedef std::chrono::steady_clock Clock;

    Int64 LastFrame() const;
    Int64 ShownSample() const { return SampleOfFrame(m_nShown, kFps); }
    // The frame the clock is at while playing.
    Int64 ClockFrame();
    void RestartClock();
    // Runs the frames up to f, drawing the last `drawn` before it, then draws f and shows it.
    void ShowFrame(Int64 f, Int64 drawn);
    // To the frame at or after sample t: the script starts afresh when t is not ahead.
    void Seek(Int64 t, const char* reason);
    void Reload(const std::string& what);
    void SetPlaying(bool playing, const char* reason);
    void PressLoop();
    void SetLoop(Int64 a, Int64 b);
    void Screenshot();
    // Picks the music up at the shown frame (and plays it when playing).
    void SyncMusic();

    void CopyScene();
    void Present(); // the held scene, the display over it, swap
    void DrawScene();
    void DrawDisplay();
    // The error screen, into the held scene.
    void DrawError();
    const std::string& GetScriptPath() const { return m_preview.script; }
    void ShowError(const std::string& text);
    void ResetGLAfterError();

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    static const Int32U kFps = 60;

    PreviewOptions m_preview;
    std::unique_ptr<ContentArchive> m_archive;
    std::unique_ptr<FileWatcher> m_watcher;
    std::unique_ptr<TextOverlay> m_text;
    std::unique_ptr<Timeline> m_timeline;
    TempoInfo m_tempo;
    std::string m_startFolder;

    Int64 m_nShown = -1; // the frame on screen, -1 before the first
    bool m_bPlaying = true;
    bool m_bWantPlaying = true; // what to go back to once an error is fixed
    bool m_bDisplay = true;     // F1
    bool m_bRedraw = false;
    Int64 m_nClockFrame = 0; // without music: the frame at m_clockBase
    Clock::time_point m_clockBase;

    int m_nLoopState = 0; // 0 none, 1 start set, 2 looping
    Int64 m_nLoopStart = 0, m_nLoopEnd = 0;

    std::string m_error;      // shown instead of the picture while not empty
    Int64 m_nResumeFrame = 0; // where the user was when the error came: a fix goes on there
    unsigned m_nSceneTexture = 0;
    std::unique_ptr<PngWriter> m_png;
    std::vector<unsigned char> m_pixels;

    // Display figures.
    double m_fScriptMs = 0.0, m_fGLMs = 0.0, m_fFps = 0.0;
    Clock::time_point m_lastShown;
    char m_reloadTime[16] = "-";
    bool m_bTiming = false;
    std::vector<double> m_displayMs;
};

// The whole program behind main(): options parsed and valid. Answers the exit code.
int RunPreviewProgram(const PreviewOptions& options);
