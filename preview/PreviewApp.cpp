/*
 * Plays a demo script in a window while its files are being edited. RunPreviewProgram settles the
 * paths, builds the app and calls RunPreview, whose loop handles input and file changes and moves
 * the picture on. Jumps go through Seek, which restarts the script when needed and passes the
 * frame to ShowFrame; during play the target frame comes from ClockFrame. CopyScene keeps the last
 * picture in a texture, so Present can redraw it without running the script. While m_error is not
 * empty nothing plays, and m_nResumeFrame and m_bWantPlaying keep the frame and play state to
 * return to.
 */
#include "preview/PreviewApp.h"

#include "application/DataFolder.h"
#include "application/Entry.h"
#include "core/Exception.h"
#include "core/StopRequest.h"
#include "display/DisplayContext.h"
#include "display/OpenGL.h"
#include "display/VideoSubsystem.h"
#include "display/Window.h"
#include "effects/MovementIterator.h"
#include "render/DamagedTextures.h"
#include "render/PngWriter.h"
#include "script/EffectParameters.h"
#include "script/ScriptHost.h"
#include "sound/SoundManager.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

const char* const kProgram = "corvalis-preview";
const char* const kTitle = "corvalis-preview";

// Scan codes of the keys the preview answers.
enum Key
{
    kEscape = 1,
    kSpace = 57,
    kLeft = 203,
    kRight = 205,
    kPageUp = 201,
    kPageDown = 209,
    kHome = 199,
    kL = 38,
    kF1 = 59,
    kF5 = 63,
    kF12 = 88,
};

double Seconds(Int64 samples)
{
    return double(samples) / double(kRenderSampleRate);
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The buffer needs at least 9 bytes, eight characters and the terminator; with less, strftime
// leaves its contents undefined.
void ClockTime(char* text, size_t size)
{
    const std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::strftime(text, size, "%H:%M:%S", &local);
}

} // namespace

PreviewApp::PreviewApp(ArgumentList* arguments, const PreviewOptions& options,
                       const RenderOptions& renderOptions)
    : RenderApp(arguments, renderOptions), m_preview(options), m_startFolder(options.startFolder)
{
}

PreviewApp::~PreviewApp()
{
    // The texture and the overlay's glyphs go while the context may still be current; after
    // Terminate they are simply dropped with the context.
    if (m_nSceneTexture && GetContext())
        glDeleteTextures(1, &m_nSceneTexture);
}

// Without a content folder no ContentArchive is made, and the null m_archive is what makes
// GetArchivePath and Reload use the plain data archive. It has to run before Parse starts the
// engine, so that the packed file already exists.
bool PreviewApp::PrepareContent(std::string& error)
{
    if (m_preview.content.empty())
        return true;
    m_archive = std::make_unique<ContentArchive>(kDataArchive, m_preview.content + "/archive");
    return m_archive->Pack(error);
}

// Asks nothing of the user: the options have already settled whether music plays.
bool PreviewApp::RunLauncher()
{
    SetMusicEnabled(m_preview.music);
    return true;
}

void PreviewApp::GetWindowConfiguration(WindowConfiguration& configuration)
{
    RenderApp::GetWindowConfiguration(configuration);
    configuration.SetTitle(kTitle);
}

void PreviewApp::GetContextSettings(ContextSettings& settings)
{
    RenderApp::GetContextSettings(settings);
    // The loop waits for the music's next frame itself.
    settings.vsync = false;
}

const char* PreviewApp::GetArchivePath() const
{
    // The pointer belongs to the ContentArchive's path string, which a successful Pack replaces,
    // so it must be fetched again after each Pack.
    return m_archive ? m_archive->GetPath().c_str() : RenderApp::GetArchivePath();
}

int PreviewApp::RunDemoScript(ScriptHost& host)
{
    // Each start of the script makes the same random walks, as each render does.
    SeedRandomPathsRepeatably(true);
    const int status = RenderApp::RunDemoScript(host);
    // When the script fails, the tempo of the last good run stays, so the timeline built below
    // still has one to step by.
    if (status == 0)
        m_tempo = ReadTempo(host.GetState());
    m_timeline = std::make_unique<Timeline>(m_tempo, Int64(s_nStopSamples));
    return status;
}

void PreviewApp::Log(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fputc('\n', stdout);
    // Flushing each line makes it appear at once even when the output goes to a pipe or a file.
    std::fflush(stdout);
}

Int64 PreviewApp::LastFrame() const
{
    // The last frame is the one before the first that starts at or after the stop. With 800
    // samples a frame and a stop at 8000, frame 10 starts on the stop, so the last is 9.
    return FirstFrameFrom(s_nStopSamples, kFps) - 1;
}

// Ties the present moment to the frame now shown. ClockFrame counts from this pair when there is
// no music, so it must be renewed after each jump and each change between play and pause, which
// SyncMusic does.
void PreviewApp::RestartClock()
{
    m_nClockFrame = m_nShown;
    m_clockBase = Clock::now();
}

