// corvalis-render as its users run it: frames, videos, timings, script errors, command line.
#include "demo/IntroInvitApp.h"
#include "render/RenderApp.h"
#include "render/RenderOptions.h"
#include "support/FileFixtures.h"
#include "support/Process.h"

#include <gtest/gtest.h>
#include "support/PngImage.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <type_traits>
#include <zlib.h>

namespace
{

namespace fs = std::filesystem;

// The tool adds no per-frame logic of its own: it inherits the intro's frame step.
static_assert(std::is_same_v<decltype(&RenderApp::Frame), void (IntroInvitApp::*)()>,
              "corvalis-render must draw with IntroInvitApp::Frame");

// Callers count on an empty folder from each call: the video test calls this once per round and
// makes the same symlinks again, and create_symlink throws when the name is taken.
std::string Scratch()
{
    return MakeTestScratchFolder(CORVALIS_BINARY_DIR "/test-tmp/render");
}

// No X display: the tool opens SDL's offscreen driver by itself.
ProcessResult Render(const std::vector<std::string>& args)
{
    // The build folder serves as the data folder, and the caller's options follow it. Tests that
    // need another data folder, or none, call RunProcess themselves.
    std::vector<std::string> all = {"--data", CORVALIS_BINARY_DIR};
    all.insert(all.end(), args.begin(), args.end());
    return RunProcess(BinaryPath("corvalis-render"), all, {"DISPLAY="});
}

// Text for failure messages: with the exit code and both streams at hand, a failed render can be
// understood without running it again.
std::string Describe(const ProcessResult& r)
{
    return "exit " + std::to_string(r.exitCode) + "\nstdout:\n" + r.out + "\nstderr:\n" + r.err;
}

// Builds the name the tool gives a frame: 59 becomes /frame-000059.png. The buffer has room for an
// int of any length, since snprintf never writes past its size.
std::string FramePath(const std::string& folder, int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
    return folder + name;
}

// directory_iterator gives no fixed order, so the names are sorted. The zero padding makes that
// order the frame order as well. A folder that does not exist throws.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The first program of that name on PATH.
std::string FindProgram(const std::string& name)
{
    // Falls back to /usr/bin when PATH is not set. Empty entries, which a shell would read as the
    // current folder, are passed over, and an empty result means the program was not found.
    std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin");
    std::string dir;
    while (std::getline(path, dir, ':'))
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return dir + "/" + name;
    return "";
}

// A scene whose pixels depend on demo time and on how many frames ran before: the whole
// window one colour, red from the frame count, green from the time.
const char* kStatefulScene = R"(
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

// Renders the same scene three times: from frame 0, from 10 s, and from 10 s written as a sample
// count. The scene's color depends on a counter in the script, so a late start matches only if the
// earlier frames really ran the script.
TEST(RenderTool, SameOptionsGiveSameBytesAndALaterStartReachesTheSameState)
{
    const std::string scratch = Scratch();
    const std::string script = scratch + "/scene.lua";
    WriteBytes(script, kStatefulScene);
    // No --fps, so the default of 60 applies, and the frame numbers below depend on it.
    const std::vector<std::string> common = {"--size", "64x48", "--script",
                                             script,   "--end", "10.05"};
    // Puts the shared options before the extra ones. The argument is taken by value, so each call
    // builds its own list and common stays as it was.
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.begin(), common.begin(), common.end());
        return extra;
    };

    const ProcessResult fromZero = Render(with({"--frames", scratch + "/zero"}));
    ASSERT_EQ(fromZero.exitCode, 0) << Describe(fromZero);
    // Frames 0 to 599 have to run here without being written; otherwise the script's counter would
    // stand at 1 instead of 601 at frame 600.
    const ProcessResult late = Render(with({"--start", "10", "--frames", scratch + "/late"}));
    ASSERT_EQ(late.exitCode, 0) << Describe(late);
    // A trailing s means samples: 10 s at 44100 samples per second is 441000s, the same instant as
    // in the run before.
    const ProcessResult again =
        Render(with({"--start", "441000s", "--frames", scratch + "/again"}));
    ASSERT_EQ(again.exitCode, 0) << Describe(again);

    // 10.05 s at 60 fps ends before frame 603; 10 s is frame 600.
    EXPECT_EQ(Listing(scratch + "/zero").size(), 603u);
    // The whole listing must equal these three names, so a frame written before --start or at
    // --end fails as well.
    const std::vector<std::string> span = {"frame-000600.png", "frame-000601.png",
                                           "frame-000602.png"};
    EXPECT_EQ(Listing(scratch + "/late"), span);
    for (int frame = 600; frame <= 602; ++frame)
    {
        // Whole files are compared, so the PNG encoding has to repeat as exactly as the pixels do.
        const std::string late = ReadBytes(FramePath(scratch + "/late", frame));
        EXPECT_EQ(late, ReadBytes(FramePath(scratch + "/again", frame))) << frame;
        EXPECT_EQ(late, ReadBytes(FramePath(scratch + "/zero", frame))) << frame;
    }
    // The content moves, so equal files say something.
    EXPECT_NE(ReadBytes(FramePath(scratch + "/zero", 600)),
              ReadBytes(FramePath(scratch + "/zero", 601)));

    // Frame 600 is the 601st call, at 10 s: red 6/7, green 0, blue 1/2.
    const RgbImage image = ReadRgbPng(FramePath(scratch + "/late", 600));
    // The size is asserted first, because the pixel at 63, 47 read below exists only in a 64 by 48
    // picture.
    ASSERT_EQ(image.width, 64u);
    ASSERT_EQ(image.height, 48u);
    // Two opposite corners and the middle are enough, since the scene fills the window with one
    // color.
    for (auto [x, y] : {std::pair{0u, 0u}, {63u, 47u}, {32u, 24u}})
    {
        // 601 % 7 is 6, and 6/7 of 255 is 218.6, so red is 219. Blue is half of 255, 127.5, and
        // the tolerance of 1 takes either rounding.
        EXPECT_NEAR(image.At(x, y)[0], 219, 1);
        EXPECT_NEAR(image.At(x, y)[1], 0, 1);
        EXPECT_NEAR(image.At(x, y)[2], 128, 1);
    }
}

