// corvalis-intro as a user meets it: the launcher, Return, the loading bar, the scene, Escape.
// Each test has an X server of its own (800 x 600, so the one display mode is 800 x 600) and
// runs the program from a folder holding its own data/, as the program reads ./data/.
// Screenshots are left in <build>/e2e-shots/.
#include "IntroScreen.h"
#include "sound/Mp3Fixture.h"
#include "support/FileFixtures.h"
#include "support/Process.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

const char* const kLauncherTitle = "Corvalis QMX Art Party #1";
const char* const kDemoTitle = "Corvalis QMX Art Party #01";
const uint32_t kEarlyGrey = 0x404040;  // the background before 674 000 samples
const uint32_t kCardOrange = 0xE6781E; // the placeholder card's plate

bool WaitUntil(const std::function<bool()>& condition, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

std::string ShotPath(const std::string& name)
{
    const std::string folder = std::string(CORVALIS_BINARY_DIR) + "/e2e-shots";
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

class IntroProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_x.IsRunning()) << "Xvfb did not start";
        m_folder = MakeTestScratchFolder(std::string(CORVALIS_BINARY_DIR) + "/test-scratch");
        std::filesystem::copy(std::string(CORVALIS_BINARY_DIR) + "/data", m_folder + "/data");
        // Known pixels to look for: the placeholder scene (the party's card) instead of the show.
        std::filesystem::copy_file(
            std::string(CORVALIS_SOURCE_DIR) + "/tests/support/placeholder-demo.lua",
            m_folder + "/data/demo.luac", std::filesystem::copy_options::overwrite_existing);
        // Without the soundtrack the demo runs on its timer; tests that want music bring theirs.
        std::filesystem::remove(m_folder + "/data/tarnok-corvalis_art_party.mp3");
    }

    void UseScript(const std::string& source) { WriteBytes(m_folder + "/data/demo.luac", source); }

    // The program, started in the test's folder.
    std::unique_ptr<ChildProcess> Start(std::vector<std::string> env = {})
    {
        env.push_back("DISPLAY=" + m_x.GetDisplay());
        env.push_back("CORVALIS_NO_MESSAGE_BOX=1");
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back("MESA_SHADER_CACHE_DIR=" + std::string(CORVALIS_BINARY_DIR) + "/mesa-cache");
        bool audio = false;
        for (const std::string& e : env)
            audio = audio || e.rfind("SDL_AUDIODRIVER=", 0) == 0;
        if (!audio)
            env.push_back("SDL_AUDIODRIVER=dummy");
        return std::make_unique<ChildProcess>(
            "/usr/bin/env", std::vector<std::string>{"-C", m_folder, BinaryPath("corvalis-intro")},
            env);
    }

    unsigned long WaitForWindow(const char* title, int seconds = 60)
    {
        unsigned long window = 0;
        WaitUntil([&] { return (window = FindShownWindow(m_x.GetDisplay(), title)) != 0; },
                  seconds);
        return window;
    }

    void Press(unsigned long window, const char* key)
    {
        RunProcess("/usr/bin/timeout",
                   {"10", "xdotool", "windowfocus", "--sync", std::to_string(window), "key", key},
                   {"DISPLAY=" + m_x.GetDisplay()});
    }

    // Launcher shown, then Return: the demo window.
    unsigned long StartDemo(ChildProcess&)
    {
        const unsigned long launcher = WaitForWindow(kLauncherTitle);
        if (!launcher)
            return 0;
        Press(launcher, "Return");
        return WaitForWindow(kDemoTitle);
    }

    // Escape until the program ends (the keyboard listens only once loading is over).
    int EscapeDemo(ChildProcess& intro, unsigned long window)
    {
        int code = -1000;
        for (int attempt = 0; attempt < 60 && code == -1000; ++attempt)
        {
            RunProcess("/usr/bin/timeout",
                       {"10", "xdotool", "key", "--window", std::to_string(window), "Escape"},
                       {"DISPLAY=" + m_x.GetDisplay()});
            code = intro.Wait(1000);
        }
        return code;
    }

    // The demo window once a frame shows these colours at these points.
    bool WaitForPicture(unsigned long window,
                        const std::vector<std::pair<std::pair<int, int>, uint32_t>>& points,
                        Screenshot& shot, int seconds = 60)
    {
        return WaitUntil(
            [&] {
                if (!CaptureWindow(m_x.GetDisplay(), window, shot))
                    return false;
                for (const auto& p : points)
                    if (!SameColour(shot.At(p.first.first, p.first.second), p.second))
                        return false;
                return true;
            },
            seconds);
    }

    XServer m_x{"800x600x24"};
    std::string m_folder;
};