// The music's own position leads when there is music, so the picture follows what is heard and
// cannot drift from it. Otherwise the time since RestartClock is turned into whole frames: at 60
// frames a second, 0.51 s from frame 100 gives 100 + 30 = 130.
Int64 PreviewApp::ClockFrame()
{
    if (Music* music = GetMusic())
        return Int64(music->GetPosition()) * kFps / kRenderSampleRate;
    const double elapsed = std::chrono::duration<double>(Clock::now() - m_clockBase).count();
    return m_nClockFrame + Int64(std::floor(elapsed * kFps));
}

// Brings the time source into line with the frame on screen. It must follow the update of m_nShown
// and m_bPlaying, since it seeks to the shown sample and starts the music only when playing.
void PreviewApp::SyncMusic()
{
    Music* music = GetMusic();
    if (!music)
    {
        RestartClock();
        return;
    }
    music->Pause();
    music->Seek(Int32U(ShownSample()));
    if (m_bPlaying)
        music->Play();
}

void PreviewApp::ResetGLAfterError()
{
    // An error out of an effect can leave a target bound, a program in use and the frame's
    // matrices pushed.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE})
    {
        glMatrixMode(mode);
        GLint depth = 1;
        glGetIntegerv(mode == GL_PROJECTION  ? GL_PROJECTION_STACK_DEPTH
                      : mode == GL_MODELVIEW ? GL_MODELVIEW_STACK_DEPTH
                                             : GL_TEXTURE_STACK_DEPTH,
                      &depth);
        // OpenGL counts the base matrix in the depth, so a depth of 3 takes two pops, and popping
        // at 1 would itself raise an error.
        for (; depth > 1; --depth)
            glPopMatrix();
    }
    glMatrixMode(GL_MODELVIEW);
    // Errors stay recorded until they are read; emptying them here keeps later checks from blaming
    // a new frame for an old fault.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

// Brings the script up to frame f, runs and times that frame, keeps its picture and swaps it to
// the window. Script errors come back as text in GetScriptError, engine errors as exceptions, and
// both end in ShowError. The result is not returned: callers that need it look at m_error
// afterwards.
void PreviewApp::ShowFrame(Int64 f, Int64 drawn)
{
    try
    {
        const bool caughtUp = CatchUp(f, drawn);
        // A stop request can cut the catching up short, which must not be shown as a script error.
        if (IsQuitting() || IsStopRequested())
            return;
        if (caughtUp)
        {
            // The shown frame alone, so its figures are its own.
            const Clock::time_point t0 = Clock::now();
            RunNextFrame();
            const bool ok = GetScriptError().empty();
            const Clock::time_point t1 = Clock::now();
            // Waiting here for OpenGL to finish puts the work still queued into the second figure
            // and not into a later frame's.
            glFinish();
            const Clock::time_point t2 = Clock::now();
            m_fScriptMs = Milliseconds(t1 - t0);
            m_fGLMs = Milliseconds(t2 - t1);
            if (ok)
            {
                m_nShown = f;
                // The copy is taken before the display is drawn, so the texture holds the bare
                // scene, and before the swap, after which the back buffer's contents are
                // undefined.
                CopyScene();
                if (m_bDisplay)
                {
                    if (m_bTiming)
                    {
                        // What the display adds to a frame, the driver's work included, less
                        // what waiting for the driver costs by itself: the same wait after one
                        // pixel blended in unchanged (the driver's threads start for any
                        // drawing, which a frame pays at its swap anyway).
                        glFinish();
                        const Clock::time_point e0 = Clock::now();
                        m_text->Begin(int(GetWindow()->GetWidth()), int(GetWindow()->GetHeight()));
                        m_text->Panel(0, 0, 1, 1, 0.0f, 0.0f, 0.0f, 0.0f);
                        m_text->End();
                        glFinish();
                        const Clock::time_point d0 = Clock::now();
                        DrawDisplay();
                        glFinish();
                        // The first wait, with the one-pixel panel, is the baseline: 1.2 ms for
                        // the display after a baseline of 0.3 ms records 0.9 ms. Noise can make a
                        // single figure negative.
                        const double cost = Milliseconds(Clock::now() - d0) - Milliseconds(d0 - e0);
                        // Stopping at the reserved capacity means that the vector never
                        // reallocates in the middle of a timed run.
                        if (m_displayMs.size() < m_displayMs.capacity())
                            m_displayMs.push_back(cost);
                    }
                    else
                        DrawDisplay();
                }
                GetContext()->SwapBuffers();
                const Clock::time_point now = Clock::now();
                const double since = std::chrono::duration<double>(now - m_lastShown).count();
                // Gaps of a second or more, as after a pause, are left out. The others are
                // smoothed: from 60 fps, a 20 ms gap gives 0.9 * 60 + 0.1 / 0.02 = 59.
                if (since > 0.0 && since < 1.0)
                    m_fFps = m_fFps == 0.0 ? 1.0 / since : m_fFps * 0.9 + 0.1 / since;
                m_lastShown = now;
                return;
            }
        }
        // Only the first error sets the resume frame; a further failure while the error is shown
        // must not lose the place the user was at.
        if (m_error.empty())
            m_nResumeFrame = f;
        m_nShown = std::max<Int64>(GetFrameNumber() - 1, 0);
        ShowError(GetScriptError());
    }
    catch (const Exception& e)
    {
        ResetGLAfterError();
        if (m_error.empty())
            m_nResumeFrame = f;
        m_nShown = std::max<Int64>(GetFrameNumber() - 1, 0);
        std::string text = std::string("engine error: ") + e.GetMessage().GetBuffer();
        if (!GetEngineErrorPlace().empty())
            text += "\n" + GetEngineErrorPlace();
        ShowError(text);
    }
}

// Stops play, logs the error's first two lines and replaces the picture with the error text. It
// does not swap buffers itself: DrawError leaves its picture in the scene texture, and m_bRedraw
// makes the main loop present it.
void PreviewApp::ShowError(const std::string& text)
{
    const bool first = m_error.empty();
    m_error = text;
    // On a second error m_bPlaying is already false, so saving it again would forget that the user
    // had been playing.
    if (first)
        m_bWantPlaying = m_bPlaying;
    m_bPlaying = false;
    if (Music* music = GetMusic())
        music->Pause();
    // The error's first line is its message (file:line: text).
    const std::string line = text.substr(0, text.find('\n'));
    const size_t second = text.find('\n');
    const std::string detail =
        second == std::string::npos
            ? ""
            : text.substr(second + 1, text.find('\n', second + 1) - second - 1);
    Log("error at %.3f s (%lld samples): %s%s%s", Seconds(ShownSample()), (long long)ShownSample(),
        line.c_str(), detail.empty() ? "" : " ", detail.c_str());
    DrawError();
    m_bRedraw = true;
}

// Shows the frame for sample t, from wherever the script stands. Frames can only be run forwards,
// so a target behind the next frame, or any earlier failure, needs a fresh script first; a target
// ahead is reached by ShowFrame alone. Music is paused for the duration and brought back by
// SyncMusic, which is skipped when the frame fails, since ShowError has then left it paused.
void PreviewApp::Seek(Int64 t, const char* reason)
{
    const Clock::time_point began = Clock::now();
    // Times outside the show are pulled in here, so callers may pass a negative time or one past
    // the end. Rounding up to a frame could still pass the last one, hence the second limit.
    Int64 f = FirstFrameFrom(std::clamp<Int64>(t, 0, s_nStopSamples - 1), kFps);
    f = std::min(f, LastFrame());
    if (Music* music = GetMusic())
        music->Pause();
    // A negative value means that no restart took place, and the log line then leaves that part
    // out.
    double restartMs = -1.0;
    if (f < GetFrameNumber() || IsScriptFailed() || !m_error.empty())
    {
        const Clock::time_point restartBegan = Clock::now();
        try
        {
            const bool loaded = ReloadScript();
            RestartFrames();
            restartMs = Milliseconds(Clock::now() - restartBegan);
            if (IsQuitting() || IsStopRequested())
                return;
            if (!loaded)
            {
                if (m_error.empty())
                    m_nResumeFrame = f;
                ShowError(GetScriptError());
                return;
            }
        }
        catch (const ScriptStoppedException&)
        {
            // Escape, the window's close or a signal while the script loaded.
            Quit();
            return;
        }
        catch (const Exception& e)
        {
            ResetGLAfterError();
            if (m_error.empty())
                m_nResumeFrame = f;
            std::string text = std::string("engine error: ") + e.GetMessage().GetBuffer();
            if (!GetEngineErrorPlace().empty())
                text += "\n" + GetEngineErrorPlace();
            ShowError(text);
            return;
        }
    }
    // The error is cleared before the frame is run, because ShowFrame reports a new failure
    // through the same m_error. The play state saved by the first error comes back here, before
    // SyncMusic acts on it.
    const bool hadError = !m_error.empty();
    m_error.clear();
    if (hadError)
        m_bPlaying = m_bWantPlaying;
    ShowFrame(f, kDrawnCatchUpFrames);
    if (!m_error.empty() || IsQuitting() || IsStopRequested())
        return;
    SyncMusic();
    char where[24];
    m_timeline->Describe(ShownSample(), where, sizeof where);
    char restart[64] = "";
    if (restartMs >= 0.0)
        std::snprintf(restart, sizeof restart, " (script started afresh in %.0f ms)", restartMs);
    Log("seek %s to %.3f s (%lld samples), frame %lld, %s %s, shown in %.0f ms%s", reason,
        Seconds(ShownSample()), (long long)ShownSample(), (long long)f,
        m_timeline->IsOnBeat() ? "bar:beat" : "time", where, Milliseconds(Clock::now() - began),
        restart);
}

// Packs the content again if there is any, then shows the same place with a fresh script. Packing
// comes first so that the restarted script finds the new archive. When packing fails the script is
// not restarted.
void PreviewApp::Reload(const std::string& what)
{
    const Clock::time_point began = Clock::now();
    ClockTime(m_reloadTime, sizeof m_reloadTime);
    if (m_archive)
    {
        std::string error;
        if (!m_archive->Pack(error))
        {
            Log("reload %s: the content could not be packed: %s", what.c_str(), error.c_str());
            ShowError("the content could not be packed:\n" + error);
            return;
        }
    }
    // A saved script is a new one: its warnings are given again (a seek back only restarts it).
    SetEffectWarnings(true);
    // The same time again, from a fresh script (a time not ahead of the frame always starts it
    // afresh); after an error, the time the user was at.
    const Int64 t = m_error.empty() ? std::max<Int64>(m_nShown, 0) : m_nResumeFrame;
    const bool wasError = !m_error.empty();
    Seek(SampleOfFrame(t, kFps), "reload");
    if (m_error.empty())
        Log("reload %s: ok at %.3f s (%lld samples) in %.0f ms%s", what.c_str(),
            Seconds(ShownSample()), (long long)ShownSample(), Milliseconds(Clock::now() - began),
            wasError ? ", resumed" : "");
    else
        Log("reload %s: failed, showing the error", what.c_str());
}

void PreviewApp::SetPlaying(bool playing, const char* reason)
{
    // While an error is shown only the wish is noted; Seek applies it once a frame can be shown
    // again.
    if (!m_error.empty())
    {
        m_bWantPlaying = playing;
        return;
    }
    m_bPlaying = playing;
    SyncMusic();
    Log("%s at %.3f s (%lld samples)%s%s", playing ? "play" : "pause", Seconds(ShownSample()),
        (long long)ShownSample(), *reason ? " " : "", reason);
    m_bRedraw = true;
}

void PreviewApp::SetLoop(Int64 a, Int64 b)
{
    m_nLoopStart = a;
    m_nLoopEnd = b;
    m_nLoopState = 2;
    Log("loop %.3f s to %.3f s (%lld to %lld samples)", Seconds(a), Seconds(b), (long long)a,
        (long long)b);
    m_bRedraw = true;
}

// Steps through three states: 0 is no loop, 1 has a start and waits for its end, 2 is a complete
// loop that the main loop obeys. A further press goes back to 0.
void PreviewApp::PressLoop()
{
    const Int64 t = ShownSample();
    if (m_nLoopState == 0)
    {
        m_nLoopStart = m_timeline->BarFloor(t);
        m_nLoopState = 1;
        Log("loop start %.3f s (%lld samples)", Seconds(m_nLoopStart), (long long)m_nLoopStart);
        m_bRedraw = true;
    }
    else if (m_nLoopState == 1)
    {
        // Starting one sample later makes a press exactly on a bar line take the next line as the
        // end. With bars of 1000 samples, a start at 2000 and a press at 4000, the end is 5000.
        Int64 end = m_timeline->BarCeil(t + 1);
        // After a jump back the press can fall before the start; the loop is then made one bar
        // long, never empty or reversed.
        if (end <= m_nLoopStart)
            end = m_timeline->StepBars(m_nLoopStart, 1);
        SetLoop(m_nLoopStart, end);
    }
    else
    {
        m_nLoopState = 0;
        Log("loop off");
        m_bRedraw = true;
    }
}

void PreviewApp::OnKey(const KeyboardEvent& event, int modifiers)
{
    // Escape is passed on whatever its state, before the filter below, so that the base class
    // handles it alone.
    if (event.key == kEscape)
    {
        RenderApp::OnKey(event, modifiers);
        return;
    }
    if (event.state != 0)
        return;
    const bool shift = (modifiers & int(g_nModifierShift)) != 0;
    const bool control = (modifiers & int(g_nModifierControl)) != 0;
    const Int64 t = ShownSample();
    // Backward steps count from just before the frame: a frame shows the first sample at or
    // after a beat line, so "one beat back" from it is the line before.
    const Int64 back = std::max<Int64>(t - SampleOfFrame(1, kFps) + 1, 0);
    switch (event.key)
    {
    case kSpace:
        // During an error m_bPlaying is always false, so the wish is toggled in its place;
        // otherwise a second press could not undo the first.
        SetPlaying(!(m_error.empty() ? m_bPlaying : m_bWantPlaying), "");
        break;
    case kRight:
    case kLeft:
    {
        const int sign = event.key == kRight ? 1 : -1;
        const Int64 from = sign > 0 ? t : back;
        Int64 to;
        const char* reason;
        if (control)
        {
            // Fixed steps start from the shown time, not from back, and Seek limits the result: 10
            // s back from 4 s lands at 0.
            to = t + sign * 10 * kRenderSampleRate;
            reason = sign > 0 ? "+10s" : "-10s";
        }
        else if (shift)
        {
            to = m_timeline->StepBars(from, sign);
            reason = sign > 0 ? "+bar" : "-bar";
        }
        else
        {
            to = m_timeline->StepBeats(from, sign);
            reason = sign > 0 ? "+beat" : "-beat";
        }
        Seek(to, reason);
        break;
    }
    case kPageUp:
        Seek(m_timeline->PreviousSection(t), "section-back");
        break;
    case kPageDown:
        Seek(m_timeline->NextSection(t), "section-next");
        break;
    case kHome:
        Seek(0, "home");
        break;
    case kL:
        PressLoop();
        break;
    case kF1:
        m_bDisplay = !m_bDisplay;
        Log("display %s", m_bDisplay ? "on" : "off");
        m_bRedraw = true;
        break;
    case kF5:
        Reload("by hand (F5)");
        break;
    case kF12:
        Screenshot();
        break;
    default:
        break;
    }
}

// Copies the back buffer into the scene texture. It runs between the engine's drawing and the
// overlay, so it puts back the active unit, the texture bound to unit 0 and the read buffer; the
// engine's next frame then finds them as it left them.
void PreviewApp::CopyScene()
{
    const Int32U width = GetWindow()->GetWidth(), height = GetWindow()->GetHeight();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0);
    GLint unit0 = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &unit0);
    // The storage is made once at the window's size, and later copies only overwrite it, so the
    // code counts on that size staying the same.
    if (!m_nSceneTexture)
    {
        glGenTextures(1, &m_nSceneTexture);
        glBindTexture(GL_TEXTURE_2D, m_nSceneTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, GLsizei(width), GLsizei(height), 0, GL_RGB,
                     GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, m_nSceneTexture);
    GLint readBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(width), GLsizei(height));
    glReadBuffer(GLenum(readBuffer));
    glBindTexture(GL_TEXTURE_2D, GLuint(unit0));
    glActiveTexture(GLenum(active));
    (void)bound;
}

