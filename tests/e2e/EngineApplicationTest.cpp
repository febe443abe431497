// The engine layer as a whole program: start-up with its loading thread, frames, and the two
// ways a user ends it. Each test has an X server of its own.
#include "XClient.h"
#include "support/Process.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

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
        ProcessResult r = RunProcess("/usr/bin/timeout",
                                     {"10", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                                      "^" + title + "$"},
                                     {"DISPLAY=" + x.GetDisplay()});
        if (unsigned long id = std::strtoul(r.out.c_str(), nullptr, 10))
            return id;
    }
    return 0;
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
    EXPECT_EQ(probe.Wait(20000), 1);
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
    EXPECT_EQ(probe.Wait(20000), 1);
    EXPECT_GE(ValueOf(probe.GetLines(), "frames"), 1);
    for (const std::string& line : probe.GetLines())
        EXPECT_NE(line.rfind("key ", 0), 0u) << "no key was pressed, yet: " << line;
}

TEST_F(EngineProgram, TheIntroRunsUntilEscape)
{
    ChildProcess intro(BinaryPath("corvalis-intro"), {}, Environment());
    unsigned long window = FindWindow(m_x, "Engine App");
    ASSERT_NE(window, 0u);
    // The window exists before the keyboard is listening: press until the program ends.
    int exitCode = -1000;
    for (int attempt = 0; attempt < 60 && exitCode == -1000; ++attempt)
    {
        RunProcess("/usr/bin/xdotool", {"key", "--window", std::to_string(window), "Escape"},
                   {"DISPLAY=" + m_x.GetDisplay()});
        exitCode = intro.Wait(1000);
    }
    EXPECT_EQ(exitCode, 1);
}

TEST(EngineProgramHelp, HelpNeverOpensAWindow)
{
    // An unreachable display: any attempt to open a window would end in the error path (-1).
    ProcessResult r = RunProcess(BinaryPath("engine-probe"), {"-h"},
                                 {"DISPLAY=:59999", "CORVALIS_NO_MESSAGE_BOX=1"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "\r\nengine-probe command syntax\r\n"
                     "\t-h, --help : Display this help\r\n"
                     "\t-di, --devicesinfos : Display informations about devices\r\n"
                     "\t-os, --os : Display informations about the OS\r\n");
}

} // namespace
