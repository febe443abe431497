// The intro driven by the render tool: no launcher, no music, a window of the asked size, and
// demo time stepped at a fixed rate instead of following the music. Each frame is the intro's
// own Frame(); the tool only decides the time, then reads the pixels or the timings back.
#pragma once

#include "demo/IntroInvitApp.h"
#include "render/RenderOptions.h"

#include <memory>
#include <string>
#include <vector>

class RenderApp : public IntroInvitApp
{
public:
    RenderApp(ArgumentList* arguments, const RenderOptions& options);

    // Once Parse (the engine's start and the loading step) has succeeded: draws frame 0 up to the
    // end, handing the frames of the span to the output. Answers the exit code; errors of the
    // engine and of the output are thrown.
    int Render();

    // Why the script failed (message and traceback), empty while it has not.
    const std::string& GetScriptError() const { return m_scriptError; }
    // Where the script was when an engine error ended a call from it (a traceback), or empty.
    const std::string& GetEngineErrorPlace() const { return m_engineErrorPlace; }

    void GetWindowConfiguration(WindowConfiguration& configuration) override;
    void GetContextSettings(ContextSettings& settings) override;

protected:
    bool RunLauncher() override;
    FrameTime GetFrameTime() override;
    // Always on: the frames are the show as it plays with its music (the time is the
    // soundtrack's, and a video carries it), whether a sound device plays it or not. The
    // preview inherits this, so its frames stay the render's whether its music plays, is
    // paused or is off.
    bool IsEditMode() const override;
    int RunDemoScript(ScriptHost& host) override;
    void OnScriptFrameError(lua_State* L, int status) override;
    // After each frame of the render (written or not); tests watch the loop here.
    virtual void OnFrameDone(Int64 frame);

    // The frame the next Frame() draws (its time is frame / fps).
    Int64 GetFrameNumber() const { return m_nFrame; }
    // Back to frame 0 with no script error, for a script started again (ReloadScript).
    void RestartFrames();
    // Runs the frames from the current one up to end (excluded) without showing them (see
    // RunCatchUp), so the script and the effects step through every one and frame `end` is
    // the one a render from frame 0 draws. Frames run with drawing off (effects/Drawing.h):
    // they only move the script and the effects on, at the cost of the script alone. Of the
    // last `drawn` frames, those that follow a frame where motion blur blended in an earlier
    // picture draw, so its trails are there in frame `end`, and so does the frame before
    // `end`. False when the script failed (GetScriptError); engine errors are thrown, as from
    // Frame().
    bool CatchUp(Int64 end, Int64 drawn);
    // The intro's frame at m_nFrame; an engine error leaving it keeps the script's place.
    void RunFrame();
    // RunFrame, then on to the next frame number (the preview draws its shown frames so).
    void RunNextFrame()
    {
        RunFrame();
        ++m_nFrame;
    }
    // Frames drawn before a render's span or a seek's target: motion blur at the show's 0.85
    // keeps under 4 % of a frame this old.
    static const Int64 kDrawnCatchUpFrames = 20;

private:
    // The pixels of the frame just drawn, bottom-up RGB.
    void ReadFrame();
    void PrintBench(const std::vector<double>& scriptAndEngine, const std::vector<double>& finish,
                    double seconds) const;

    RenderOptions m_options;
    Int64 m_nFrame = 0;
    Int32U m_nSamples = 0; // what the driver gave for --msaa
    std::string m_scriptError;
    std::string m_engineErrorPlace;
    bool m_bFrameDefined = true;
    std::vector<unsigned char> m_pixels;
};

// The whole tool behind main(): options already parsed and valid. Answers the exit code. Tests
// hand in their own kind of RenderApp.
typedef std::unique_ptr<RenderApp> (*RenderAppMaker)(ArgumentList* arguments,
                                                     const RenderOptions& options);
int RunRender(const RenderOptions& options, RenderAppMaker make = nullptr);