void PreviewApp::DrawScene()
{
    const int width = int(GetWindow()->GetWidth()), height = int(GetWindow()->GetHeight());
    m_text->Begin(width, height);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_nSceneTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    // The copied image has its bottom row at texture coordinate 0, while the overlay's y grows
    // downwards, so coordinate 1 goes with y = 0. Swapping them would turn the picture upside
    // down.
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(0, 0);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(0, height);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(width, height);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(width, 0);
    glEnd();
    m_text->End();
}

// Redraws the kept picture with the display over it, which is how toggling the display or changing
// the loop shows while paused without running the script again.
void PreviewApp::Present()
{
    m_bRedraw = false;
    if (!m_nSceneTexture)
        return;
    DrawScene();
    if (m_bDisplay)
        DrawDisplay();
    GetContext()->SwapBuffers();
}

void PreviewApp::DrawDisplay()
{
    // Fixed buffers: the display is drawn every frame and allocates nothing.
    char lines[5][160];
    const Int64 t = ShownSample();
    char where[24];
    m_timeline->Describe(t, where, sizeof where);
    std::snprintf(lines[0], sizeof lines[0], "%9.3f s  %8lld smp  %s %-7s %5.1f fps  %s",
                  Seconds(t), (long long)t, m_timeline->IsOnBeat() ? "bar:beat" : "time", where,
                  m_fFps,
                  !m_error.empty() ? "ERROR"
                  : m_bPlaying     ? "playing"
                                   : "paused");
    std::snprintf(lines[1], sizeof lines[1], "last frame: script+engine %6.2f ms  GL %6.2f ms",
                  m_fScriptMs, m_fGLMs);
    if (m_nLoopState == 2)
        std::snprintf(lines[2], sizeof lines[2], "loop %.3f s - %.3f s (%.3f s)",
                      Seconds(m_nLoopStart), Seconds(m_nLoopEnd),
                      Seconds(m_nLoopEnd - m_nLoopStart));
    else if (m_nLoopState == 1)
        std::snprintf(lines[2], sizeof lines[2], "loop from %.3f s (L again: its end)",
                      Seconds(m_nLoopStart));
    else
        std::snprintf(lines[2], sizeof lines[2], "no loop");
    const std::string& script = GetScriptPath();
    // A long path loses its beginning, as its end names the file: of 75 characters, the first 15
    // give way to three dots.
    const size_t keep = 60;
    std::snprintf(lines[3], sizeof lines[3], "%s%s", script.size() > keep ? "..." : "",
                  script.c_str() + (script.size() > keep ? script.size() - keep : 0));
    std::snprintf(lines[4], sizeof lines[4], "last reload %s", m_reloadTime);

    const int margin = 6, lineHeight = m_text->GetLineHeight();
    m_text->Begin(int(GetWindow()->GetWidth()), int(GetWindow()->GetHeight()));
    // Each line's panel only as wide as the line: the display's cost is mostly the pixels it
    // blends, and the lines are of very different lengths.
    for (int i = 0; i < 5; ++i)
    {
        // The panels meet without overlapping, because blending twice would leave darker bands.
        // With a line height of 20 they cover 0 to 26, 26 to 46 and so on, the first and last
        // taking in the outer margins.
        const int top = i == 0 ? 0 : margin + i * lineHeight;
        const int bottom = i == 4 ? 5 * lineHeight + 2 * margin : margin + (i + 1) * lineHeight;
        const int width = int(std::strlen(lines[i])) * m_text->GetAdvance() + 2 * margin;
        m_text->Panel(0, top, width, bottom - top, 0.0f, 0.0f, 0.0f, 0.6f);
    }
    for (int i = 0; i < 5; ++i)
        m_text->Text(margin, margin + i * lineHeight, lines[i], 1.0f, 1.0f, 1.0f);
    m_text->End();
}

