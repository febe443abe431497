// The engine layer as a whole program: start-up with its loading thread, frames, and the two
// ways a user ends it. Each test has an X server of its own.
#include "XClient.h"
#include "support/Process.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace
{

int ValueOf(const std::vector<std::string>& lines, const std::string& name)
{
    for (const std::string& line : lines)
        if (line.rfind(name + " ", 0) == 0)
            return std::atoi(line.c_str() + name.size() + 1);
    return -1;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// The visible window with this title: the engine may replace its hidden first window when it sets
// the pixel format, so only the shown one counts. xdotool can fail when a window vanishes while it
// searches, hence the retries; the timeout covers a program that never shows a window.
unsigned long FindWindow(const XServer& x, const std::string& title)
{
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        ProcessResult r = RunProcess(
            "/usr/bin/timeout",
            {"10", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$"},
            {"DISPLAY=" + x.GetDisplay()});
        if (unsigned long id = std::strtoul(r.out.c_str(), nullptr, 10))
            return id;
    }
    return 0;
}

// Until the X server gives the window the keyboard focus (the engine asks for it when it shows
// the window); keys sent before then have no window to go to.
bool WaitForFocus(const XServer& x, unsigned long window)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline)
    {
        ProcessResult r =
            RunProcess("/usr/bin/xdotool", {"getwindowfocus"}, {"DISPLAY=" + x.GetDisplay()});
        if (std::strtoul(r.out.c_str(), nullptr, 10) == window)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Runs a program to its end, killed if it has not ended after two minutes: a hang shows as an
// exit code of its own (-119, killed) instead of stalling the suite.
ProcessResult RunBounded(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env)
{
    std::vector<std::string> line = {"-s", "KILL", "120", program};
    line.insert(line.end(), args.begin(), args.end());
    return RunProcess("/usr/bin/timeout", line, env);
}

class EngineProgram : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_x.IsRunning()) << "Xvfb did not start"; }

    std::vector<std::string> Environment() const
    {
        return {"DISPLAY=" + m_x.GetDisplay(), "CORVALIS_NO_MESSAGE_BOX=1", "SDL_VIDEODRIVER=x11"};
    }

    XServer m_x;
};

TEST_F(EngineProgram, EscapeEndsTheLoopWithExitCodeOne)
{
    ChildProcess probe(BinaryPath("engine-probe"), {}, Environment());
    ASSERT_TRUE(probe.WaitForLine("ready", 60000)) << "no frame was drawn";
    unsigned long window = FindWindow(m_x, "Engine Probe");
    ASSERT_NE(window, 0u);
    RunProcess("/usr/bin/xdotool", {"key", "--window", std::to_string(window), "Escape"},
               {"DISPLAY=" + m_x.GetDisplay()});
    EXPECT_EQ(probe.Wait(60000), 1);
    const std::vector<std::string>& lines = probe.GetLines();
    EXPECT_TRUE(HasLine(lines, "key 1 0")) << "Escape press did not arrive as key code 1";
    EXPECT_GE(ValueOf(lines, "loading-frames"), 1);
    EXPECT_EQ(ValueOf(lines, "loading-frames-elsewhere"), ValueOf(lines, "loading-frames"))
        << "the loading screen must be drawn on the loading thread";
    EXPECT_GE(ValueOf(lines, "frames"), 1);
    EXPECT_GT(ValueOf(lines, "start-allocations"), 0) << "the allocation counter counts nothing";
    EXPECT_EQ(ValueOf(lines, "frame-allocations"), 0) << "warm frames must not allocate";
}

