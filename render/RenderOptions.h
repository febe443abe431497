// The render tool's command line: what to draw (size, rate, span, samples, data, script) and
// where it goes (numbered PNGs, a video through ffmpeg, or timings only).
#pragma once

#include "core/Types.h"

#include <string>

// Demo time runs on the soundtrack's sample clock.
const Int64 kRenderSampleRate = 44100;

// Exit codes of corvalis-render.
enum RenderExitCode
{
    kRenderOk = 0,
    kRenderFailed = 1,      // engine error, missing data, output or ffmpeg failure
    kRenderBadOptions = 2,  // the command line
    kRenderScriptError = 3, // the script failed to load or in a frame
};

struct RenderOptions
{
    enum class Output
    {
        None,
        Frames,
        Video,
        Bench
    };

    Int32U width = 800;
    Int32U height = 600;
    Int32U fps = 60;
    Int64 startSample = 0;
    Int64 endSample; // the show's stop sample unless given
    Int32U msaa = 0;
    std::string dataDir; // holds data/; empty looks in the working directory, then the install
    std::string script;  // empty runs the data's demo.luac
    Output output = Output::None;
    std::string target;   // the frames' folder or the video file
    std::string benchLog; // with --bench: one line per frame written here; empty for none
    bool help = false;
    bool version = false;
    bool listKinds = false; // print the effect kinds' reference and exit

    RenderOptions();
};

// Reads argv[1..]; an empty answer when the line is valid, else one line saying what is wrong.
std::string ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options);

// "12.5" is seconds, "551250s" samples; false for anything else or a negative time.
bool ParseRenderTime(const std::string& text, Int64& samples);

const char* GetRenderHelp();

// Frame n shows sample n * 44100 / fps (truncated); the first frame at or after a sample.
inline Int64 SampleOfFrame(Int64 frame, Int32U fps)
{
    return frame * kRenderSampleRate / Int64(fps);
}
inline Int64 FirstFrameFrom(Int64 sample, Int32U fps)
{
    return (sample * Int64(fps) + kRenderSampleRate - 1) / kRenderSampleRate;
}