// Draws the error page into the back buffer and keeps it as the scene, so that Present, the
// display and a screenshot treat it like any other picture.
void PreviewApp::DrawError()
{
    const int width = int(GetWindow()->GetWidth()), height = int(GetWindow()->GetHeight());
    const int margin = 16, lineHeight = m_text->GetLineHeight();
    // The wrap width in characters: 1280 pixels with an advance of 10 give (1280 - 32) / 10 = 124.
    // The lower limit of 20 keeps the wrapping loop moving in a very narrow window.
    const int columns = std::max(20, (width - 2 * margin) / m_text->GetAdvance());
    glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_text->Begin(width, height);
    // Below the display's lines, which may be shown over it.
    int y = margin + 6 * lineHeight;
    m_text->Text(margin, y, "The script stopped", 1.0f, 0.45f, 0.4f);
    y += 2 * lineHeight;
    // The message first (file:line: text), then the traceback, each line wrapped.
    size_t at = 0;
    bool firstLine = true;
    // Three line heights at the bottom are kept for the footer; text that would reach them is cut
    // off.
    while (at <= m_error.size() && y + lineHeight < height - 3 * lineHeight)
    {
        size_t end = m_error.find('\n', at);
        if (end == std::string::npos)
            end = m_error.size();
        std::string line = m_error.substr(at, end - at);
        for (char& c : line)
            if (c == '\t')
                c = ' ';
        // The message in white, from the traceback on in grey.
        if (line.rfind("stack traceback", 0) == 0)
            firstLine = false;
        const bool traceback = !firstLine;
        // The body runs at least once, so an empty line in the message still takes up a row.
        do
        {
            const std::string part = line.substr(0, size_t(columns));
            m_text->Text(margin, y, part.c_str(), traceback ? 0.8f : 1.0f, traceback ? 0.8f : 1.0f,
                         traceback ? 0.8f : 0.85f);
            y += lineHeight;
            line.erase(0, part.size());
        } while (!line.empty() && y + lineHeight < height - 3 * lineHeight);
        at = end + 1;
    }
    char footer[256];
    std::snprintf(footer, sizeof footer,
                  "Watching the files: save (or press F5) to reload and go on at %.3f s",
                  Seconds(SampleOfFrame(m_nResumeFrame, kFps)));
    m_text->Text(margin, height - margin - lineHeight, footer, 0.6f, 0.85f, 1.0f, columns);
    m_text->End();
    CopyScene();
}