TEST_F(IntroProgram, LauncherThenSceneThenEscape)
{
    auto intro = Start();
    const unsigned long launcher = WaitForWindow(kLauncherTitle);
    ASSERT_NE(launcher, 0u) << "no launcher";
    Screenshot dialog;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return CaptureWindow(m_x.GetDisplay(), launcher, dialog) &&
                   dialog.At(300, 100) != dialog.At(5, 5);
        },
        30));
    EXPECT_TRUE(SavePng(dialog, ShotPath("launcher.png")));
    EXPECT_EQ(dialog.width, 656); // 437 dialog units of an 8-point font
    EXPECT_FALSE(WindowExists(m_x.GetDisplay(), kDemoTitle)) << "the demo opens after Start only";

    Press(launcher, "Return");
    const unsigned long window = WaitForWindow(kDemoTitle);
    ASSERT_NE(window, 0u) << "Return did not start the demo";
    EXPECT_EQ(FindShownWindow(m_x.GetDisplay(), kLauncherTitle), 0u) << "the launcher must be gone";

    // The card over the background, once the fade from black is over: the early grey, or
    // white when a busy machine took more than 15 s of demo time to get here.
    Screenshot frame;
    const bool early = WaitForPicture(
        window, {{{400, 300}, kCardOrange}, {{5, 5}, kEarlyGrey}, {{795, 595}, kEarlyGrey}}, frame,
        14);
    EXPECT_TRUE(
        early ||
        WaitForPicture(
            window, {{{400, 300}, kCardOrange}, {{5, 5}, 0xFFFFFF}, {{795, 595}, 0xFFFFFF}}, frame))
        << "centre " << std::hex << frame.At(400, 300) << ", corner " << frame.At(5, 5);
    EXPECT_TRUE(SavePng(frame, ShotPath("frame.png")));
    EXPECT_EQ(EscapeDemo(*intro, window), 1);
}

// Pixels of exactly this colour in the rectangle (the links' underlines are solid lines).
int CountColour(const Screenshot& shot, int x0, int y0, int x1, int y1, uint32_t colour)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += SameColour(shot.At(x, y), colour, 2) ? 1 : 0;
    return count;
}

// The site link starts blue; a click marks it visited (grey-violet) and the dialog stays. The
// desktop finds no browser here (no applications at all), which the dialog ignores.
TEST_F(IntroProgram, AClickedLinkTurnsVisitedAndTheDialogStays)
{
    // The MIME database stays (the dialog's pictures need it), the applications go.
    const std::string data = m_folder + "/xdg-data";
    std::filesystem::create_directories(data);
    std::filesystem::create_directory_symlink("/usr/share/mime", data + "/mime");
    auto intro = Start(
        {"XDG_DATA_DIRS=" + data, "XDG_DATA_HOME=" + data, "CORVALIS_SITE_HOST=party.example"});
    const unsigned long launcher = WaitForWindow(kLauncherTitle);
    ASSERT_NE(launcher, 0u);
    const uint32_t blue = 0x0000CC, visited = 0x666699;
    // The site link sits at 223, 86 dialog units: from 335, 140 pixels (the video link below
    // starts at 159).
    const int x0 = 330, y0 = 136, x1 = 560, y1 = 156;
    Screenshot before;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return CaptureWindow(m_x.GetDisplay(), launcher, before) &&
                   CountColour(before, x0, y0, x1, y1, blue) > 20;
        },
        30))
        << "no blue link";
    EXPECT_EQ(CountColour(before, x0, y0, x1, y1, visited), 0);

    RunProcess("/usr/bin/timeout",
               {"10", "xdotool", "mousemove", "--window", std::to_string(launcher), "400", "146",
                "click", "1"},
               {"DISPLAY=" + m_x.GetDisplay()});
    Screenshot after;
    EXPECT_TRUE(WaitUntil(
        [&] {
            return CaptureWindow(m_x.GetDisplay(), launcher, after) &&
                   CountColour(after, x0, y0, x1, y1, visited) > 20 &&
                   CountColour(after, x0, y0, x1, y1, blue) == 0;
        },
        30))
        << "the link did not turn visited";
    EXPECT_TRUE(SavePng(after, ShotPath("launcher-visited.png")));
    EXPECT_NE(FindShownWindow(m_x.GetDisplay(), kLauncherTitle), 0u);
    EXPECT_EQ(intro->Wait(0), -1000) << "a link must not end the launcher";
    Press(launcher, "Escape");
    EXPECT_EQ(intro->Wait(60000), 1);
}

