// corvalis-preview as its users drive it: keys sent with xdotool, log lines read from its
// standard output, its F12 screenshots read back, sound written by SDL's disk output.
#include "demo/IntroInvitApp.h"
#include "support/FileFixtures.h"
#include "support/PngImage.h"
#include "support/Process.h"
#include "support/XServer.h"

#include <mpg123.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

// Waits here are for a busy machine: the preview may need seconds to start and to seek.
const int kWait = 120000;

std::string Scratch(const std::string& name)
{
    const std::string folder = std::string(CORVALIS_BINARY_DIR) + "/test-preview/" + name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void Write(const std::string& path, const std::string& text)
{
    // Written aside and moved in, as editors save: the preview never reads half a file.
    std::ofstream(path + ".part", std::ios::binary) << text;
    fs::rename(path + ".part", path);
}

// The number after `key` in a log line ("... (441000 samples)" for key "(").
long long NumberAfter(const std::string& line, const std::string& key)
{
    const size_t at = line.find(key);
    return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + key.size());
}

long long SamplesOf(const std::string& line)
{
    const size_t at = line.find(" samples)");
    if (at == std::string::npos)
        return -1;
    const size_t open = line.rfind('(', at);
    return std::atoll(line.c_str() + open + 1);
}

class Preview
{
public:
    // On an X server of its own: keys go to the window with the keyboard's focus, which on a
    // shared server could be another test's.
    Preview(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
        : m_server("1024x768x24"),
          m_process(BinaryPath("corvalis-preview"), args, WithDefaults(env, m_server.GetDisplay()))
    {
    }

    // The log line starting with prefix, or "" when none came in time.
    std::string Line(const std::string& prefix)
    {
        return m_process.WaitForLineStarting(prefix, kWait);
    }

    // Sends key presses to the window (xdotool names: Right, shift+Right, space, F12, ...).
    void Key(const std::string& keys)
    {
        if (m_window.empty())
        {
            // Its own window: tests run side by side on one X server.
            const ProcessResult found =
                RunProcess("/usr/bin/timeout",
                           {"60", "xdotool", "search", "--sync", "--onlyvisible", "--pid",
                            std::to_string(m_process.GetPid()), "--name", "^corvalis-preview$"},
                           {"DISPLAY=" + m_server.GetDisplay()});
            std::istringstream(found.out) >> m_window;
        }
        ASSERT_FALSE(m_window.empty()) << "no preview window";
        std::vector<std::string> args = {"key", "--window", m_window};
        std::istringstream words(keys);
        for (std::string key; words >> key;)
            args.push_back(key);
        RunProcess("/usr/bin/xdotool", args, {"DISPLAY=" + m_server.GetDisplay()});
    }

    // The screenshots land in the working folder (the build tree): none is left behind.
    ~Preview()
    {
        for (const std::string& shot : m_shots)
            std::remove(shot.c_str());
    }

    // F12, then the screenshot's path from its log line.
    std::string Screenshot()
    {
        Key("F12");
        const std::string line = Line("screenshot ");
        const size_t end = line.find(" at ");
        if (line.empty())
            return "";
        m_shots.push_back(line.substr(11, end - 11));
        return m_shots.back();
    }

    // Reads the log for a while (a wait that keeps the pipe drained).
    void Read(int milliseconds) { m_process.WaitForLineStarting("\n", milliseconds); }

    int Quit()
    {
        Key("Escape");
        return m_process.Wait(kWait);
    }

    const std::vector<std::string>& Lines() const { return m_process.GetLines(); }

private:
    static std::vector<std::string> WithDefaults(std::vector<std::string> env,
                                                 const std::string& display)
    {
        env.push_back("DISPLAY=" + display);
        bool audio = false;
        for (const std::string& e : env)
            audio = audio || e.rfind("SDL_AUDIODRIVER=", 0) == 0;
        if (!audio)
            env.push_back("SDL_AUDIODRIVER=dummy");
        return env;
    }

    XServer m_server;
    ChildProcess m_process;
    std::string m_window;
    std::vector<std::string> m_shots;
};

std::string AllLines(const Preview& preview)
{
    std::string text;
    for (const std::string& line : preview.Lines())
        text += line + "\n";
    return text;
}

// A scene whose colour tells its state: calls counted since the start, and the time.
const char* kCountingScene = R"(
Tempo = {rate = 44100, beat = 22050, origin = 0, barBeats = 4}
local factory = EffectFactory()
local fill = factory:create("ColorLayer")
fill:set("alpha", 1)
local calls = 0
function frame(context)
  calls = calls + 1
  local t = context:getElapsedSamples() / 44100
  fill:display(context, LuaWrapper.Vector3Df((calls % 7) / 7, t % 1, 0.5))
end
)";

} // namespace

