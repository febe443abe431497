/*
 * Runs the intro without a screen and turns its frames into PNG files, a video or timings.
 * RunRender settles paths and process settings, makes the app, and calls Parse and then Render,
 * which catches up to the first wanted frame and loops over the span. m_nFrame is the clock:
 * GetFrameTime derives the demo's time from it, so it must be set before a frame runs. Script
 * failures are kept in m_scriptError and checked after a frame, while engine and output errors are
 * thrown up to RunRender, which prints them and picks the exit code.
 */
#include "render/RenderApp.h"

#include "application/DataFolder.h"
#include "application/Entry.h"
#include "core/Exception.h"
#include "core/StopRequest.h"
#include "display/DisplayContext.h"
#include "display/OpenGL.h"
#include "display/VideoSubsystem.h"
#include "display/Window.h"
#include "effects/Drawing.h"
#include "effects/MotionBlur.h"
#include "effects/MovementIterator.h"
#include "render/CatchUp.h"
#include "render/DamagedTextures.h"
#include "render/PngWriter.h"
#include "render/ScriptErrors.h"
#include "render/VideoEncoder.h"
#include "script/EffectParameters.h"
#include "script/ScriptHost.h"

#include <lua.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace
{

const char* const kProgram = "corvalis-render";

// A steady clock, so setting the system time during a render cannot bend the timings. Only
// differences between two calls mean anything.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Seconds(Int64 samples)
{
    return double(samples) / double(kRenderSampleRate);
}

// One line on standard error, rewritten a few times a second, when someone is watching it.
class Progress
{
public:
    // With standard error sent to a file or pipe nothing is shown, which keeps the carriage
    // returns out of logs.
    explicit Progress(Int64 total) : m_nTotal(total), m_bShown(isatty(STDERR_FILENO) == 1) {}
    // Also when an error leaves the render: its message then starts on a line of its own.
    ~Progress() { Done(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Update(Int64 done)
    {
        if (!m_bShown)
            return;
        const double now = Now();
        // Redraws at most four times a second, but lets the last frame through so the line ends at
        // 100%.
        if (done < m_nTotal && now - m_last < 0.25)
            return;
        // Timing starts at the first line shown, so that line has a rate of 0 and 0:00 left.
        if (m_began == 0.0)
            m_began = now;
        m_last = now;
        const double rate = now > m_began ? double(done) / (now - m_began) : 0.0;
        // [#######.............]  35%  frame 3500 of 9989, 8.1 frames/s, 13:21 left
        const int kWidth = 30;
        const double fraction = m_nTotal > 0 ? double(done) / double(m_nTotal) : 1.0;
        char bar[kWidth + 1];
        // For frame 3500 of 9989 the fraction is 0.350, which fills int(10.5) = 10 of the 30
        // cells.
        const int filled = int(fraction * kWidth);
        for (int i = 0; i < kWidth; ++i)
            bar[i] = i < filled ? '#' : '.';
        bar[kWidth] = '\0';
        // Rounded to the nearest second: 6489 frames left at 8.1 frames/s are 801 s, shown as
        // 13:21.
        const long left = rate > 0.0 ? long(double(m_nTotal - done) / rate + 0.5) : 0;
        std::fprintf(stderr,
                     "\r%s: [%s] %3d%%  frame %lld of %lld, %.1f frames/s, %ld:%02ld left   ",
                     kProgram, bar, int(fraction * 100.0), (long long)done, (long long)m_nTotal,
                     rate, left / 60, left % 60);
        std::fflush(stderr);
    }

    void Done()
    {
        // A zero m_last means no line is open. Done clears it, so the destructor's call after an
        // explicit one prints no second line break.
        if (m_bShown && m_last != 0.0)
            std::fputc('\n', stderr);
        m_last = 0.0;
    }

private:
    Int64 m_nTotal;
    bool m_bShown;
    double m_began = 0.0;
    double m_last = 0.0;
};

// SIGINT or SIGTERM ended the render: says where, answers the shell's code for that signal.
int ReportStopped(const std::string& where)
{
    // Falls back to SIGINT when no signal is on record. The code is then 128 + 2 = 130; SIGTERM
    // gives 128 + 15 = 143.
    const int signal = GetStopSignal() ? GetStopSignal() : SIGINT;
    std::fprintf(stderr, "%s: stopped by %s%s%s\n", kProgram,
                 signal == SIGTERM  ? "SIGTERM"
                 : signal == SIGINT ? "SIGINT"
                                    : "a signal",
                 where.empty() ? "" : " ", where.c_str());
    return 128 + signal;
}

struct Statistics
{
    double mean, p50, p99, max;
};

// Nearest-rank percentiles.
Statistics Summarize(std::vector<double> values)
{
    // Sorts its own copy, so the caller's values stay in frame order. The list must not be empty,
    // since the mean divides by its size and the maximum reads its last element.
    std::sort(values.begin(), values.end());
    double sum = 0.0;
    for (double v : values)
        sum += v;
    const size_t n = values.size();
    auto rank = [&](double p) {
        // With 10 values p50 has rank 5 and reads values[4]; p99 has rank ceil(9.9) = 10 and reads
        // values[9], the maximum. The clamp keeps the rank within 1 to n.
        const size_t r = size_t(std::ceil(p * double(n)));
        return values[std::min(n, std::max<size_t>(r, 1)) - 1];
    };
    return Statistics{sum / double(n), rank(0.50), rank(0.99), values.back()};
}

} // namespace

RenderApp::RenderApp(ArgumentList* arguments, const RenderOptions& options)
    : IntroInvitApp(arguments), m_options(options)
{
    // Frames are not drawn in real time here: a slow frame is no error.
    SetFrameScriptLimit(0.0);
}

bool RenderApp::RunLauncher()
{
    // The soundtrack goes into videos by ffmpeg; nothing plays here.
    SetMusicEnabled(false);
    return true;
}

void RenderApp::GetWindowConfiguration(WindowConfiguration& configuration)
{
    // The base fills in its own settings first, so the size and windowed mode set after it win.
    IntroInvitApp::GetWindowConfiguration(configuration);
    configuration.SetSize(m_options.width, m_options.height);
    configuration.SetFullScreen(false);
}

void RenderApp::GetContextSettings(ContextSettings& settings)
{
    IntroInvitApp::GetContextSettings(settings);
    // Without this a buffer swap could wait for a display refresh and hold the render to that
    // pace.
    settings.vsync = false;
    // Only a request: the driver may give another number, which Render reads back and compares.
    settings.samples = Int32(m_options.msaa);
}

IntroInvitApp::FrameTime RenderApp::GetFrameTime()
{
    // Time is worked out from the frame number instead of being summed, so rounding does not pile
    // up over a long show. At 60 fps frame 90 is at 1.5 s with a step of 1/60 s; frame 0 has a
    // step of 0, as nothing came before it.
    const Float64 rate = Float64(m_options.fps);
    return FrameTime{Int32U(SampleOfFrame(m_nFrame, m_options.fps)), Float64(m_nFrame) / rate,
                     m_nFrame > 0 ? 1.0 / rate : 0.0};
}

bool RenderApp::IsEditMode() const
{
    return true;
}

int RenderApp::RunDemoScript(ScriptHost& host)
{
    // The intro's loader with a message handler, so a failing chunk keeps its traceback.
    const std::string path = m_options.script.empty() ? kDataScript : m_options.script;
    lua_State* L = host.GetState();
    // The handler goes on the stack before the chunk, because lua_pcall takes its position and it
    // must lie below the function called.
    lua_pushcfunction(L, ScriptTracebackHandler);
    const int handler = lua_gettop(L);
    int status = luaL_loadfile(L, path.c_str());
    if (status == 0)
    {
        status = lua_pcall(L, 0, LUA_MULTRET, handler);
        // The place is taken before RethrowPending, since a rethrown exception leaves this
        // function at once and RunRender then asks for it.
        if (host.HasPendingException())
            m_engineErrorPlace =
                "raised by a call of the script while loading:\n" + TakeCarriedTraceback(L);
        host.RethrowPending();
    }
    // Covers a file that does not load or compile as well as a chunk that fails while running;
    // both leave their error value on top of the stack.
    if (status != 0)
        m_scriptError = "the script failed while loading:\n" + ScriptErrorMessage(L, -1);
    else
    {
        // A script without this function still counts as loaded. The flag only adds a hint to the
        // message when a frame fails later.
        lua_getglobal(L, "frame");
        m_bFrameDefined = lua_isfunction(L, -1);
        lua_pop(L, 1);
    }
    return status;
}

void RenderApp::OnScriptFrameError(lua_State* L, int)
{
    char when[96];
    std::snprintf(when, sizeof when, "the script failed in frame %lld (%.3f s):\n",
                  (long long)m_nFrame, Seconds(SampleOfFrame(m_nFrame, m_options.fps)));
    const std::string traceback = ScriptTraceback(L, 0);
    // Filling m_scriptError is what ends the run: Render and CatchUp both test it after the frame.
    // It starts with the text in `when`, so it is not empty even if Lua gives no message.
    m_scriptError = when + ScriptErrorMessage(L, -1) +
                    (m_bFrameDefined ? "" : " (the script defines no global function 'frame')") +
                    (traceback.empty() ? "" : "\n" + traceback);
}

void RenderApp::ReadFrame()
{
    // Whatever buffer the frame drew into; an offscreen pbuffer may have no back buffer.
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(GLenum(drawBuffer));
    // The default alignment of 4 pads rows: at a width of 642 a row of 1926 bytes would take 1928,
    // and the read would run past the end of m_pixels.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Clears errors left over from the frame, so the check after glReadPixels reports that call
    // alone.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // m_pixels must already hold width * height * 3 bytes; Render sizes it for the outputs that
    // read pixels back.
    glReadPixels(0, 0, GLsizei(m_options.width), GLsizei(m_options.height), GL_RGB,
                 GL_UNSIGNED_BYTE, m_pixels.data());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw RunTimeException(String::Format("reading frame %lld back failed (GL error 0x%04x)",
                                              (long long)m_nFrame, unsigned(error)));
}

int RenderApp::Render()
{
    // ReadFrame and the outputs work with the asked size, so a window of another size would give
    // pictures that are cut or partly undefined.
    if (GetWindow()->GetWidth() != m_options.width || GetWindow()->GetHeight() != m_options.height)
        throw RunTimeException(String::Format("the window is %ux%u instead of %ux%u",
                                              GetWindow()->GetWidth(), GetWindow()->GetHeight(),
                                              m_options.width, m_options.height));
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    m_nSamples = Int32U(samples > 0 ? samples : 0);
    // A different sample count is no error. PrintBench reports the real number, not the one asked
    // for.
    if (m_nSamples != m_options.msaa)
        std::fprintf(stderr,
                     "%s: warning: --msaa %u asked, the driver gives %u samples per pixel\n",
                     kProgram, m_options.msaa, m_nSamples);

    const Int32U fps = m_options.fps;
    const Int64 first = FirstFrameFrom(m_options.startSample, fps);
    // The span runs from `first` up to but not including `end`, so `count` is a plain difference.
    const Int64 end = FirstFrameFrom(m_options.endSample, fps);
    const Int64 count = end - first;
    const bool bench = m_options.output == RenderOptions::Output::Bench;

    std::unique_ptr<PngWriter> png;
    std::unique_ptr<VideoEncoder> video;
    std::vector<char> framePath;
    std::vector<double> scriptAndEngine, finish;
    // Owns the log from here on, so a return or an exception in the middle of the span still
    // closes it.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> benchLog(nullptr, &std::fclose);
    if (m_options.output == RenderOptions::Output::Frames)
    {
        std::error_code error;
        std::filesystem::create_directories(m_options.target, error);
        // Judged by the result, not by the return value: a folder that was already there is fine,
        // while a plain file of that name fails.
        if (!std::filesystem::is_directory(m_options.target))
            throw RunTimeException(String::Format("cannot make the folder %s: %s",
                                                  m_options.target.c_str(),
                                                  error.message().c_str()));
        png = std::make_unique<PngWriter>(m_options.width, m_options.height);
        // The name after the folder takes 18 bytes with its terminator for a six-digit frame, and
        // 31 for a number of 19 digits, so 32 is enough.
        framePath.resize(m_options.target.size() + 32);
    }
    else if (m_options.output == RenderOptions::Output::Video)
    {
        VideoSettings settings;
        settings.path = m_options.target;
        settings.width = m_options.width;
        settings.height = m_options.height;
        settings.fps = fps;
        // Taken from the whole frames that are rendered, not from the asked sample positions, so
        // the start matches the first picture. At 24 fps a first frame of 48 and a count of 240
        // give a start of 2 s and a length of 10 s.
        settings.startSeconds = double(first) / double(fps);
        settings.durationSeconds = double(count) / double(fps);
        if (std::filesystem::is_regular_file(kDataSoundtrack))
            settings.soundtrack = std::filesystem::absolute(kDataSoundtrack).string();
        else
            std::fprintf(stderr, "%s: warning: no soundtrack at %s; the video's sound is silence\n",
                         kProgram, std::filesystem::absolute(kDataSoundtrack).c_str());
        video = std::make_unique<VideoEncoder>(settings);
    }
    else
    {
        // Opened before the span: a path that cannot be written fails now, not minutes later.
        if (!m_options.benchLog.empty())
        {
            benchLog.reset(std::fopen(m_options.benchLog.c_str(), "w"));
            if (!benchLog)
                throw RunTimeException(String::Format("cannot write the bench log %s: %s",
                                                      m_options.benchLog.c_str(),
                                                      std::strerror(errno)));
        }
        // Reserved ahead so that growing the lists does not disturb the timed loop.
        scriptAndEngine.reserve(size_t(count));
        finish.reserve(size_t(count));
    }
    if (!bench)
        m_pixels.resize(size_t(m_options.width) * m_options.height * 3);

    // Frames before the span run only for the script's state.
    m_nFrame = 0;
    if (!CatchUp(first, kDrawnCatchUpFrames))
        return kRenderScriptError;
    // CatchUp also answers true when a stop ended it early, so the stop needs its own check.
    if (IsStopRequested())
        return ReportStopped(
            String::Format("in frame %lld, before --start", (long long)m_nFrame).GetBuffer());

    Progress progress(count);
    // Taken after the catch-up, so the bench's total covers the span alone.
    const double spanBegan = Now();
    for (m_nFrame = first; m_nFrame < end; ++m_nFrame)
    {
        const double t0 = Now();
        // A frame cut short by a stop is not written: every file written is a whole frame.
        if (!IsStopRequested())
            RunFrame();
        // Asked again because the stop may have come during the frame. It is tested before the
        // script error, as a stop can itself cut a script call short.
        if (IsStopRequested())
        {
            progress.Done();
            return ReportStopped(String::Format("in frame %lld%s", (long long)m_nFrame,
                                                png     ? "; the frames before it are written"
                                                : video ? "; the unfinished video is removed"
                                                        : "")
                                     .GetBuffer());
        }
        if (!m_scriptError.empty())
            return kRenderScriptError;
        if (bench)
        {
            const double t1 = Now();
            // GL may queue commands and return early. glFinish waits until they are done, so the
            // first figure is the time spent issuing the frame and the second is the wait for the
            // rest.
            glFinish();
            const double t2 = Now();
            scriptAndEngine.push_back((t1 - t0) * 1000.0);
            finish.push_back((t2 - t1) * 1000.0);
        }
        else
        {
            // Must come before SwapBuffers, after which the content of the back buffer is
            // undefined.
            ReadFrame();
            if (png)
            {
                std::snprintf(framePath.data(), framePath.size(), "%s/frame-%06lld.png",
                              m_options.target.c_str(), (long long)m_nFrame);
                png->Write(framePath.data(), m_pixels.data());
            }
            else
                video->Write(m_pixels.data());
        }
        progress.Update(m_nFrame - first + 1);
        GetContext()->SwapBuffers();
        OnFrameDone(m_nFrame);
    }
    progress.Done();
    if (video)
        video->Finish();
    if (bench)
    {
        // Wall time of the whole loop, including progress output and buffer swaps, so it can
        // exceed the sum of the per-frame times.
        const double seconds = Now() - spanBegan;
        if (benchLog)
        {
            // Each line holds the frame number, then the milliseconds of script and engine, then
            // those of the GL finish.
            for (size_t i = 0; i < finish.size(); ++i)
                std::fprintf(benchLog.get(), "%lld %.3f %.3f\n", (long long)(first + Int64(i)),
                             scriptAndEngine[i], finish[i]);
            // The error flag has to be read while the stream is open. release() gives up ownership
            // so the file is closed only once, and the close counts too because it flushes the
            // last buffered lines.
            const bool written = std::ferror(benchLog.get()) == 0;
            if (std::fclose(benchLog.release()) != 0 || !written)
                throw RunTimeException(
                    String::Format("writing the bench log %s failed", m_options.benchLog.c_str()));
        }
        PrintBench(scriptAndEngine, finish, seconds);
    }
    return kRenderOk;
}

void RenderApp::RunFrame()
{
    try
    {
        Frame();
    }
    catch (const Exception&)
    {
        // An engine error out of a call the script made: the failed state still holds the
        // script's frames.
        lua_State* L = GetScriptHost()->GetState();
        // A Lua thread that ended in an error keeps that status and its stack. 0 and LUA_YIELD
        // mean it did not fail, so there is no place to report.
        const int status = lua_status(L);
        if (status != 0 && status != LUA_YIELD)
            m_engineErrorPlace = String::Format("raised by a call of the script in frame %lld:\n",
                                                (long long)m_nFrame)
                                     .GetBuffer() +
                                 ScriptTraceback(L, 0);
        // Passes on the same exception; RunRender prints its message first and the stored place
        // after it.
        throw;
    }
}

void RenderApp::OnFrameDone(Int64)
{
}

void RenderApp::RestartFrames()
{
    // The messages go along with the counter: a script error left behind would end the next
    // CatchUp or Render as if the new script had failed.
    m_nFrame = 0;
    m_scriptError.clear();
    m_engineErrorPlace.clear();
}

bool RenderApp::CatchUp(Int64 end, Int64 drawn)
{
    // With end = 100 and drawn = 20 this is 80. With end = 5 it is -15, so every frame is near
    // enough to draw; with drawn = 0 none is, not even the last.
    const Int64 firstDrawn = end - drawn;
    // Within the last `drawn` frames, a frame draws when the one before it blended in an
    // earlier picture (motion blur): only then does what it draws reach the target frame. The
    // frame just before the target draws too, so the GL state the target frame starts from is
    // the one a drawn show leaves. Drawing comes back on however the catch-up ends.
    struct DrawingBack
    {
        // Being a destructor, it also runs when an engine error is thrown out of a frame.
        ~DrawingBack() { SetDrawing(true); }
    } drawingBack;
    Int64 blended = MotionBlur::GetBlendedFrameCount();
    m_nFrame = RunCatchUp(
        m_nFrame, end,
        [&](Int64 frame) {
            // Set before RunFrame, because the frame's time and any error message are made from
            // it.
            m_nFrame = frame;
            const Int64 now = MotionBlur::GetBlendedFrameCount();
            // The count is read before the frame runs, so a change means the previous frame
            // blended. With end = 100 and drawn = 20, a blend in frame 85 makes frame 86 draw, and
            // frame 99 draws in either case.
            const bool draw = frame >= firstDrawn && (now != blended || frame + 1 == end);
            blended = now;
            SetDrawing(draw);
            RunFrame();
            OnFrameDone(frame);
        },
        // SIGINT or SIGTERM, or Escape seen by the script's poll: the caller sees the
        // stop request or the quit.
        [this] { return !m_scriptError.empty() || IsStopRequested() || IsQuitting(); });
    // True only says that the script did not fail. After a stop or a quit the frames may not have
    // reached `end`, so callers check for those themselves.
    return m_scriptError.empty();
}

void RenderApp::PrintBench(const std::vector<double>& scriptAndEngine,
                           const std::vector<double>& finish, double seconds) const
{
    // Summed frame by frame, because the percentiles of whole frames are not the sums of the two
    // parts' percentiles: the slowest script frame need not have the slowest finish.
    std::vector<double> whole(scriptAndEngine.size());
    for (size_t i = 0; i < whole.size(); ++i)
        whole[i] = scriptAndEngine[i] + finish[i];
    const Int64 first = FirstFrameFrom(m_options.startSample, m_options.fps);
    // Needs the GL context to be current and may give null, hence the fallback name below.
    const GLubyte* renderer = glGetString(GL_RENDERER);
    std::printf("%s --bench: %ux%u, %u fps, msaa %u, frames %lld to %lld (%zu), %s\n", kProgram,
                m_options.width, m_options.height, m_options.fps, m_nSamples, (long long)first,
                (long long)(first + Int64(whole.size()) - 1), whole.size(),
                renderer ? reinterpret_cast<const char*>(renderer) : "unknown renderer");
    std::printf("%.2f s for the span, %.1f frames/s\n", seconds,
                seconds > 0.0 ? double(whole.size()) / seconds : 0.0);
    std::printf("%-18s %9s %9s %9s %9s\n", "ms per frame", "mean", "p50", "p99", "max");
    const struct
    {
        const char* name;
        const std::vector<double>* values;
    } rows[] = {{"script + engine", &scriptAndEngine}, {"GL finish", &finish}, {"frame", &whole}};
    for (const auto& row : rows)
    {
        const Statistics s = Summarize(*row.values);
        std::printf("%-18s %9.3f %9.3f %9.3f %9.3f\n", row.name, s.mean, s.p50, s.p99, s.max);
    }
    std::printf("p99 %.3f ms\n", Summarize(whole).p99);
    std::fflush(stdout);
}

int RunRender(const RenderOptions& given, RenderAppMaker make)
{
    namespace fs = std::filesystem;
    // A copy, since the paths are rewritten below while the caller's options stay as given.
    RenderOptions options = given;
    std::error_code error;
    // Paths on the command line are the caller's: made absolute before moving into --data.
    if (!options.script.empty())
        options.script = fs::absolute(options.script, error).string();
    if (!options.target.empty())
        options.target = fs::absolute(options.target, error).string();
    if (!options.benchLog.empty())
        options.benchLog = fs::absolute(options.benchLog, error).string();
    if (options.dataDir.empty())
    {
        std::string message;
        if (!EnterDataFolder(message))
        {
            std::fprintf(stderr, "%s: %s; --data names the folder that holds data/\n", kProgram,
                         message.c_str());
            return kRenderFailed;
        }
    }
    else if (::chdir(options.dataDir.c_str()) != 0)
    {
        std::fprintf(stderr, "%s: cannot use --data %s: %s\n", kProgram, options.dataDir.c_str(),
                     std::strerror(errno));
        return kRenderFailed;
    }
    else if (!fs::is_regular_file(kDataArchive))
    {
        std::fprintf(stderr, "%s: no %s in %s (--data names the folder that holds data/)\n",
                     kProgram, kDataArchive, fs::current_path(error).c_str());
        return kRenderFailed;
    }
    // Looked up after the move into the data folder, because the default path is relative to it.
    // RunDemoScript makes the same choice later.
    const std::string script = options.script.empty() ? kDataScript : options.script;
    // access() alone would accept a folder, which can be readable too.
    if (::access(script.c_str(), R_OK) != 0 || fs::is_directory(script))
    {
        std::fprintf(stderr, "%s: cannot read the script %s: %s\n", kProgram, script.c_str(),
                     fs::is_directory(script) ? "it is a folder" : std::strerror(errno));
        return kRenderFailed;
    }

    // No sound device: ffmpeg takes the soundtrack from its file. No screen: SDL's offscreen
    // driver, which only this tool asks for.
    std::signal(SIGPIPE, SIG_IGN);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // This and the settings below have to be in place before Parse, which starts the engine.
    RequestVideoDriver("offscreen");
    // Ribbons on random walks would otherwise differ from one render to the next.
    SeedRandomPathsRepeatably(true);
    WarnAboutDamagedTextures(kProgram);
    // Keys, kinds and values that would do nothing are worth a word to whoever renders.
    SetEffectWarnings(true);
    PrepareProcess();

    // Lives outside the try block because the app is already destroyed when the outer handlers
    // print.
    std::string place; // where the script was when an engine error ended its call
    try
    {
        ArgumentList arguments;
        std::unique_ptr<RenderApp> made =
            make ? make(&arguments, options) : std::make_unique<RenderApp>(&arguments, options);
        RenderApp& app = *made;
        // Declared after the app, so it is destroyed first: the global pointer is cleared before
        // the object it names goes away, on errors as well.
        struct RunningGuard
        {
            explicit RunningGuard(Application* a) { g_pRunningApplication = a; }
            ~RunningGuard() { g_pRunningApplication = nullptr; }
        } running(&app);

        try
        {
            if (!app.Parse())
            {
                const String reason = GetVideoStartError();
                std::fprintf(stderr, "%s: the engine could not start%s%s\n", kProgram,
                             reason.IsEmpty() ? "" : ": ", reason.GetBuffer());
                return kRenderFailed;
            }
            // Starts as a script error, so a script that failed while loading skips Render and
            // still gets its message printed below. A stop during loading takes precedence over
            // that failure.
            int code = kRenderScriptError;
            if (IsStopRequested())
                code = ReportStopped("while loading");
            else if (!app.IsScriptFailed())
                code = app.Render();
            if (code == kRenderScriptError)
                std::fprintf(stderr, "%s: %s\n", kProgram, app.GetScriptError().c_str());
            app.Terminate();
            return code;
        }
        catch (...)
        {
            // Copied while the app still exists; rethrowing then destroys it on the way to the
            // outer handlers.
            place = app.GetEngineErrorPlace();
            throw;
        }
    }
    catch (const Exception& e)
    {
        // A stop makes its own errors (a script call cut short, ffmpeg ended by the same
        // Ctrl+C): the stop is what happened.
        if (IsStopRequested())
            return ReportStopped("");
        std::fprintf(stderr, "%s: %s\n", kProgram, e.GetMessage().GetBuffer());
        if (!place.empty())
            std::fprintf(stderr, "%s: %s\n", kProgram, place.c_str());
    }
    catch (const std::exception& e)
    {
        // Standard library failures end here, such as bad_alloc for a large buffer or a
        // filesystem_error from the calls made without an error_code.
        std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "%s: unknown error\n", kProgram);
    }
    // Reached only after one of the handlers above has printed its message, as the try block
    // itself returns on every path.
    return kRenderFailed;
}