// A ribbon on a random walk: the walk is seeded afresh for each ribbon made.
const char* kRandomWalkScene = R"(
local factory = EffectFactory()
local camera = factory:create("Camera")
local ribbon = factory:create("Ribbon")
ribbon:set("path", 0)
function frame(context)
  camera:display(context)
  ribbon:display(context)
end
)";

// Each run is a process of its own, so equal pictures mean that the walk's seed comes from nothing
// that changes between runs, such as the clock.
TEST(RenderTool, RandomWalksRepeatFromRenderToRender)
{
    const std::string scratch = Scratch();
    const std::string script = scratch + "/walk.lua";
    WriteBytes(script, kRandomWalkScene);
    for (const char* run : {"/one", "/two"})
    {
        // At 10 frames per second this writes frames 20 to 29. The 20 frames before them still
        // move the walk, so the catch-up is part of what must repeat.
        const ProcessResult result =
            Render({"--size", "96x72", "--fps", "10", "--script", script, "--start", "2", "--end",
                    "3", "--frames", scratch + run});
        ASSERT_EQ(result.exitCode, 0) << Describe(result);
    }
    // The two listings must agree before any file is compared, since the loop takes its names from
    // the first folder only. An empty list would let the loop pass without a check and leave
    // front() and back() without an element.
    const std::vector<std::string> frames = Listing(scratch + "/one");
    ASSERT_EQ(frames, Listing(scratch + "/two"));
    ASSERT_FALSE(frames.empty());
    for (const std::string& name : frames)
        EXPECT_EQ(ReadBytes(scratch + "/one/" + name), ReadBytes(scratch + "/two/" + name)) << name;
    // The ribbon moves, so equal files say something.
    EXPECT_NE(ReadBytes(scratch + "/one/" + frames.front()),
              ReadBytes(scratch + "/one/" + frames.back()));
}

// Every kind that keeps state from frame to frame, and every kind that draws, in one scene:
// ribbons on each kind of path, the grape cluster and the cube chains (one random sequence),
// motion blur, a glow, two render targets joined by a shader transition with its uniforms.
// Frames before --start run without drawing; the frames from --start on must still be the
// ones a render from frame 0 draws.
const char* kEveryKindScene = R"(
local factory = EffectFactory()
local V = LuaWrapper.Vector3Df
local camera = factory:create("Camera")
camera:set("eye", V(0, 4, 16))
local walk = factory:create("Ribbon")
walk:set("path", 0)
local curve = factory:create("Ribbon")
curve:set("geo", 3)
curve:set("path", 1)
local spiral = factory:create("Ribbon")
spiral:set("geo", 100)
spiral:set("path", 3)
local grapes = factory:create("Grappe")
local cubes = factory:create("Grappe2")
local glow = factory:create("Glow")
local blur = factory:create("MotionBlur", 64, 64)
local a = factory:create("OffscreenRender", 64, 64)
local b = factory:create("OffscreenRender", 64, 64)
local wipe = factory:create("Shader", "shaders/screen.vs", "shaders/wipe.ps")
local quad = factory:create("Transition")
quad:set("shader", wipe:get("this"))
local fade = factory:create("ColorLayer")
local frames = 0
function frame(context)
  frames = frames + 1
  blur:action("enable", 0.5)
  camera:display(context)
  walk:display(context)
  curve:display(context)
  spiral:display(context)
  blur:action("disable")
  blur:display(context)
  a:action("enable", V(1, 1, 1))
  camera:display(context)
  grapes:display(context)
  a:action("disable")
  b:action("enable", V(0, 0, 0))
  camera:display(context)
  cubes:display(context)
  b:action("disable")
  wipe:action("enable")
  wipe:set("uniform", "progress", "float", (frames % 30) / 30)
  quad:set("texture", "from", a:get("texture"))
  quad:set("texture", "to", b:get("texture"))
  quad:display(context, "blend")
  wipe:action("disable")
  glow:set("enable")
  camera:display(context)
  grapes:display(context)
  glow:set("disable")
  glow:display(context, 3, 0.02, 0.5)
  fade:set("alpha", 0.2)
  fade:display(context, V((frames % 5) / 5, 0, 0))
end
)";

// Complements the counter scene above: here the state also lives in the engine's own objects, such
// as the picture kept for motion blur and the random sequences. Anything that fails to advance
// while frames are not drawn shows up as a different file.
TEST(RenderTool, ALaterStartDrawsTheSameFramesWithEveryKindThatKeepsState)
{
    const std::string scratch = Scratch();
    const std::string script = scratch + "/every.lua";
    WriteBytes(script, kEveryKindScene);
    // 4.1 s at 30 frames per second is 123 frames, 0 to 122, and --start 4 begins at frame 120.
    const std::vector<std::string> common = {"--size",   "96x72", "--fps", "30",
                                             "--script", script,  "--end", "4.1"};
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.begin(), common.begin(), common.end());
        return extra;
    };
    const ProcessResult fromZero = Render(with({"--frames", scratch + "/zero"}));
    ASSERT_EQ(fromZero.exitCode, 0) << Describe(fromZero);
    const ProcessResult late = Render(with({"--start", "4", "--frames", scratch + "/late"}));
    ASSERT_EQ(late.exitCode, 0) << Describe(late);
    // The listing is asserted because the loop below opens these three files by number.
    const std::vector<std::string> span = {"frame-000120.png", "frame-000121.png",
                                           "frame-000122.png"};
    ASSERT_EQ(Listing(scratch + "/late"), span);
    // Compared whole, so a difference does not print two PNG files.
    for (int frame = 120; frame <= 122; ++frame)
        EXPECT_TRUE(ReadBytes(FramePath(scratch + "/late", frame)) ==
                    ReadBytes(FramePath(scratch + "/zero", frame)))
            << "frame " << frame << " differs";
    // The script's counter is 121 at frame 120 and 122 at frame 121, so the fade's red goes from
    // 1/5 to 2/5 and the two pictures must differ. Without this check, a scene that stood still
    // would pass the comparisons above.
    EXPECT_FALSE(ReadBytes(FramePath(scratch + "/zero", 120)) ==
                 ReadBytes(FramePath(scratch + "/zero", 121)));
}