// Saves the kept scene, so the picture comes without the display's lines even when they are on
// screen.
void PreviewApp::Screenshot()
{
    if (!m_nSceneTexture)
        return;
    const Int32U width = GetWindow()->GetWidth(), height = GetWindow()->GetHeight();
    if (!m_png)
    {
        m_png = std::make_unique<PngWriter>(width, height);
        m_pixels.resize(size_t(width) * height * 3);
    }
    GLint bound = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glBindTexture(GL_TEXTURE_2D, m_nSceneTexture);
    // m_pixels holds rows without padding. At a width of 1366 a row is 4098 bytes, which the
    // default alignment of 4 would stretch to 4100, writing past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, m_pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    char name[64];
    // Padding the sample number with zeros makes the files sort by show time. The folder is the
    // one the program was started in, since the working folder may have changed to the data
    // folder.
    std::snprintf(name, sizeof name, "corvalis-preview-%010lld.png", (long long)ShownSample());
    const std::string path = (fs::path(m_startFolder) / name).string();
    try
    {
        m_png->Write(path.c_str(), m_pixels.data());
        Log("screenshot %s at %.3f s (%lld samples)", path.c_str(), Seconds(ShownSample()),
            (long long)ShownSample());
    }
    catch (const Exception& e)
    {
        Log("screenshot failed: %s", e.GetMessage().GetBuffer());
    }
}

