/*
 * Turns the command line into a filled RenderOptions, or into one line of text saying why it
 * cannot. ParseRenderOptions walks the arguments once, converting values through ParseUnsigned and
 * ParseRenderTime. Checks of the whole span wait until the walk is over, so --start and --end may
 * come in either order. Times are held as whole samples and go back to seconds only for messages.
 * An error returns at once and leaves the values already read in place, so the struct is fit for
 * use only when the answer is empty.
 */
#include "render/RenderOptions.h"

#include "demo/IntroInvitApp.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

// Demo time is an Int32 in the script's context.
const Int64 kMaxSamples = 0x7fffffff;

// Takes plain decimal digits only, so the signs and leading spaces strtoul would accept are
// refused. At most nine characters keep the number at or below 999999999, which cannot overflow;
// leading zeros count towards the nine. value is written only on success, so --fps can pass the
// field that holds its default.
bool ParseUnsigned(const std::string& text, Int32U low, Int32U high, Int32U& value)
{
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long parsed = std::strtoul(text.c_str(), nullptr, 10);
    if (parsed < low || parsed > high)
        return false;
    value = Int32U(parsed);
    return true;
}

std::string SecondsText(Int64 samples)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", double(samples) / double(kRenderSampleRate));
    return text;
}

} // namespace

// Setting the default end here keeps the app's header out of RenderOptions.h.
RenderOptions::RenderOptions() : endSample(IntroInvitApp::s_nStopSamples)
{
}