TEST(RenderTool, DrawsWithTheIntrosFrameStep)
{
    // A script that draws nothing leaves the intro's background: grey before 674000 samples,
    // white to 6351500, black after.
    const std::string scratch = Scratch();
    // The function has to exist even though it does nothing, because a script without a global
    // frame ends the run with an error.
    WriteBytes(scratch + "/empty.lua", "function frame(context) end\n");
    // With one frame per second the frame number is the time in seconds, so each picture below is
    // named after its second. The end is exclusive, so 151 makes 150 the last frame.
    const ProcessResult r =
        Render({"--size", "16x12", "--fps", "1", "--start", "5", "--end", "151", "--script",
                scratch + "/empty.lua", "--frames", scratch + "/frames"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    // One second from each stretch: 5 s is sample 220500, 20 s is 882000 and 150 s is 6615000,
    // which lie before, between and after the two limits.
    for (auto [second, grey] : {std::pair{5, 64}, {20, 255}, {150, 0}})
    {
        const RgbImage image = ReadRgbPng(FramePath(scratch + "/frames", second));
        // Red in the middle here and blue in the bottom left corner below: two places and two
        // channels, so a tint or a partly cleared window does not pass for grey.
        EXPECT_EQ(int(image.At(8, 6)[0]), grey) << second << " s";
        EXPECT_EQ(int(image.At(0, 11)[2]), grey) << second << " s";
    }
}

// Runs one broken script per case and looks for the expected pieces in stderr. Errors raised by
// Lua and errors raised by the engine have different exit codes, and both must lead the reader to
// a line of the script.
TEST(RenderTool, ScriptErrorsGiveFileLineAndTraceback)
{
    // The last two members have defaults, so most cases state only a name, a script and the
    // expected texts.
    struct Case
    {
        const char* name;
        const char* script;
        // Each text must occur somewhere in stderr; their order is not checked.
        std::vector<std::string> expected;
        int exitCode = kRenderScriptError;
        const char* absent = nullptr; // text that must not appear
    };
    // The line numbers in the expected texts count the \n in each script, so adding a line to a
    // script moves them. In the "frame" case the fourth call fails, which is frame 3, and 3/60 s
    // is the 0.050 s of the message.
    const Case cases[] = {
        {"syntax", "local a = 1\nlocal b = = 2\n", {"scene.lua:2:", "while loading"}},
        {"loading",
         "local function need(name)\n  error('no ' .. name)\nend\nneed('texture')\n",
         {"while loading", "scene.lua:2: no texture",
          "stack traceback:", "scene.lua:4: in main chunk"}},
        {"frame",
         "local n = 0\nlocal function step()\n  n = n + 1\n  if n == 4 then error('boom') end\n"
         "end\nfunction frame(context)\n  step()\nend\n",
         {"in frame 3 (0.050 s)", "scene.lua:4: boom",
          "stack traceback:", "scene.lua:4: in function 'step'", "scene.lua:7: in function <"}},
        {"undefined",
         "function frame(context)\n  missing(context)\nend\n",
         {"in frame 0", "scene.lua:2: attempt to call global 'missing'", "stack traceback:"}},
        // Nothing of the script runs: no empty traceback either.
        {"no frame",
         "x = 1\n",
         {"in frame 0", "defines no global function 'frame'"},
         kRenderScriptError,
         "stack traceback"},
        // Engine errors end the run with their message, and say where the script called from.
        {"engine while loading",
         "local fill = EffectFactory():create('ColorLayer')\nlocal function setup()\n"
         "  fill:set('alpha', 'x')\nend\nsetup()\nfunction frame(context) end\n",
         {"Verif lua_isnumber(m_pState, nIndex) failed.", "a call of the script while loading",
          "scene.lua:3: in function 'setup'", "scene.lua:5: in main chunk"},
         kRenderFailed},
        {"engine in frame",
         "local fill = EffectFactory():create('ColorLayer')\nfunction frame(context)\n"
         "  if context:getElapsedSamples() > 0 then fill:display(context, 'red') end\nend\n",
         {"Verif lua_isuserdata(m_pState, nIndex) failed.",
          "a call of the script in frame 1:", "scene.lua:3: in function <"},
         kRenderFailed},
    };
    // The checks are EXPECT, so one failing case does not hide the others. The script is named
    // scene.lua each time because the expected messages contain that name.
    for (const Case& c : cases)
    {
        const std::string scratch = Scratch();
        WriteBytes(scratch + "/scene.lua", c.script);
        // No --end is needed: each of these scripts fails while loading or within its first few
        // frames.
        const ProcessResult r = Render({"--size", "16x12", "--script", scratch + "/scene.lua",
                                        "--frames", scratch + "/frames"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << Describe(r);
        for (const std::string& text : c.expected)
            EXPECT_NE(r.err.find(text), std::string::npos) << c.name << ": " << text << "\n"
                                                           << r.err;
        // Most cases leave this null, and there is then nothing to look for.
        if (c.absent)
        {
            EXPECT_EQ(r.err.find(c.absent), std::string::npos) << c.name << "\n" << r.err;
        }
    }
}

// Pins the layout of the printed table, and above all its last line, which other programs parse.
// The times vary from run to run, so only their order and sign are checked.
TEST(RenderTool, BenchPrintsItsTableEndingWithP99)
{
    const ProcessResult r = Render({"--size", "64x48", "--end", "1", "--bench"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_NE(r.out.find("frames 0 to 59 (60)"), std::string::npos) << r.out;
    // A header, then each row: its name and four figures (mean, p50, p99, max).
    EXPECT_NE(r.out.find("mean"), std::string::npos);
    // Split into lines so that a row can be found by how it starts and the final line can be
    // checked by itself.
    std::vector<std::string> lines;
    std::istringstream out(r.out);
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    // The space after "frame" matters: without it the name would also match the line "frames 0 to
    // 59 (60)", which has no such figures.
    for (const std::string name : {"script + engine", "GL finish", "frame "})
    {
        // rfind with position 0 can match only at the start of the line, so a name further along
        // does not count as a row.
        auto row = std::find_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.rfind(name, 0) == 0; });
        ASSERT_NE(row, lines.end()) << name << "\n" << r.out;
        // Reads on from behind the row's name, which itself may contain spaces, as "script +
        // engine" does.
        std::istringstream figures(row->substr(name.size()));
        double mean = -1, p50 = -1, p99 = -1, max = -1;
        figures >> mean >> p50 >> p99 >> max;
        // The stream tests false if one of the four figures was missing or not a number. The mean
        // is only checked for its sign, since a few slow frames can push it above the median.
        EXPECT_TRUE(figures && mean >= 0 && p50 <= p99 && p99 <= max) << *row;
    }
    // The last line is what scripts read: "p99 <ms> ms".
    ASSERT_FALSE(lines.empty());
    const std::string& last = lines.back();
    char* end = nullptr;
    // For "p99 3.21 ms" the number is read from the fifth character and end is left at " ms",
    // which must be all that remains. If the line starts otherwise, end stays null and the value
    // is -1, and the check below fails without reading through end.
    const double p99 = last.rfind("p99 ", 0) == 0 ? std::strtod(last.c_str() + 4, &end) : -1;
    EXPECT_TRUE(p99 > 0 && end && std::string(end) == " ms") << last;
}

// The log has a line per frame of the span, in order, with the frame's two times; they add up
// to the figures the table summarises (its max is the largest frame logged).
TEST(RenderTool, BenchLogHasEachFramesTimes)
{
    const std::string scratch = Scratch();
    const std::string log = scratch + "/frames.log";
    // Half a second in at 60 frames per second is frame 30, and the end at 1 s leaves 59 as the
    // last one, so the log should hold 30 lines.
    const ProcessResult r =
        Render({"--size", "64x48", "--start", "0.5", "--end", "1", "--bench", "--bench-log", log});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    std::istringstream lines(ReadBytes(log));
    // expected starts at the first frame of the span and goes up by one for each line, so a gap, a
    // repeat or a swapped pair fails at the line where it occurs.
    long long frame = -1, expected = 30;
    double scriptAndEngine = -1, finish = -1, largest = 0;
    for (std::string line; std::getline(lines, line); ++expected)
    {
        std::istringstream fields(line);
        std::string rest;
        fields >> frame >> scriptAndEngine >> finish;
        // The three fields must be there and a fourth must not: the extra read has to fail.
        ASSERT_TRUE(fields && !(fields >> rest)) << line;
        EXPECT_EQ(frame, expected);
        EXPECT_TRUE(scriptAndEngine >= 0 && finish >= 0) << line;
        // A frame's time is the sum of its two parts, and the largest sum is kept for the
        // comparison with the table.
        largest = std::max(largest, scriptAndEngine + finish);
    }
    EXPECT_EQ(expected, 60);
    // The newline ties the match to the start of a line, and the space after "frame" keeps the
    // "frames ..." heading out. The text is 7 characters long, hence the + 7 below.
    const size_t row = r.out.find("\nframe ");
    ASSERT_NE(row, std::string::npos) << r.out;
    std::istringstream figures(r.out.substr(row + 7));
    double mean = -1, p50 = -1, p99 = -1, max = -1;
    figures >> mean >> p50 >> p99 >> max;
    // The log and the table each round what they print, so the two maxima are allowed to differ
    // slightly.
    EXPECT_NEAR(max, largest, 0.01) << r.out;

    // A log that cannot be written stops the run before any frame is drawn.
    const ProcessResult refused =
        Render({"--size", "64x48", "--end", "1", "--bench", "--bench-log", scratch + "/no/such/x"});
    // The folders no/such do not exist, and the tool is expected to refuse rather than create
    // them. The message must name the path as it was given.
    EXPECT_EQ(refused.exitCode, kRenderFailed) << Describe(refused);
    EXPECT_NE(refused.err.find("cannot write the bench log " + scratch + "/no/such/x"),
              std::string::npos)
        << refused.err;
}

// Frames before --start are never read; a driver left to queue them grew by a megabyte a frame
// (a catch-up of four seconds of the show took 70 % more memory than drawing all of it).
TEST(RenderTool, CatchingUpToTheStartTakesNoMoreMemoryThanDrawingFromZero)
{
    // 4.05 s at 60 frames per second is 243 frames. From --start 4 only the last 3 are measured,
    // and 240 are caught up first, enough for a megabyte a frame to show. --bench keeps PNG
    // writing out of the figures.
    const std::vector<std::string> common = {"--size", "320x240", "--end", "4.05", "--bench"};
    std::vector<std::string> late = common;
    late.insert(late.end(), {"--start", "4"});
    const ProcessResult fromZero = Render(common);
    ASSERT_EQ(fromZero.exitCode, 0) << Describe(fromZero);
    const ProcessResult caughtUp = Render(late);
    ASSERT_EQ(caughtUp.exitCode, 0) << Describe(caughtUp);
    // A peak of 0 would mean that nothing was measured, and the comparison below would then say
    // nothing.
    ASSERT_GT(fromZero.peakKilobytes, 0);
    // The tenth on top leaves room for the differences between two runs of the same work.
    EXPECT_LE(double(caughtUp.peakKilobytes), 1.1 * double(fromZero.peakKilobytes))
        << "--start 4: " << caughtUp.peakKilobytes << " KB, from 0: " << fromZero.peakKilobytes
        << " KB";
}

// SIGINT ends the render between two frames or inside a script that never returns (a frame or
// the loading chunk, with or without a pcall around the loop): exit 130, every PNG written
// whole. The stop is asked once the script says it is running; the time to the exit is printed.
TEST(RenderTool, SigintEndsTheRenderCleanlyEvenInsideAnEndlessScript)
{
    // Starts the tool as a running child, waits until its script reports in, sends the signal and
    // then checks the exit status and the files left behind. The cases differ in where the script
    // is when the signal arrives.
    const std::string scratch = Scratch();
    // The scripts flush after printing because output to a pipe is held back in a buffer, and an
    // endless loop would never let it out. Sample 44100 is frame 60, so frames have been written
    // by then. In the second case pcall catches an error raised in the inner loop, and the outer
    // loop starts it again, so one caught error is not enough to stop it.
    const struct
    {
        const char* what;
        const char* script;
        bool framesWritten; // frames were written before the stop
    } cases[] = {
        {"a render on its way",
         "local fill = EffectFactory():create('ColorLayer')\n"
         "function frame(context)\n"
         "  if context:getElapsedSamples() == 44100 then print('running') io.stdout:flush() end\n"
         "  fill:display(context, LuaWrapper.Vector3Df(1, 0, 0))\n"
         "end\n",
         true},
        {"an endless frame",
         "function frame(context)\n"
         "  if context:getElapsedSamples() >= 44100 then\n"
         "    print('running') io.stdout:flush()\n"
         "    while true do pcall(function() while true do end end) end\n"
         "  end\n"
         "end\n",
         true},
        {"an endless loading chunk", "print('running') io.stdout:flush()\nwhile true do end\n",
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The reference into the array gives the case's index, so the folders are 0-frames,
        // 1-frames and 2-frames. The last case expects no files and must not see those of the
        // cases before it.
        const std::string folder = scratch + "/" + std::to_string(&c - cases) + "-frames";
        // The same script file is overwritten for each case, which works because the previous
        // child has been waited for.
        WriteBytes(scratch + "/stop.lua", c.script);
        // RunProcess gives back a finished result, while this test has to act on the tool as it
        // runs. No --end is given, so the first case would otherwise go on to the end of the show.
        ChildProcess render(BinaryPath("corvalis-render"),
                            {"--data", CORVALIS_BINARY_DIR, "--size", "64x48", "--script",
                             scratch + "/stop.lua", "--frames", folder},
                            {"DISPLAY="});
        // A signal sent earlier could arrive before the script runs and would not test what the
        // case is named for.
        ASSERT_TRUE(render.WaitForLine("running", 120000));
        const auto asked = std::chrono::steady_clock::now();
        render.Signal(SIGINT);
        const int code = render.Wait(30000);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        // 130 is 128 plus 2, the number of SIGINT. As a signed byte it reads -126, and the mask
        // turns it back into 130.
        EXPECT_EQ(code & 0xff, 130); // exit statuses come back as signed bytes
        std::printf("%s: ended %.3f s after SIGINT\n", c.what, seconds);
        // If the script never finished loading, the output folder may not exist, and Listing would
        // throw on it.
        const std::vector<std::string> files =
            fs::is_directory(folder) ? Listing(folder) : std::vector<std::string>{};
        EXPECT_EQ(!files.empty(), c.framesWritten) << files.size();
        for (const std::string& name : files)
        {
            // Each file is read back, the last one included, since that is the one a stop could
            // have cut short.
            const RgbImage image = ReadRgbPng(folder + "/" + name);
            EXPECT_EQ(image.width, 64u) << name;
            EXPECT_EQ(image.height, 48u) << name;
        }
    }
}

// PNG bytes made by hand, so that any part can be damaged: a chunk with its length and CRC.
std::string PngChunk(const char* type, const std::string& data)
{
    // PNG stores its numbers with the highest byte first: 13 becomes 00 00 00 0D.
    auto be32 = [](uLong v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The CRC covers the type and the data, while the length counts the data alone. The closing
    // IEND chunk, with no data, therefore has length 0 and still a CRC over its four letters.
    const std::string body = type + data;
    return be32(data.size()) + body +
           be32(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
}

// The idat bytes go in as given, neither compressed nor checked, so a caller can pass broken data
// or a size that does not fit it. The chunks around them stay well formed, and a reader gets as
// far as the intended damage.
std::string HandMadePng(unsigned width, unsigned height, const std::string& idat)
{
    auto be32 = [](unsigned v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The lengths 8 and 5 are passed because the header's tail contains zero bytes, at which a
    // plain C string would end. Width, height and tail make up the 13 bytes of an IHDR chunk.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           PngChunk("IHDR", be32(width) + be32(height) + std::string("\x08\x02\0\0\0", 5)) +
           PngChunk("IDAT", idat) + PngChunk("IEND", "");
}

// Each damaged texture gets one warning naming its file and why; the render goes on.
TEST(RenderTool, ADamagedTextureIsNamedInAWarning)
{
    // Builds one good texture and three that are damaged in different ways, packs them into an
    // archive of their own and loads all four from a script.
    const std::string scratch = Scratch();
    // Two rows, each with one filter byte and two pixels of three bytes, make 14 bytes. The second
    // row's filter byte is therefore at index 7.
    std::string rows(2 * (1 + 2 * 3), '\x40');
    rows[0] = rows[7] = 0; // filter bytes
    // compressBound gives the largest size the result can have. compress takes that capacity in
    // packedSize and leaves the real length there, to which the string is then cut.
    std::string packed(compressBound(uLong(rows.size())), '\0');
    uLongf packedSize = uLongf(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
    packed.resize(packedSize);
    // Computed rather than random, so the file is the same in each run. Its first byte is 0, so it
    // cannot be taken for the PNG signature.
    std::string noise(3000, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);

    const std::string textures = scratch + "/content/textures";
    WriteBytes(textures + "/fine.png", HandMadePng(2, 2, packed));
    // The chunk's length and CRC are right, so the error comes from unpacking its contents.
    WriteBytes(textures + "/bad-idat.png", HandMadePng(2, 2, "not deflate data at all"));
    // The header claims 10^12 pixels, about 3 TB as RGB, over data for four. The picture has to be
    // refused, not allocated.
    WriteBytes(textures + "/huge.png", HandMadePng(1000000, 1000000, packed));
    WriteBytes(textures + "/noise.png", noise);
    // The folder given to --data holds a data folder, and the archive goes inside that one, which
    // is why the name appears twice.
    fs::create_directories(scratch + "/data/data");
    const ProcessResult pack = RunProcess(BinaryPath("corvalis-pack"),
                                          {scratch + "/data/data/data.wdt", scratch + "/content"});
    ASSERT_EQ(pack.exitCode, 0) << Describe(pack);
    WriteBytes(scratch + "/scene.lua",
               "local factory = EffectFactory()\n"
               "for _, name in ipairs({'fine', 'bad-idat', 'huge', 'noise'}) do\n"
               "  factory:create('Layer', 'textures/' .. name .. '.png')\n"
               "end\n"
               "function frame(context) end\n");

    // Called without Render, which would pass the build folder as --data and so the wrong archive.
    // Three frames are enough, as the textures are loaded before the first.
    const ProcessResult r =
        RunProcess(BinaryPath("corvalis-render"),
                   {"--data", scratch + "/data", "--script", scratch + "/scene.lua", "--size",
                    "64x48", "--end", "0.05", "--bench"},
                   {"DISPLAY="});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    size_t warnings = 0;
    // Each search starts one character past the last hit, so each warning is counted once and the
    // loop ends at npos.
    for (size_t at = 0; (at = r.err.find("warning: the texture ", at)) != std::string::npos; ++at)
        ++warnings;
    EXPECT_EQ(warnings, 3u) << r.err;
    // The count alone could come from one file warned about three times, so each name is looked
    // for together with its reason.
    for (const char* name : {"textures/bad-idat.png cannot be used (libpng error: IDAT",
                             "textures/huge.png cannot be used (libpng error: ",
                             "textures/noise.png cannot be used (not a PNG file)"})
        EXPECT_NE(r.err.find(name), std::string::npos) << name << "\n" << r.err;
    EXPECT_EQ(r.err.find("fine.png"), std::string::npos) << r.err;
}

// Renders the same five seconds with and without a soundtrack, then has ffprobe measure the
// streams and ffmpeg the loudness. The file must have an audio track in both rounds; only the
// warning and the volume differ.
TEST(RenderTool, VideoHasPictureAndSoundOfTheSpansLength)
{
    const std::string ffmpeg = FindProgram("ffmpeg"), ffprobe = FindProgram("ffprobe");
    // A machine without ffmpeg fails this test rather than skipping it, so the video output cannot
    // go unchecked unnoticed.
    ASSERT_FALSE(ffmpeg.empty() || ffprobe.empty()) << "ffmpeg is in scripts/packages.txt";

    for (bool soundtrack : {true, false})
    {
        // A data folder of its own: the built archive and script, and a tone as soundtrack.
        const std::string scratch = Scratch();
        fs::create_directories(scratch + "/data");
        // Links to the built files, made one by one instead of linking the whole folder, so that
        // this folder decides whether there is a soundtrack.
        for (const char* name : {"data.wdt", "demo.luac"})
            fs::create_symlink(CORVALIS_BINARY_DIR "/data/" + std::string(name),
                               scratch + "/data/" + name);
        if (soundtrack)
        {
            // The tone lasts 9 s and so covers the span from 2 s to 7 s with some to spare. It is
            // given the file name under which the tool looks for its music.
            const ProcessResult tone =
                RunProcess(ffmpeg, {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                    "sine=frequency=440:sample_rate=44100:duration=9", "-ac", "2",
                                    scratch + "/data/tarnok-corvalis_art_party.mp3"});
            ASSERT_EQ(tone.exitCode, 0) << Describe(tone);
        }

        const std::string video = scratch + "/intro.mp4";
        const ProcessResult r = RunProcess(BinaryPath("corvalis-render"),
                                           {"--data", scratch, "--size", "160x120", "--start", "2",
                                            "--end", "7", "--video", video},
                                           {"DISPLAY="});
        ASSERT_EQ(r.exitCode, 0) << Describe(r);
        // Both sides are booleans: the warning must be absent with a soundtrack and present
        // without one.
        EXPECT_EQ(r.err.find("warning: no soundtrack") == std::string::npos, soundtrack) << r.err;

        // With p=0 the lines carry no section name and read like "video,5.000000,300", one per
        // stream, which is the order the fields are split in below.
        const ProcessResult probe =
            RunProcess(ffprobe, {"-v", "error", "-show_entries",
                                 "stream=codec_type,duration,nb_frames", "-of", "csv=p=0", video});
        ASSERT_EQ(probe.exitCode, 0) << Describe(probe);
        std::istringstream lines(probe.out);
        std::string line;
        std::map<std::string, double> durations;
        while (std::getline(lines, line))
        {
            std::istringstream fields(line);
            std::string type, duration, frames;
            std::getline(fields, type, ',');
            std::getline(fields, duration, ',');
            std::getline(fields, frames, ',');
            durations[type] = std::stod(duration);
            if (type == "video")
            {
                // Five seconds at the default 60 frames per second, compared as the text ffprobe
                // prints.
                EXPECT_EQ(frames, "300");
            }
        }
        // The map is keyed by stream type, so two entries mean one kind of each and not two of the
        // same.
        ASSERT_EQ(durations.size(), 2u) << probe.out;
        // The picture may be off by one frame at most. The sound's 0.05 s is about two AAC frames,
        // as 1024 samples at 44100 Hz last 0.023 s.
        EXPECT_NEAR(durations["video"], 5.0, 1.0 / 60);
        // AAC frames are 1024 samples long.
        EXPECT_NEAR(durations["audio"], 5.0, 0.05);

        // The tone is heard where it was muxed in, and silence is silence.
        const ProcessResult volume = RunProcess(ffmpeg, {"-nostdin", "-i", video, "-map", "0:a",
                                                         "-af", "volumedetect", "-f", "null", "-"});
        // ffmpeg writes the result of volumedetect to stderr, not stdout.
        const size_t found = volume.err.find("mean_volume: ");
        ASSERT_NE(found, std::string::npos) << volume.err;
        // 13 is the length of "mean_volume: ", and strtod stops by itself before the " dB". The
        // limits of -30 and -80 lie far apart, so losses in the encoding cannot make tone and
        // silence look alike.
        const double mean = std::strtod(volume.err.c_str() + found + 13, nullptr);
        if (soundtrack)
            EXPECT_GT(mean, -30.0);
        else
            EXPECT_LT(mean, -80.0);
    }
}

// What the intro silently ignores, the tool names once with the script's place: here an unknown
// key set every frame and an unknown kind.
TEST(RenderTool, WarnsOnceAboutUnknownKeysAndKinds)
{
    // One second at 10 frames per second runs both faulty lines ten times, yet stderr must hold a
    // single warning for each.
    const std::string scratch = Scratch();
    WriteBytes(scratch + "/scene.lua", "local f = EffectFactory()\n"
                                       "local ribbon, s = f:create('Ribbon'), ColorScheme()\n"
                                       "function frame(context)\n"
                                       "  ribbon:set('colour', s)\n"
                                       "  f:create('Ribon')\n"
                                       "end\n");
    const ProcessResult r = Render({"--size", "16x12", "--fps", "10", "--end", "1", "--script",
                                    scratch + "/scene.lua", "--frames", scratch + "/frames"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const std::string file = scratch + "/scene.lua";
    // The whole of stderr is compared, so a repeated warning fails too. The lists of keys and
    // kinds are part of the text: a new Ribbon key or a new kind of effect has to be added here,
    // in the same order.
    EXPECT_EQ(r.err, file +
                         ":4: warning: Ribbon: no key 'colour'; keys: color, path, geo, speed, "
                         "outlines, outlineSize, normals, center, text, font\n" +
                         file +
                         ":5: warning: EffectFactory: no kind 'Ribon'; kinds: Camera, Texture, "
                         "Layer, ColorLayer, Sunburst, Clip, Font, Text, Shader, OffscreenRender, "
                         "MotionBlur, Glow, Transition, Ribbon, Grappe, Grappe2\n");
}

// docs/effects.md is what --list-kinds prints: regenerate it with
//   ./corvalis-render --list-kinds > ../docs/effects.md
TEST(RenderTool, ListKindsIsTheCheckedInReference)
{
    // Run with no data folder or script, as the list has to come from the program itself.
    const ProcessResult r = RunProcess(BinaryPath("corvalis-render"), {"--list-kinds"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_EQ(r.err, "");
    // "## Grappe" is searched with its newline because "## Grappe2" would otherwise satisfy it.
    for (const char* kind :
         {"## Camera", "## Texture", "## Layer", "## ColorLayer", "## Sunburst", "## Clip",
          "## Font", "## Text", "## Shader", "## OffscreenRender", "## MotionBlur", "## Glow",
          "## Transition", "## Ribbon", "## Grappe\n", "## Grappe2"})
        EXPECT_NE(r.out.find(kind), std::string::npos) << kind;
    EXPECT_TRUE(r.out == ReadBytes(std::string(CORVALIS_SOURCE_DIR) + "/docs/effects.md"))
        << "docs/effects.md differs from corvalis-render --list-kinds; regenerate it from build/ "
           "with ./corvalis-render --list-kinds > ../docs/effects.md";
}

TEST(RenderTool, HelpNamesEveryOption)
{
    // A list of phrases is looked for instead of the full text, so the wording can change as long
    // as the options, the file name pattern and the format of the last bench line are still named.
    const ProcessResult r = RunProcess(BinaryPath("corvalis-render"), {"-h"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    for (const char* option :
         {"--size", "--fps", "--start", "--end", "--msaa", "--data", "--script", "--frames",
          "--video", "--bench", "--bench-log FILE", "--list-kinds", "-h, --help", "--version",
          "share/corvalis-qmx/data", "Exit status", "frame-NNNNNN.png", "p99 <ms> ms"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    // --help after another option must print the same text as -h, so help takes precedence over
    // starting the bench.
    EXPECT_EQ(RunProcess(BinaryPath("corvalis-render"), {"--bench", "--help"}).out, r.out);
}

TEST(RenderTool, VersionAndMissingDataWithoutData)
{
    // Started from the root folder, where there is no show data to find, so the version must be
    // printed without it.
    const ProcessResult version = RunProcess(BinaryPath("corvalis-render"), {"--version"}, {}, "/");
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 tests the beginning only. What follows "(commit "
    // changes with the build and is left open.
    EXPECT_EQ(version.out.rfind(
                  std::string("corvalis-render ") + CORVALIS_PROJECT_VERSION + " (commit ", 0),
              0u)
        << version.out;
    EXPECT_EQ(version.err, "");

    // No --data, no data/ here, no install beside a build tree's program.
    const ProcessResult none =
        RunProcess(BinaryPath("corvalis-render"), {"--bench", "--end", "1"}, {"DISPLAY="}, "/");
    // The command line itself is correct here, so the code is that of a failed run and not that of
    // bad options.
    EXPECT_EQ(none.exitCode, kRenderFailed);
    // The working directory is /, so the first place tried reads /data. The message must list that
    // one and the installed folder, telling the user where the data could go.
    EXPECT_NE(none.err.find("data.wdt is neither in /data"), std::string::npos) << none.err;
    EXPECT_NE(none.err.find("/share/corvalis-qmx/data (installed"), std::string::npos) << none.err;
}

// Each case pairs a command line with part of the reason expected on stderr. Mistakes visible in
// the options give kRenderBadOptions, while folders and files that cannot be used give
// kRenderFailed.
TEST(RenderTool, BadCommandLinesAreRefusedWithAReason)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* reason;
        int exitCode;
    };
    // Some cases are wrong only in combination. At 1 frame per second the first frame from 10.2 s
    // is frame 11, which is already past the end at 10.5 s, so the span is valid but holds no
    // frame.
    const Case cases[] = {
        {{}, "--frames DIR, --video FILE or --bench", kRenderBadOptions},
        {{"--bench", "--frames", "x"}, "choose one output", kRenderBadOptions},
        {{"--bench", "--bench"}, "choose one output", kRenderBadOptions},
        {{"--bench", "--size", "800"}, "--size wants WIDTHxHEIGHT", kRenderBadOptions},
        {{"--bench", "--size", "0x600"}, "--size wants", kRenderBadOptions},
        {{"--bench", "--size", "800x600x2"}, "--size wants", kRenderBadOptions},
        {{"--bench", "--fps", "0"}, "--fps wants", kRenderBadOptions},
        {{"--bench", "--fps", "2.5"}, "--fps wants", kRenderBadOptions},
        {{"--bench", "--start", "-1"}, "--start wants seconds", kRenderBadOptions},
        {{"--bench", "--end", "12s5"}, "--end wants", kRenderBadOptions},
        {{"--bench", "--end", "nan"}, "--end wants", kRenderBadOptions},
        {{"--bench", "--start", "10", "--end", "5"}, "must come after --start", kRenderBadOptions},
        {{"--bench", "--start", "170"},
         "--start (170.000 s) is past the end of the show (166.480 s)",
         kRenderBadOptions},
        {{"--bench", "--fps=1", "--start", "10.2", "--end", "10.5"},
         "no frame falls",
         kRenderBadOptions},
        {{"--bench", "--msaa", "3"}, "--msaa wants", kRenderBadOptions},
        {{"--bench", "--bogus"}, "unknown option --bogus", kRenderBadOptions},
        {{"--bench", "stray"}, "unexpected argument stray", kRenderBadOptions},
        {{"--bench", "--fps"}, "--fps needs a value", kRenderBadOptions},
        {{"--bench=1"}, "--bench takes no value", kRenderBadOptions},
        {{"--version=1"}, "--version takes no value", kRenderBadOptions},
        {{"--frames", "x", "--bench-log", "y"}, "--bench-log goes with --bench", kRenderBadOptions},
        {{"--bench", "--bench-log"}, "--bench-log needs a value", kRenderBadOptions},
        {{"--bench", "--data", "/nonexistent"}, "cannot use --data /nonexistent", kRenderFailed},
        {{"--bench", "--data", "/"}, "no data/data.wdt in /", kRenderFailed},
        {{"--bench", "--data", CORVALIS_BINARY_DIR, "--script", "/nonexistent.lua"},
         "cannot read the script /nonexistent.lua",
         kRenderFailed},
    };
    for (const Case& c : cases)
    {
        // The arguments go in exactly as listed, without the --data that Render would add, so an
        // option error has to be reported even though no data folder was named.
        const ProcessResult r = RunProcess(BinaryPath("corvalis-render"), c.args, {"DISPLAY="});
        // The arguments joined into one line, so that a failure message shows which command line
        // it belongs to.
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        EXPECT_EQ(r.exitCode, c.exitCode) << line << "\n" << Describe(r);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << line << "\n" << r.err;
        // Reasons belong on stderr; a refused command must leave stdout empty for whoever reads
        // the results from there.
        EXPECT_EQ(r.out, "") << line;
    }
}

// Calls the conversion functions directly instead of starting the tool, so many values can be
// tried quickly, including ones that would make very long renders.
TEST(RenderTool, TimesAndFramesMeetOnTheSampleClock)
{
    struct Case
    {
        const char* text;
        long long samples; // -1: refused
    };
    // Seconds are multiplied by 44100: 12.5 gives 551250, and 0.00001 gives 0.44, which becomes 0.
    // Signs, exponents and trailing spaces are refused, and so is 2147483648s, which is 2^31 and
    // one more than a signed 32-bit number can hold.
    const Case cases[] = {{"12.5", 551250}, {"551250s", 551250}, {"0", 0},    {"10", 441000},
                          {"0.00001", 0},   {"1.", 44100},       {"", -1},    {"s", -1},
                          {"-2", -1},       {"1e3", -1},         {"inf", -1}, {"5 ", -1},
                          {"99999999", -1}, {"2147483648s", -1}};
    for (const Case& c : cases)
    {
        // Read below only if parsing succeeded, so the test asks nothing about its value after a
        // refusal.
        Int64 samples = -1;
        const bool parsed = ParseRenderTime(c.text, samples);
        EXPECT_EQ(parsed, c.samples >= 0) << c.text;
        if (parsed)
        {
            EXPECT_EQ(samples, c.samples) << c.text;
        }
    }

    // Every rate: the first frame from a sample shows it or the next one, never an earlier one.
    for (Int32U fps : {1u, 7u, 24u, 25u, 30u, 60u, 144u})
        for (Int64 sample : {Int64(0), Int64(1), Int64(44099), Int64(441000), Int64(7341780)})
        {
            // The result must be the smallest frame that starts at or after the sample. For 44099
            // at 60 frames per second that is frame 60, at sample 44100, since frame 59 starts at
            // 43365.
            const Int64 frame = FirstFrameFrom(sample, fps);
            EXPECT_GE(SampleOfFrame(frame, fps), sample) << fps << " " << sample;
            // Frame 0 has no frame before it to compare with.
            if (frame > 0)
            {
                EXPECT_LT(SampleOfFrame(frame - 1, fps), sample) << fps << " " << sample;
            }
        }
    // A sample on a frame's exact start gives that frame and not the next: 441000 * 60 / 44100 is
    // 600.
    EXPECT_EQ(FirstFrameFrom(441000, 60), 600);
    // The first frame at or after the stop is 9989, so a full render at 60 frames per second
    // consists of frames 0 to 9988.
    EXPECT_EQ(FirstFrameFrom(IntroInvitApp::s_nStopSamples, 60), 9989);
}

} // namespace