// Sets up the overlay, the watcher and the loop, shows the first frame and then runs until the
// user quits or a signal arrives. It expects Parse to have succeeded, because it uses the window
// and the script path at once.
int PreviewApp::RunPreview()
{
    // CORVALIS_PREVIEW_TIMING=1: the display's cost per frame, printed at the end.
    const char* timing = std::getenv("CORVALIS_PREVIEW_TIMING");
    // Unset, empty and anything beginning with 0 leave the timing off.
    m_bTiming = timing && *timing && *timing != '0';
    if (m_bTiming)
        m_displayMs.reserve(100000);
    const int height = int(GetWindow()->GetHeight());
    // The text follows the window's height within limits: 720 gives 18, 400 gives 12 and 1440
    // gives 28.
    m_text = std::make_unique<TextOverlay>(std::clamp(height / 40, 12, 28));
    if (!m_timeline)
        m_timeline = std::make_unique<Timeline>(m_tempo, Int64(s_nStopSamples));
    // The music waits here so that it does not run ahead while the first frame is prepared; the
    // Seek below starts it if the preview is to play.
    if (Music* music = GetMusic())
        music->Pause();
    else if (m_preview.music)
        std::fprintf(stderr,
                     "%s: warning: no soundtrack at %s; the picture runs on its own clock\n",
                     kProgram, fs::absolute(kDataSoundtrack).c_str());
    if (m_preview.music &&
        std::strcmp(SoundManager::Instance().GetOutputDriverName(), "dummy") == 0)
        std::fprintf(stderr, "%s: warning: no sound device opened; the music plays silently\n",
                     kProgram);

    m_watcher = std::make_unique<FileWatcher>();
    std::string error;
    // A failed watch costs only the automatic reload, so the preview goes on with a warning.
    if (!m_watcher->WatchFile(GetScriptPath(), error))
        std::fprintf(stderr, "%s: warning: %s; F5 reloads\n", kProgram, error.c_str());
    if (m_archive && !m_watcher->WatchTree(m_preview.content + "/archive", error))
        std::fprintf(stderr, "%s: warning: %s; F5 reloads\n", kProgram, error.c_str());
    ClockTime(m_reloadTime, sizeof m_reloadTime);
    Log("start %s%s%s, %ux%u, %s, %s", GetScriptPath().c_str(), m_archive ? ", content " : "",
        m_archive ? m_preview.content.c_str() : "", GetWindow()->GetWidth(),
        GetWindow()->GetHeight(), GetMusic() ? "music on" : "no music",
        m_tempo.defined ? "steps on the Tempo table's beats" : "steps in seconds");

    Int64 start = m_preview.startSample;
    if (m_preview.loop)
    {
        SetLoop(m_preview.loopStart, std::min<Int64>(m_preview.loopEnd, s_nStopSamples - 1));
        // The loop's end does not belong to it, so a start exactly on the end also moves to the
        // loop's beginning.
        if (start < m_nLoopStart || start >= m_nLoopEnd)
            start = m_nLoopStart;
    }
    if (IsScriptFailed())
    {
        m_nShown = FirstFrameFrom(start, kFps);
        ShowError(GetScriptError());
    }
    else
        Seek(start, "start");

    while (!IsQuitting() && !IsStopRequested())
    {
        // Messages are pumped before input is polled, and both queues are emptied, so that several
        // key presses in one turn are all answered before the next frame.
        while (GetWindow()->PumpMessage())
        {
        }
        while (PollInput())
        {
        }
        if (IsQuitting())
            break;
        const std::vector<FileWatcher::Change>& changes = m_watcher->Poll();
        if (!changes.empty())
        {
            // Named by a file still there (a save by rename also reports its temporary file).
            std::string what = changes.front().path;
            for (const FileWatcher::Change& change : changes)
                if (fs::exists(change.path))
                {
                    what = change.path;
                    break;
                }
            // With three changes the text names one file and adds "and 2 more".
            if (changes.size() > 1)
                what += " and " + std::to_string(changes.size() - 1) + " more";
            Reload(what);
        }
        if (m_bPlaying && m_error.empty())
        {
            Int64 target = ClockFrame();
            // The frame at the loop's end is not shown; the jump comes first, and it is tested
            // before the show's end so that a loop reaching to the end repeats and does not stop.
            if (m_nLoopState == 2 && target >= FirstFrameFrom(m_nLoopEnd, kFps))
            {
                Seek(m_nLoopStart, "loop");
                continue;
            }
            if (target >= LastFrame())
            {
                target = LastFrame();
                // Slow frames can make the clock skip past the last one, so it is still shown
                // before play stops.
                if (m_nShown < target)
                    ShowFrame(target, 0);
                SetPlaying(false, "(the show's end)");
                continue;
            }
            if (target > m_nShown)
            {
                ShowFrame(target, 0);
                continue;
            }
            // The clock has not reached a new frame yet. The short sleep spares the processor
            // while staying well under a frame's length; when paused, a longer one will do.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (m_bRedraw)
                Present();
            continue;
        }
        if (m_bRedraw)
            Present();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (m_bTiming && !m_displayMs.empty())
    {
        std::sort(m_displayMs.begin(), m_displayMs.end());
        // Picks the nearest rank from the sorted costs: of 10 values, p = 0.95 gives ceil(9.5) - 1
        // = 9, the largest. The vector must be sorted and not empty, which the lines above ensure.
        auto rank = [this](double p) {
            const size_t n = m_displayMs.size();
            return m_displayMs[std::min(n - 1, size_t(std::ceil(p * double(n))) - 1)];
        };
        Log("display cost over %zu frames: p50 %.3f ms, p95 %.3f ms", m_displayMs.size(),
            rank(0.50), rank(0.95));
    }
    Log("quit at %.3f s (%lld samples)", Seconds(ShownSample()), (long long)ShownSample());
    // SIGINT and SIGTERM end it as they end a render: 128 + the signal.
    return IsStopRequested() && GetStopSignal() ? 128 + GetStopSignal() : 0;
}

namespace
{

// The build tree's folder and the source tree's, when this program runs from a build tree.
std::string SourceTreeContent()
{
#if defined(CORVALIS_BINARY_DIR) && defined(CORVALIS_SOURCE_DIR)
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    // The content folder counts only when the running program lies directly in the configured
    // build folder, so a copy placed elsewhere does not pick up the source tree's files.
    if (!error && fs::equivalent(exe.parent_path(), CORVALIS_BINARY_DIR, error) &&
        fs::is_directory(fs::path(CORVALIS_SOURCE_DIR) / "content", error))
        return (fs::path(CORVALIS_SOURCE_DIR) / "content").string();
#endif
    return "";
}

} // namespace

// Settles every path, changes to the data folder, then runs the preview. The order matters: names
// given by the user are relative to the folder the program was started in, so they are made
// absolute before any change of folder, and kDataArchive is looked up after it.
int RunPreviewProgram(const PreviewOptions& given)
{
    PreviewOptions options = given;
    std::error_code error;
    options.startFolder = fs::current_path(error).string();
    if (options.content.empty())
        options.content = SourceTreeContent();
    if (!options.script.empty())
        options.script = fs::absolute(options.script, error).string();
    else if (!options.content.empty() &&
             fs::is_regular_file(fs::path(options.content) / "demo.lua"))
        options.script = (fs::path(options.content) / "demo.lua").string();
    if (!options.content.empty())
    {
        // The trailing slash goes because "/archive" is appended later: "/work/content/" becomes
        // "/work/content".
        options.content = fs::absolute(options.content, error).lexically_normal().string();
        if (!options.content.empty() && options.content.back() == '/')
            options.content.pop_back();
    }

    // Without --data: the working folder, else the program's own folder (a build tree's
    // data/), else the data installed with the program.
    if (options.dataDir.empty() && !fs::is_regular_file(kDataArchive))
    {
        const fs::path exe = fs::read_symlink("/proc/self/exe", error);
        std::string message;
        if (!error && fs::is_regular_file(exe.parent_path() / kDataArchive))
            options.dataDir = exe.parent_path().string();
        else if (!EnterDataFolder(message))
        {
            std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
            return 1;
        }
    }
    if (!options.dataDir.empty() && ::chdir(options.dataDir.c_str()) != 0)
    {
        std::fprintf(stderr, "%s: cannot use --data %s: %s\n", kProgram, options.dataDir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // Checked again whichever way the folder was chosen, because a folder given by the user has
    // not been tested for the archive yet.
    if (!fs::is_regular_file(kDataArchive))
    {
        std::fprintf(stderr, "%s: no %s in %s (--data names the folder that holds data/)\n",
                     kProgram, kDataArchive, fs::current_path(error).c_str());
        return 1;
    }
    if (options.script.empty())
        options.script = fs::absolute(kDataScript, error).string();
    // access alone would accept a folder, which can be readable too, so folders are turned down
    // separately with their own message.
    if (::access(options.script.c_str(), R_OK) != 0 || fs::is_directory(options.script))
    {
        std::fprintf(stderr, "%s: cannot read the script %s: %s\n", kProgram,
                     options.script.c_str(),
                     fs::is_directory(options.script) ? "it is a folder" : std::strerror(errno));
        return 1;
    }
    if (!options.content.empty() && !fs::is_directory(fs::path(options.content) / "archive"))
    {
        std::fprintf(stderr,
                     "%s: warning: %s has no archive/ folder; shaders and textures come "
                     "from %s only\n",
                     kProgram, options.content.c_str(), kDataArchive);
        // An empty content path makes PrepareContent skip packing and RunPreview skip the tree's
        // watch.
        options.content.clear();
    }

    RenderOptions render;
    render.width = options.width;
    render.height = options.height;
    render.fps = 60;
    render.script = options.script;
    render.dataDir = options.dataDir;

    // When a reader of the log closes its end of the pipe, writing then fails with an error and
    // does not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Keys, kinds and values that would do nothing, and textures that cannot be used, are
    // worth a word to the demo maker, as in the render tool.
    WarnAboutDamagedTextures(kProgram);
    SetEffectWarnings(true);
    PrepareProcess();
    std::string place;
    try
    {
        ArgumentList arguments;
        PreviewApp app(&arguments, options, render);
        // Declared after the app and so destroyed before it, on every return and exception, which
        // keeps the global pointer from outliving the object.
        struct RunningGuard
        {
            explicit RunningGuard(Application* a) { g_pRunningApplication = a; }
            ~RunningGuard() { g_pRunningApplication = nullptr; }
        } running(&app);
        std::string packError;
        if (!app.PrepareContent(packError))
        {
            std::fprintf(stderr, "%s: %s\n", kProgram, packError.c_str());
            return 1;
        }
        // The inner block exists for its handler: the place of an engine error can be asked only
        // while the app lives, and the outer handlers run after it is destroyed.
        try
        {
            if (!app.Parse())
            {
                const String reason = GetVideoStartError();
                std::fprintf(stderr, "%s: the engine could not start%s%s\n", kProgram,
                             reason.IsEmpty() ? "" : ": ", reason.GetBuffer());
                return 1;
            }
            const int code = app.RunPreview();
            app.Terminate();
            return code;
        }
        catch (...)
        {
            place = app.GetEngineErrorPlace();
            throw;
        }
    }
    catch (const Exception& e)
    {
        std::fprintf(stderr, "%s: %s\n", kProgram, e.GetMessage().GetBuffer());
        if (!place.empty())
            std::fprintf(stderr, "%s: %s\n", kProgram, place.c_str());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    }
    return 1;
}