TEST(PreviewProgram, KeysStepOnTheBeatAndBarAndPauseHoldsTheFrame)
{
    const std::string scratch = Scratch("keys");
    Write(scratch + "/scene.lua", kCountingScene);
    Preview preview(
        {"--script", scratch + "/scene.lua", "--size", "160x120", "--no-music", "--start", "10"});
    const std::string start = preview.Line("seek start ");
    ASSERT_NE(start, "") << AllLines(preview);
    EXPECT_EQ(SamplesOf(start), 441000);
    preview.Key("space");
    const long long paused = SamplesOf(preview.Line("pause at "));
    ASSERT_GE(paused, 441000) << AllLines(preview);

    // Half-second beats from sample 0, bars of four: each step lands on the next line.
    const long long beat = 22050, bar = 4 * beat;
    const long long nextBeat = (paused / beat + 1) * beat;
    struct Step
    {
        const char* keys;
        const char* reason;
        long long to;
    } steps[] = {
        {"Right", "seek +beat", nextBeat},
        {"Right", "seek +beat", nextBeat + beat},
        {"shift+Right", "seek +bar", ((nextBeat + beat) / bar + 1) * bar},
        {"Left", "seek -beat", ((nextBeat + beat) / bar + 1) * bar - beat},
        {"shift+Left", "seek -bar", ((nextBeat + beat) / bar) * bar},
        {"ctrl+Right", "seek +10s", ((nextBeat + beat) / bar) * bar + 441000},
        {"Home", "seek home", 0},
        // Sections: the intro's background change first, then every 16 bars.
        {"Next", "seek section-next", IntroInvitApp::s_nWhiteFrom},
        {"Next", "seek section-next", 16 * bar},
    };
    for (const Step& step : steps)
    {
        preview.Key(step.keys);
        const std::string line = preview.Line(step.reason);
        ASSERT_NE(line, "") << step.keys << "\n" << AllLines(preview);
        // The frame shown is the first at or after the line: within one frame (735 samples).
        const long long at = SamplesOf(line);
        EXPECT_GE(at, step.to) << line;
        EXPECT_LT(at, step.to + 735) << line;
    }

    // Paused, the frame holds: two screenshots a while apart are the same picture.
    const std::string first = preview.Screenshot();
    ASSERT_NE(first, "") << AllLines(preview);
    const RgbImage a = ReadRgbPng(first);
    preview.Key("F1 F1");
    preview.Line("display on");
    const std::string second = preview.Screenshot();
    EXPECT_EQ(first, second); // named by the same sample
    const RgbImage b = ReadRgbPng(second);
    EXPECT_EQ(a.rgb, b.rgb);
    ASSERT_EQ(a.width, 160u);
    EXPECT_EQ(preview.Quit(), 0) << AllLines(preview);
}