TEST_F(IntroProgram, EscapeInTheLauncherEndsWithoutADemoWindow)
{
    auto intro = Start();
    const unsigned long launcher = WaitForWindow(kLauncherTitle);
    ASSERT_NE(launcher, 0u);
    Press(launcher, "Escape");
    bool demoSeen = false;
    int code = -1000;
    WaitUntil(
        [&] {
            demoSeen = demoSeen || WindowExists(m_x.GetDisplay(), kDemoTitle);
            return (code = intro->Wait(0)) != -1000;
        },
        60);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(demoSeen);
}

// The music file is a pipe that the test opens only once it has seen the bar: loading waits at
// the music step, with the bar drawn on the other thread meanwhile.
TEST_F(IntroProgram, TheLoadingBarShowsWhileLoading)
{
    const std::string pipe = m_folder + "/data/tarnok-corvalis_art_party.mp3";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    auto intro = Start();
    const unsigned long window = StartDemo(*intro);
    ASSERT_NE(window, 0u);
    // Frame white from x -0.575, black inside from -0.55, the fill from -0.5 (8 of 121 steps
    // and more are done by then), the unfilled track black.
    Screenshot bar;
    const bool shown = WaitForPicture(window,
                                      {{{175, 300}, 0xFFFFFF},
                                       {{190, 300}, 0x000000},
                                       {{205, 300}, 0xFFFFFF},
                                       {{600, 300}, 0x000000},
                                       {{400, 100}, 0x000000}},
                                      bar);
    // Let loading go on: an empty music file means no music.
    const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        close(fd);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(SavePng(bar, ShotPath("loading.png")));
    Screenshot frame;
    EXPECT_TRUE(WaitForPicture(window, {{{5, 5}, kEarlyGrey}}, frame)) << "no frame after loading";
    EXPECT_EQ(EscapeDemo(*intro, window), 1);
}