// Both forms end up as samples: 12.5 becomes 12.5 * 44100 = 551250, the same as 551250s. Times
// beyond kMaxSamples, about 48695 seconds, are refused, and samples keeps its old value on
// failure.
bool ParseRenderTime(const std::string& text, Int64& samples)
{
    if (text.empty() || text[0] == '-' || text[0] == '+' || std::isspace((unsigned char)text[0]))
        return false;
    if (text.back() == 's')
    {
        const std::string digits = text.substr(0, text.size() - 1);
        // Ten digits are enough to write kMaxSamples and still fit in a long long, so the range
        // can be checked after the conversion.
        if (digits.empty() || digits.size() > 10 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const long long value = std::strtoll(digits.c_str(), nullptr, 10);
        if (value > kMaxSamples)
            return false;
        samples = value;
        return true;
    }
    // Leaves strtod only digits and points, which rules out its exponent, hexadecimal, inf and nan
    // forms.
    if (text.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    char* end = nullptr;
    // strtod does not reset errno on success, so an old value has to be cleared first. The end
    // pointer catches what the character test lets through: 1.2.3 stops at the second point, and a
    // lone point converts nothing.
    errno = 0;
    const double seconds = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(seconds) ||
        seconds * double(kRenderSampleRate) > double(kMaxSamples))
        return false;
    // Rounds to the nearest sample, since the floating-point product may fall just short of a
    // whole number.
    samples = std::llround(seconds * double(kRenderSampleRate));
    return true;
}

std::string ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options)
{
    // Tells an --end equal to the default from no --end at all, which decides the option an empty
    // span is blamed on.
    bool endGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string name = argv[i];
        std::string value;
        bool inlineValue = false;
        const size_t equals = name.find('=');
        // Only long options are split, at the first '=', so --data=a=b gives the value a=b. The
        // value is copied before name is cut, and inlineValue stops the next argument from being
        // consumed.
        if (name.compare(0, 2, "--") == 0 && equals != std::string::npos)
        {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            inlineValue = true;
        }

        if (name == "-h" || name == "--help")
        {
            options.help = true;
            continue;
        }
        if (name == "--version")
        {
            if (inlineValue)
                return "--version takes no value";
            options.version = true;
            continue;
        }
        if (name == "--list-kinds")
        {
            if (inlineValue)
                return "--list-kinds takes no value";
            options.listKinds = true;
            continue;
        }
        if (name == "--bench")
        {
            if (inlineValue)
                return "--bench takes no value";
            if (options.output != RenderOptions::Output::None)
                return "choose one output: --frames, --video or --bench";
            options.output = RenderOptions::Output::Bench;
            continue;
        }

        // The names that take a value. A name added here also needs its own branch below, because
        // the last else treats whatever is left as --frames or --video.
        static const char* const kValued[] = {"--size",  "--fps",      "--start",  "--end",
                                              "--msaa",  "--data",     "--script", "--frames",
                                              "--video", "--bench-log"};
        bool known = false;
        for (const char* valued : kValued)
            known = known || name == valued;
        // Checked before a value is looked for, so a misspelt option at the end of the line is
        // called unknown, not short of a value.
        if (!known)
            return name.compare(0, 1, "-") == 0 ? "unknown option " + name
                                                : "unexpected argument " + name;
        if (!inlineValue)
        {
            if (i + 1 >= argc)
                return name + " needs a value";
            // Moves i past the value so the loop does not read it as an option. The argument is
            // taken as it is, even when it starts with a dash.
            value = argv[++i];
        }
        if (value.empty())
            return name + " needs a value";

        if (name == "--size")
        {
            const size_t x = value.find('x');
            Int32U w = 0, h = 0;
            // Splitting at the first x leaves 600x3 as the height of 800x600x3, which the digit
            // test refuses. The options change only once both numbers are good.
            if (x == std::string::npos || !ParseUnsigned(value.substr(0, x), 1, 8192, w) ||
                !ParseUnsigned(value.substr(x + 1), 1, 8192, h))
                return "--size wants WIDTHxHEIGHT, each 1 to 8192 (as in 800x600), not " + value;
            options.width = w;
            options.height = h;
        }
        else if (name == "--fps")
        {
            if (!ParseUnsigned(value, 1, 1000, options.fps))
                return "--fps wants a whole number of frames per second from 1 to 1000, not " +
                       value;
        }
        else if (name == "--start" || name == "--end")
        {
            Int64 samples = 0;
            if (!ParseRenderTime(value, samples))
                return name + " wants seconds (12.5) or samples (551250s), not " + value;
            if (name == "--start")
                options.startSample = samples;
            else
            {
                options.endSample = samples;
                endGiven = true;
            }
        }
        else if (name == "--msaa")
        {
            Int32U samples = 0;
            // samples & (samples - 1) clears the lowest set bit, so it is 0 for powers of two and
            // for 0 itself: 8 & 7 is 0, but 6 & 5 is 4. 1 passes that test and has to be refused
            // separately.
            if (!ParseUnsigned(value, 0, 32, samples) || (samples & (samples - 1)) != 0 ||
                samples == 1)
                return "--msaa wants 0 (off) or samples per pixel 2, 4, 8, 16 or 32, not " + value;
            options.msaa = samples;
        }
        else if (name == "--data")
            options.dataDir = value;
        else if (name == "--script")
            options.script = value;
        else if (name == "--bench-log")
            options.benchLog = value;
        else
        {
            if (options.output != RenderOptions::Output::None)
                return "choose one output: --frames, --video or --bench";
            options.output =
                name == "--frames" ? RenderOptions::Output::Frames : RenderOptions::Output::Video;
            options.target = value;
        }
    }
    // These requests need no output or span, so the checks below are skipped; a malformed option
    // elsewhere on the line has already been reported.
    if (options.help || options.version || options.listKinds)
        return "";
    if (options.output == RenderOptions::Output::None)
        return "say where the frames go: --frames DIR, --video FILE or --bench";
    if (!options.benchLog.empty() && options.output != RenderOptions::Output::Bench)
        return "--bench-log goes with --bench";
    // Without --end the end is the show's default, so the message points at --start instead.
    if (options.endSample <= options.startSample && !endGiven)
        return "--start (" + SecondsText(options.startSample) + ") is past the end of the show (" +
               SecondsText(options.endSample) + ")";
    if (options.endSample <= options.startSample)
        return "--end (" + SecondsText(options.endSample) + ") must come after --start (" +
               SecondsText(options.startSample) + ")";
    // A span can be longer than zero and still hold no frame. At 60 fps frames are 735 samples
    // apart: from 1 to 735 both calls give frame 1, so nothing is left to draw, while an end of
    // 736 gives 2 and leaves frame 1.
    if (FirstFrameFrom(options.startSample, options.fps) >=
        FirstFrameFrom(options.endSample, options.fps))
        return "no frame falls between --start and --end at " + std::to_string(options.fps) +
               " fps";
    return "";
}