TEST(PreviewProgram, LoopSpanReplaysAndLSetsItOnBarLines)
{
    const std::string scratch = Scratch("loop");
    Write(scratch + "/scene.lua", kCountingScene);
    Preview preview({"--script", scratch + "/scene.lua", "--size", "160x120", "--no-music",
                     "--loop", "4", "5"});
    ASSERT_NE(preview.Line("loop 4.000 s to 5.000 s"), "") << AllLines(preview);
    EXPECT_EQ(SamplesOf(preview.Line("seek start ")), 4 * 44100);
    // The span plays to its end and starts again, more than once.
    for (int pass = 0; pass < 2; ++pass)
    {
        const std::string jump = preview.Line("seek loop to ");
        ASSERT_NE(jump, "") << AllLines(preview);
        EXPECT_EQ(SamplesOf(jump), 4 * 44100);
    }
    preview.Key("space");
    const long long paused = SamplesOf(preview.Line("pause at "));
    ASSERT_GE(paused, 4 * 44100);
    // L clears the span, then sets a start and an end on bar lines (2 s bars), then clears.
    preview.Key("l");
    ASSERT_NE(preview.Line("loop off"), "") << AllLines(preview);
    preview.Key("l");
    const long long bar = 88200;
    EXPECT_EQ(SamplesOf(preview.Line("loop start ")), paused / bar * bar) << AllLines(preview);
    preview.Key("l");
    const std::string span = preview.Line("loop ");
    EXPECT_EQ(NumberAfter(span, "s ("), paused / bar * bar) << span;
    EXPECT_NE(span.find(std::to_string((paused / bar + 1) * bar) + " samples)"), std::string::npos)
        << span;
    preview.Key("l");
    EXPECT_NE(preview.Line("loop off"), "") << AllLines(preview);
    EXPECT_EQ(preview.Quit(), 0) << AllLines(preview);
}

namespace
{

const char* kGoodScript = R"(
local factory = EffectFactory()
local fill = factory:create("ColorLayer")
fill:set("alpha", 1)
function frame(context)
  fill:display(context, LuaWrapper.Vector3Df(0, 0.5, 1))
end
)";

// Fails from 1.5 s on, two calls deep, at line 6.
const char* kBrokenScript = R"(
local factory = EffectFactory()
local fill = factory:create("ColorLayer")
fill:set("alpha", 1)
local function inner(x)
  return x.missing.field
end
function frame(context)
  if context:getElapsedSamples() > 66150 then inner({}) end
  fill:display(context, LuaWrapper.Vector3Df(0, 0.5, 1))
end
)";