TEST_F(IntroProgram, AScriptThatFailsOrHasNoFrameLeavesTheBackground)
{
    const struct
    {
        const char* what;
        const char* script;
    } cases[] = {
        {"syntax error", "local f = EffectFactory()\nfunction frame(c) f:create( end\n"},
        {"no frame function", "local layer = EffectFactory():create('ColorLayer')\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UseScript(c.script);
        auto intro = Start();
        const unsigned long window = StartDemo(*intro);
        ASSERT_NE(window, 0u);
        Screenshot frame;
        EXPECT_TRUE(WaitForPicture(
            window, {{{5, 5}, kEarlyGrey}, {{400, 300}, kEarlyGrey}, {{795, 595}, kEarlyGrey}},
            frame));
        EXPECT_EQ(EscapeDemo(*intro, window), 1);
    }
}

// A script that never returns, while loading or in a frame (a pcall around the loop changes
// nothing), still ends on Escape and on SIGTERM as the frame loop does: exit 1. The request is
// made once the script says it is stuck; the time to the exit is printed.
TEST_F(IntroProgram, AnEndlessScriptEndsOnEscapeAndOnSigterm)
{
    const char* endlessLoading = "print('stuck') io.stdout:flush()\nwhile true do end\n";
    const char* endlessFrame = "function frame(context)\n"
                               "  print('stuck') io.stdout:flush()\n"
                               "  while true do pcall(function() while true do end end) end\n"
                               "end\n";
    const struct
    {
        const char* what;
        const char* script;
        bool escape; // else SIGTERM
    } cases[] = {
        {"endless loading chunk, Escape", endlessLoading, true},
        {"endless loading chunk, SIGTERM", endlessLoading, false},
        {"endless frame, Escape", endlessFrame, true},
        {"endless frame, SIGTERM", endlessFrame, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UseScript(c.script);
        auto intro = Start();
        const unsigned long window = StartDemo(*intro);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(intro->WaitForLine("stuck", 60000));
        const auto asked = std::chrono::steady_clock::now();
        int code = -1000;
        if (c.escape)
            code = EscapeDemo(*intro, window);
        else
        {
            intro->Signal(SIGTERM);
            code = intro->Wait(30000);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        EXPECT_EQ(code, 1);
        std::printf("%s: ended %.3f s after the request\n", c.what, seconds);
    }
}

// A frame whose script runs past the limit is a script error: the frames go on with the
// background alone, and Escape ends the program.
TEST_F(IntroProgram, AFrameRunningPastTheLimitLeavesTheBackground)
{
    UseScript("local white = EffectFactory():create('ColorLayer')\n"
              "local frames = 0\n"
              "function frame(context)\n"
              "  frames = frames + 1\n"
              "  white:display(context)\n"
              "  if frames == 20 then while true do end end\n"
              "end\n");
    auto intro = Start();
    const unsigned long window = StartDemo(*intro);
    ASSERT_NE(window, 0u);
    Screenshot frame;
    EXPECT_TRUE(WaitForPicture(window, {{{400, 300}, 0xFFFFFF}}, frame)) << "no white frame";
    EXPECT_TRUE(WaitForPicture(window, {{{5, 5}, kEarlyGrey}, {{400, 300}, kEarlyGrey}}, frame))
        << "centre " << std::hex << frame.At(400, 300);
    EXPECT_EQ(EscapeDemo(*intro, window), 1);
}

// The script paints the frame white exactly when the context says edit mode is off, and prints
// the demo time, which must follow the timer without a music file.
TEST_F(IntroProgram, WithoutAMusicFileTheDemoRunsOnTheTimer)
{
    UseScript("local white = EffectFactory():create('ColorLayer')\n"
              "local printed = 0\n"
              "function frame(context)\n"
              "  if not context:isEditMode() then white:display(context) end\n"
              "  if printed < 200 then\n"
              "    printed = printed + 1\n"
              "    print(string.format('time %d %.6f', context:getElapsedSamples(),\n"
              "                        context:getElapsedTime()))\n"
              "    io.stdout:flush()\n"
              "  end\n"
              "end\n");
    auto intro = Start();
    const unsigned long window = StartDemo(*intro);
    ASSERT_NE(window, 0u);
    Screenshot frame;
    EXPECT_TRUE(WaitForPicture(window, {{{5, 5}, 0xFFFFFF}, {{400, 300}, 0xFFFFFF}}, frame))
        << "edit mode must be off without music";
    EXPECT_EQ(EscapeDemo(*intro, window), 1);
    int samples = 0, lines = 0;
    bool consistent = true;
    for (const std::string& line : intro->GetLines())
    {
        int s = 0;
        double seconds = 0;
        if (std::sscanf(line.c_str(), "time %d %lf", &s, &seconds) != 2)
            continue;
        ++lines;
        consistent = consistent && s >= samples && s == int(seconds * 1e6 * 44400.0 / 1e6 + 1e-6);
        samples = s;
    }
    EXPECT_GT(lines, 1);
    EXPECT_GT(samples, 0) << "the timer did not advance";
    EXPECT_TRUE(consistent) << "samples must be the timer's seconds x 44 400";
}

// A track longer than the show, played by SDL's disk backend as fast as it can write: the
// program ends by itself, with the last frame the first at or past 7 341 780 samples. The same
// track cut three seconds before the stop (its tag still claims the whole length) ends the show
// too: the timer takes over where the music stopped.
TEST_F(IntroProgram, TheShowEndsByItselfAtItsLastSample)
{
    const int rate = 44100, frames = 7341780 + rate;
    const std::string track = m_folder + "/track.mp3";
    WriteMp3(track, std::vector<int16_t>(size_t(frames), 0), rate, 1, 128);
    UseScript(
        "function frame(context)\n"
        "  print('t ' .. context:getElapsedSamples() .. (context:isEditMode() and ' edit' or ''))\n"
        "end\n");
    const struct
    {
        const char* what;
        int cutBeforeStop; // samples; 0 keeps the whole track
    } cases[] = {{"whole track", 0}, {"track cut short", 3 * rate}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string music = m_folder + "/data/tarnok-corvalis_art_party.mp3";
        std::filesystem::copy_file(track, music, std::filesystem::copy_options::overwrite_existing);
        if (c.cutBeforeStop)
            std::filesystem::resize_file(music,
                                         std::uintmax_t(double(std::filesystem::file_size(music)) /
                                                        frames * (7341780 - c.cutBeforeStop)));
        auto intro = Start({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0",
                            "SDL_DISKAUDIOFILE=" + m_folder + "/out.raw"});
        const unsigned long window = StartDemo(*intro);
        ASSERT_NE(window, 0u);
        const int code = intro->Wait(180000);
        std::filesystem::remove(m_folder + "/out.raw");
        ASSERT_EQ(code, 1) << "the show did not end by itself";
        std::vector<long> times;
        bool edit = true;
        for (const std::string& line : intro->GetLines())
            if (line.rfind("t ", 0) == 0)
            {
                times.push_back(std::atol(line.c_str() + 2));
                edit = edit && line.find(" edit") != std::string::npos;
            }
        ASSERT_GE(times.size(), 2u);
        EXPECT_GE(times.back(), 7341780);
        EXPECT_LT(times[times.size() - 2], 7341780);
        EXPECT_TRUE(edit) << "edit mode is on while the music plays";
    }
}

} // namespace