// One literal with static storage, so the caller frees nothing. Its defaults and ranges are typed
// out by hand and have to be kept in step with RenderOptions and ParseRenderOptions.
const char* GetRenderHelp()
{
    return "Usage: corvalis-render [OPTION]... (--frames DIR | --video FILE | --bench)\n"
           "       corvalis-render --list-kinds\n"
           "Renders the intro without a screen, at a fixed frame rate and the same on every run:\n"
           "frame n shows demo time n * 44100 / fps samples. No launcher, no sound device, no\n"
           "waiting for real time; SDL's offscreen driver gives the window (no X server needed).\n"
           "\n"
           "Output (exactly one):\n"
           "  --frames DIR    write the frames as DIR/frame-NNNNNN.png, NNNNNN the frame number\n"
           "                  (frame 0 is demo time 0, whatever --start is); DIR is created\n"
           "  --video FILE    encode H.264 video with AAC sound through ffmpeg (which must be\n"
           "                  installed); the container follows FILE's extension (.mp4, .mkv,\n"
           "                  .mov); the soundtrack data/tarnok-corvalis_art_party.mp3 is cut to\n"
           "                  the same span (silence, with a warning, when it is missing)\n"
           "  --bench         draw without writing, then print per-frame times in ms (mean,\n"
           "                  p50, p99, max) for script + engine CPU time, the wait until the GL\n"
           "                  driver has finished, and the whole frame; the last line is\n"
           "                  'p99 <ms> ms' for the whole frame\n"
           "  --bench-log FILE\n"
           "                  with --bench, also write one line per frame to FILE: the frame\n"
           "                  number, its script + engine and its GL finish time in ms (which\n"
           "                  frames make the p99)\n"
           "\n"
           "Options:\n"
           "  --size WxH      window size in pixels (default 800x600)\n"
           "  --fps N         frames per second of demo time, 1 to 1000 (default 60)\n"
           "  --start T       first frame written: the first at or after T (default 0); frames\n"
           "                  before it still run, unwritten, so a script keeping state reaches\n"
           "                  the same state\n"
           "  --end T         stop before the first frame at or after T (default 7341780s, the\n"
           "                  end of the show)\n"
           "                  T is seconds (12.5) or samples at 44100 per second (551250s)\n"
           "  --msaa N        multisampling with N samples per pixel, 0 (off, default), 2, 4, 8,\n"
           "                  16, 32; a count the driver lacks falls back to the next lower one\n"
           "                  it has, with a warning (Mesa's llvmpipe has 4 only)\n"
           "  --data DIR      the folder holding data/ (data.wdt, demo.luac, the soundtrack);\n"
           "                  default: the working directory when it holds data/data.wdt, else\n"
           "                  the data installed with the program\n"
           "                  (../share/corvalis-qmx/data from the program's folder)\n"
           "  --script FILE   run this Lua file (source or precompiled) instead of\n"
           "                  data/demo.luac; the textures and shaders still come from data.wdt\n"
           "  --list-kinds    print every effect kind a script can create, with its constructor\n"
           "                  arguments and its keys (types, defaults, what they do), as\n"
           "                  Markdown (docs/effects.md), and exit\n"
           "  -h, --help      print this help and exit\n"
           "  --version       print the version and the commit it was built from, and exit\n"
           "Options take their value as the next argument or after '=' (--fps=30).\n"
           "A progress bar goes to standard error when it is a terminal. So does a warning, once\n"
           "per kind and key, naming the script's file and line, for what the intro silently\n"
           "ignores: an unknown effect kind or key, a value of the wrong type, a key given too\n"
           "few values.\n"
           "\n"
           "Exit status:\n"
           "  0  done\n"
           "  1  engine error (with the script's traceback when a script call raised it),\n"
           "     missing data, writing the output or ffmpeg failed\n"
           "  2  bad command line\n"
           "  3  script error, while loading or in a frame: printed with file, line and\n"
           "     traceback\n";
}