// The text of a screenshot, read at three times its size (the preview's small type at 640 x 360
// reads unreliably as it is), in lower case and with the spaces taken out: tesseract sometimes
// splits a long path or reads an l as an L.
std::string Ocr(const std::string& png)
{
    const RgbImage image = ReadRgbPng(png);
    const unsigned scale = 3;
    const std::string big = png + ".x3.ppm";
    {
        std::ofstream out(big, std::ios::binary);
        out << "P6\n" << image.width * scale << " " << image.height * scale << "\n255\n";
        std::string row;
        for (unsigned y = 0; y < image.height; ++y)
        {
            row.clear();
            for (unsigned x = 0; x < image.width; ++x)
                for (unsigned i = 0; i < scale; ++i)
                    row.append(reinterpret_cast<const char*>(image.At(x, y)), 3);
            for (unsigned i = 0; i < scale; ++i)
                out << row;
        }
    }
    std::string text = RunProcess("/usr/bin/tesseract", {big, "stdout"}).out;
    std::remove(big.c_str());
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

TEST(PreviewProgram, BrokenScriptShowsTheErrorScreenAndTheNextSaveResumes)
{
    const std::string scratch = Scratch("error");
    const std::string script = scratch + "/scene.lua";
    Write(script, kGoodScript);
    Preview preview({"--script", script, "--size", "640x360", "--no-music", "--start", "2"});
    ASSERT_NE(preview.Line("seek start "), "") << AllLines(preview);
    preview.Key("space");
    const long long paused = SamplesOf(preview.Line("pause at "));
    ASSERT_GT(paused, 66150);

    Write(script, kBrokenScript);
    // The script starts afresh and runs up to the paused time: it fails at 1.5 s on the way.
    const std::string error = preview.Line("error at ");
    ASSERT_NE(error, "") << AllLines(preview);
    EXPECT_GE(SamplesOf(error), 66150) << error;
    EXPECT_LT(SamplesOf(error), 66150 + 2 * 735) << error;
    EXPECT_NE(error.find("scene.lua:6: attempt to index field 'missing'"), std::string::npos)
        << error;

    // The error screen: the message with its file:line and the traceback, on a plain screen.
    const std::string shot = preview.Screenshot();
    ASSERT_NE(shot, "");
    const RgbImage image = ReadRgbPng(shot);
    for (auto [x, y] : {std::pair{2u, 355u}, {637u, 200u}})
        EXPECT_LT(int(image.At(x, y)[0]), 40) << x << "," << y;
    const std::string text = Ocr(shot);
    EXPECT_NE(text.find("scene.lua:6"), std::string::npos) << text;
    EXPECT_NE(text.find("traceback"), std::string::npos) << text;
    EXPECT_NE(text.find("inner"), std::string::npos) << text;

    // Fixed and saved: the same time again, the picture back.
    Write(script, kGoodScript);
    const std::string reload = preview.Line("reload " + script + ": ok at");
    ASSERT_NE(reload, "") << AllLines(preview);
    EXPECT_NE(reload.find("resumed"), std::string::npos) << reload;
    EXPECT_EQ(SamplesOf(reload), paused) << reload;
    const RgbImage fixed = ReadRgbPng(preview.Screenshot());
    EXPECT_NEAR(int(fixed.At(320, 180)[2]), 255, 2);
    EXPECT_NEAR(int(fixed.At(320, 180)[1]), 128, 2);
    EXPECT_EQ(preview.Quit(), 0) << AllLines(preview);
}

TEST(PreviewProgram, ChangedShaderShowsWithoutRestart)
{
    const std::string scratch = Scratch("shader");
    fs::create_directories(scratch + "/content/archive/shaders");
    Write(scratch + "/content/archive/shaders/tint.ps",
          "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    Write(scratch + "/scene.lua", R"(
local factory = EffectFactory()
local fill = factory:create("ColorLayer")
fill:set("alpha", 1)
local tint = factory:create("Shader", "shaders/plain.vs", "shaders/tint.ps")
function frame(context)
  tint:action("enable")
  fill:display(context, LuaWrapper.Vector3Df(1, 1, 1))
  tint:action("disable")
end
)");
    Preview preview({"--script", scratch + "/scene.lua", "--content", scratch + "/content",
                     "--size", "160x120", "--no-music"});
    ASSERT_NE(preview.Line("seek start "), "") << AllLines(preview);
    const RgbImage red = ReadRgbPng(preview.Screenshot());
    EXPECT_EQ(int(red.At(80, 60)[0]), 255);
    EXPECT_EQ(int(red.At(80, 60)[1]), 0);

    Write(scratch + "/content/archive/shaders/tint.ps",
          "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    const std::string reload = preview.Line("reload ");
    EXPECT_NE(reload.find("tint.ps"), std::string::npos) << AllLines(preview);
    EXPECT_NE(reload.find(": ok at"), std::string::npos) << AllLines(preview);
    const RgbImage green = ReadRgbPng(preview.Screenshot());
    EXPECT_EQ(int(green.At(80, 60)[0]), 0);
    EXPECT_EQ(int(green.At(80, 60)[1]), 255);
    EXPECT_EQ(preview.Quit(), 0) << AllLines(preview);
}

namespace
{

double Psnr(const RgbImage& a, const RgbImage& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
    {
        const double d = double(a.rgb[i]) - double(b.rgb[i]);
        sum += d * d;
    }
    const double mse = sum / double(a.rgb.size());
    return mse == 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

// The frame after a seek is corvalis-render's frame at that time, on the show: ahead of the
// current frame (the script goes on from where it is) and behind it (it starts afresh).
TEST(PreviewProgram, FrameAfterASeekIsTheRenderToolsFrame)
{
    const std::string scratch = Scratch("match");
    const std::string script = std::string(CORVALIS_BINARY_DIR) + "/data/demo.luac";
    Preview preview({"--script", script, "--size", "320x240", "--no-music", "--start", "25"});
    ASSERT_NE(preview.Line("seek start "), "") << AllLines(preview);
    preview.Key("space");
    ASSERT_NE(preview.Line("pause at "), "") << AllLines(preview);
    const char* keys[] = {"ctrl+Right", "ctrl+Left ctrl+Left", "Next"};
    for (const char* key : keys)
    {
        preview.Key(key);
        std::string seek;
        for (int n = 0; n < (std::string(key).find(' ') != std::string::npos ? 2 : 1); ++n)
            seek = preview.Line("seek ");
        ASSERT_NE(seek, "") << AllLines(preview);
        const long long samples = SamplesOf(seek);
        const std::string shot = preview.Screenshot();
        ASSERT_NE(shot, "") << AllLines(preview);

        const std::string frames = scratch + "/" + std::to_string(samples);
        const ProcessResult render = RunProcess(
            BinaryPath("corvalis-render"),
            {"--script", script, "--size", "320x240", "--start", std::to_string(samples) + "s",
             "--end", std::to_string(samples + 735) + "s", "--frames", frames},
            {}, CORVALIS_BINARY_DIR);
        ASSERT_EQ(render.exitCode, 0) << render.err;
        const RgbImage expected =
            ReadRgbPng(frames + "/" + fs::directory_iterator(frames)->path().filename().string());
        const RgbImage shown = ReadRgbPng(shot);
        ASSERT_EQ(shown.width, expected.width);
        // Identical, or nearly so where motion blur carries pictures from earlier frames.
        EXPECT_GE(Psnr(shown, expected), 35.0) << seek;
        std::printf("seek to %lld samples: PSNR %.1f dB against corvalis-render\n", samples,
                    Psnr(shown, expected));
    }
    EXPECT_EQ(preview.Quit(), 0) << AllLines(preview);
}

// After a seek, the sound written to the device starts at the picture's time: on SDL's disk
// output the soundtrack resumes at the seek's sample (found sample for sample in the output).
TEST(PreviewProgram, MusicAfterASeekStartsAtThePicturesTime)
{
    const std::string scratch = Scratch("music");
    Write(scratch + "/scene.lua", "function frame(context) end\n");
    const std::string sound = scratch + "/out.raw";
    Preview preview({"--script", scratch + "/scene.lua", "--size", "160x120", "--start", "20"},
                    {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound});
    ASSERT_NE(preview.Line("seek start "), "") << AllLines(preview);
    preview.Key("Right");
    const std::string seek = preview.Line("seek +beat");
    ASSERT_NE(seek, "") << AllLines(preview);
    const long long target = SamplesOf(seek);
    ASSERT_EQ(target, 44100 * (target / 44100)) << seek; // a whole second: no tempo here
    // Let the sound after the seek reach the file: a quarter of a second at least.
    const uintmax_t atSeek = fs::file_size(sound);
    for (int i = 0; i < 600 && fs::file_size(sound) < atSeek + 44100; ++i)
        preview.Read(50);
    EXPECT_EQ(preview.Quit(), 0) << AllLines(preview);

    std::vector<int16_t> out(fs::file_size(sound) / 2);
    std::ifstream(sound, std::ios::binary)
        .read(reinterpret_cast<char*>(out.data()), out.size() * 2);

    // The soundtrack decoded as the engine decodes it.
    mpg123_init();
    mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_STEREO, 0);
    mpg123_format_none(decoder);
    mpg123_format(decoder, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    const std::string mp3 =
        std::string(CORVALIS_BINARY_DIR) + "/data/tarnok-corvalis_art_party.mp3";
    ASSERT_EQ(mpg123_open(decoder, mp3.c_str()), MPG123_OK);
    const long long from = target - 44100;
    mpg123_seek(decoder, off_t(from), SEEK_SET);
    std::vector<int16_t> reference(size_t(2 * 44100) * 2);
    size_t done = 0;
    for (int tries = 0; tries < 1000 && done < reference.size() * 2; ++tries)
    {
        size_t got = 0;
        const int result =
            mpg123_read(decoder, reinterpret_cast<unsigned char*>(reference.data()) + done,
                        reference.size() * 2 - done, &got);
        done += got;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_delete(decoder);
    ASSERT_EQ(done, reference.size() * 2);

    // A piece of the soundtrack a little after the target is in the output, sample for sample;
    // going back from there while the output still follows the soundtrack finds where the
    // sound after the seek began.
    const size_t probe = size_t(44100 + 1470) * 2, block = 256 * 2;
    auto it = std::search(out.begin(), out.end(), reference.begin() + long(probe),
                          reference.begin() + long(probe + block));
    ASSERT_NE(it, out.end()) << "the soundtrack after " << target << " never played";
    size_t o = size_t(it - out.begin()), r = probe;
    while (o >= 2 && r >= 2 && out[o - 2] == reference[r - 2] && out[o - 1] == reference[r - 1])
    {
        o -= 2;
        r -= 2;
    }
    const long long found = from + (long long)(r / 2);
    EXPECT_LE(std::llabs(found - target), 735) << found << " for a seek to " << target;
    std::printf("seek to %lld samples: the sound after it starts at %lld (%+lld samples)\n", target,
                found, found - target);
}

// Keys, kinds and values that would do nothing get the render tool's warnings, word for word,
// on standard error (the preview's log on standard output stays one line per action).
TEST(PreviewProgram, UnknownKeysAndKindsWarnAsTheRenderToolDoes)
{
    const std::string scratch = Scratch("warnings");
    const std::string script = scratch + "/scene.lua";
    Write(script, R"(
local factory = EffectFactory()
local fill = factory:create("ColorLayer")
local missing = factory:create("NoSuchKind")
fill:set("alhpa", 1)
function frame(context)
  fill:action("glow")
  fill:display(context)
end
)");
    auto warnings = [](const std::string& text) {
        std::vector<std::string> found;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.find("warning: ") != std::string::npos &&
                line.find("scene.lua:") != std::string::npos)
                found.push_back(line);
        return found;
    };

    const ProcessResult render =
        RunProcess(BinaryPath("corvalis-render"),
                   {"--script", script, "--size", "64x48", "--end", "0.05", "--bench"}, {},
                   CORVALIS_BINARY_DIR);
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const std::vector<std::string> expected = warnings(render.err);
    ASSERT_EQ(expected.size(), 3u) << render.err;

    // Standard error into a file: the preview runs through a shell that only redirects it.
    const std::string errors = scratch + "/stderr.txt";
    XServer server("640x480x24");
    ChildProcess preview("/bin/sh",
                         {"-c", "exec \"$0\" \"$@\" 2>\"" + errors + "\"",
                          BinaryPath("corvalis-preview"), "--script", script, "--size", "64x48",
                          "--no-music"},
                         {"DISPLAY=" + server.GetDisplay(), "SDL_AUDIODRIVER=dummy"});
    ASSERT_NE(preview.WaitForLineStarting("seek start", kWait), "");
    // A few frames, so the frame's own warning has come.
    preview.WaitForLineStarting("\n", 1000);
    kill(preview.GetPid(), SIGTERM);
    preview.Wait(kWait);
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(warnings(text), expected) << text;
}