TEST_F(EngineProgram, ClosingTheWindowEndsTheLoopWithExitCodeOne)
{
    ChildProcess probe(BinaryPath("engine-probe"), {}, Environment());
    ASSERT_TRUE(probe.WaitForLine("ready", 60000)) << "no frame was drawn";
    unsigned long window = FindWindow(m_x, "Engine Probe");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(SendDeleteWindow(m_x.GetDisplay(), window));
    EXPECT_EQ(probe.Wait(60000), 1);
    EXPECT_GE(ValueOf(probe.GetLines(), "frames"), 1);
    for (const std::string& line : probe.GetLines())
        EXPECT_NE(line.rfind("key ", 0), 0u) << "no key was pressed, yet: " << line;
}

// The main thread reads no window message while it loads: the focus and the key reach the
// program in one batch once loading ends, and the key still counts.
TEST_F(EngineProgram, EscapePressedWhileLoadingEndsTheRun)
{
    char folder[] = "/tmp/corvalis-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string go = std::string(folder) + "/go";
    std::vector<std::string> env = Environment();
    env.push_back("PROBE_HOLD_LOADING=" + go);
    ChildProcess probe(BinaryPath("engine-probe"), {}, env);
    ASSERT_TRUE(probe.WaitForLine("loading", 60000));
    unsigned long window = FindWindow(m_x, "Engine Probe");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForFocus(m_x, window));
    RunProcess("/usr/bin/xdotool", {"key", "--window", std::to_string(window), "Escape"},
               {"DISPLAY=" + m_x.GetDisplay()});
    std::ofstream(go).put('\n');
    EXPECT_EQ(probe.Wait(60000), 1) << "Escape pressed during loading was lost";
    EXPECT_TRUE(HasLine(probe.GetLines(), "key 1 0"));
    unlink(go.c_str());
    rmdir(folder);
}

// An error on either thread of the loading step ends the program through the entry point: its
// message under "Unhandled exception" and -1, with no thread left waiting for the context.
TEST_F(EngineProgram, AnErrorWhileLoadingEndsTheProgramWithItsMessage)
{
    struct Case
    {
        const char* failure;
        const char* message;
    };
    const Case cases[] = {
        {"load-locked", "Unhandled exception: load failed with the context locked\n"},
        {"draw", "Unhandled exception: loading screen failed\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failure);
        std::vector<std::string> env = Environment();
        env.push_back(std::string("PROBE_FAILURE=") + c.failure);
        ProcessResult r = RunBounded(BinaryPath("engine-probe"), {}, env);
        EXPECT_EQ(r.exitCode, -1) << r.err;
        EXPECT_EQ(r.err, c.message);
    }
}

// Without a display to show a window on, the program ends at once, exit code 1, with one line
// saying why; it never runs on without a window.
TEST(EngineProgramWithoutDisplay, EndsWithOneLineSayingWhy)
{
    struct Case
    {
        std::vector<std::string> env;
        const char* line;
    };
    const Case cases[] = {
        {{"DISPLAY="}, "corvalis-intro: no display to open a window on (DISPLAY is not set)\n"},
        {{"DISPLAY=:59999"},
         "corvalis-intro: no display to open a window on (cannot open the X display \":59999\")\n"},
        {{"SDL_VIDEODRIVER=bogus"},
         "corvalis-intro: the video driver \"bogus\" cannot start: bogus not available\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.env[0]);
        std::vector<std::string> env = c.env;
        env.push_back("CORVALIS_NO_MESSAGE_BOX=1");
        ProcessResult r = RunBounded(BinaryPath("corvalis-intro"), {}, env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.line);
    }
}

TEST(EngineProgramHelp, HelpNeverOpensAWindow)
{
    // An unreachable display: any attempt to open a window would say so on standard error.
    ProcessResult r = RunBounded(BinaryPath("engine-probe"), {"-h"},
                                 {"DISPLAY=:59999", "CORVALIS_NO_MESSAGE_BOX=1"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "\r\nengine-probe command syntax\r\n"
                     "\t-h, --help : Display this help\r\n"
                     "\t-di, --devicesinfos : Display informations about devices\r\n"
                     "\t-os, --os : Display informations about the OS\r\n");
}

} // namespace
