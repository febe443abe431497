// The intro as shipped, from the launcher to its end: the built show and its soundtrack, played
// by SDL's disk audio backend as fast as it can write, so the show's 166 seconds pass in a few.
// The program must end by itself once the music reaches the stop sample, with no Escape.
#include "IntroScreen.h"
#include "support/FileFixtures.h"
#include "support/Process.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{

const long kStop = 7341780;

unsigned long WaitForWindow(const std::string& display, const char* title, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;)
    {
        if (const unsigned long window = FindShownWindow(display, title))
            return window;
        if (std::chrono::steady_clock::now() > deadline)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TEST(Show, TheShippedShowEndsByItselfAtTheStopSample)
{
    XServer x("800x600x24");
    ASSERT_TRUE(x.IsRunning()) << "Xvfb did not start";
    const std::string folder =
        MakeTestScratchFolder(std::string(CORVALIS_BINARY_DIR) + "/test-scratch");
    std::filesystem::copy(std::string(CORVALIS_BINARY_DIR) + "/data", folder + "/data");
    const std::string raw = folder + "/out.raw";

    ChildProcess intro(
        "/usr/bin/env", {"-C", folder, BinaryPath("corvalis-intro")},
        {"DISPLAY=" + x.GetDisplay(), "CORVALIS_NO_MESSAGE_BOX=1", "SDL_VIDEODRIVER=x11",
         "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0", "SDL_DISKAUDIOFILE=" + raw,
         "MESA_SHADER_CACHE_DIR=" + std::string(CORVALIS_BINARY_DIR) + "/mesa-cache"});
    const unsigned long launcher = WaitForWindow(x.GetDisplay(), "Corvalis QMX Art Party #1", 60);
    ASSERT_NE(launcher, 0u) << "no launcher";
    RunProcess(
        "/usr/bin/timeout",
        {"10", "xdotool", "windowfocus", "--sync", std::to_string(launcher), "key", "Return"},
        {"DISPLAY=" + x.GetDisplay()});
    ASSERT_NE(WaitForWindow(x.GetDisplay(), "Corvalis QMX Art Party #01", 60), 0u)
        << "Return did not start the demo";

    const int code = intro.Wait(240000);
    ASSERT_EQ(code, 1) << "the show did not end by itself";
    // The device got at least the music up to the stop: 16-bit stereo frames.
    const auto written = std::filesystem::file_size(raw);
    std::filesystem::remove(raw);
    EXPECT_GE(long(written / 4), kStop);
}

} // namespace
