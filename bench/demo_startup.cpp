// Start-up of corvalis-intro as a user sees it, on an X server of its own (800 x 600): from
// process start to the launcher painted, and from Return in the launcher to the first demo
// frame on screen (the party's card at the centre; the loading screen is black there). Screens
// are read back every few milliseconds, so each figure includes up to one polling step. The
// program runs from a folder holding a copy of the built data (soundtrack included) with a
// script that shows the card from its first frame. Five runs each; read the medians.
#include "e2e/IntroScreen.h"
#include "support/Process.h"
#include "support/XServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;

struct Session
{
    XServer x{"800x600x24"};
    std::string folder;

    Session()
    {
        folder = std::string(CORVALIS_BINARY_DIR) + "/bench-startup";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy(std::string(CORVALIS_BINARY_DIR) + "/data", folder + "/data");
        // The placeholder scene without its fade, so the very first frame shows the card.
        std::ofstream(folder + "/data/demo.luac", std::ios::trunc)
            << "local factory = EffectFactory()\n"
               "local camera = factory:create('Camera')\n"
               "local card = factory:create('Layer', 'textures/corvalis.png')\n"
               "card:set('position', LuaWrapper.Vector3Df(0.5, 0.5, 0))\n"
               "function frame(context)\n"
               "  camera:display(context)\n"
               "  card:display(context, '2D')\n"
               "end\n";
    }

    std::unique_ptr<ChildProcess> Start()
    {
        return std::make_unique<ChildProcess>(
            "/usr/bin/env", std::vector<std::string>{"-C", folder, BinaryPath("corvalis-intro")},
            std::vector<std::string>{"DISPLAY=" + x.GetDisplay(), "CORVALIS_NO_MESSAGE_BOX=1",
                                     "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                                     "MESA_SHADER_CACHE_DIR=" + std::string(CORVALIS_BINARY_DIR) +
                                         "/mesa-cache"});
    }

    // Polls until the window of that title shows the colour at (x, y); 0 on timeout.
    unsigned long WaitForColour(const char* title, int px, int py, uint32_t colour, bool equal)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        unsigned long window = 0;
        while (Clock::now() < deadline)
        {
            if (!window)
                window = FindShownWindow(x.GetDisplay(), title);
            uint32_t rgb = 0;
            if (window && ReadPixel(x.GetDisplay(), window, px, py, rgb) &&
                SameColour(rgb, colour) == equal)
                return window;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return 0;
    }

    void Xdotool(const std::vector<std::string>& args)
    {
        std::vector<std::string> line = {"10", "xdotool"};
        line.insert(line.end(), args.begin(), args.end());
        RunProcess("/usr/bin/timeout", line, {"DISPLAY=" + x.GetDisplay()});
    }

    void Finish(ChildProcess& intro, unsigned long window, const char* key)
    {
        for (int attempt = 0; attempt < 60; ++attempt)
        {
            Xdotool({"key", "--window", std::to_string(window), key});
            if (intro.Wait(1000) != -1000)
                return;
        }
    }
};

const char* const kLauncher = "Corvalis QMX Art Party #1";
const char* const kDemo = "Corvalis QMX Art Party #01";
// A pixel of the banner (its top-left corner sits at 11, 11): the launcher counts as visible
// once the banner is painted.
const int kBannerX = 20, kBannerY = 20;
const uint32_t kBannerColour = 0x1C1374;
// The card's plate at the centre of the first demo frame.
const uint32_t kCardOrange = 0xE6781E;

void StartToLauncher(benchmark::State& state)
{
    Session session;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto intro = session.Start();
        unsigned long launcher =
            session.WaitForColour(kLauncher, kBannerX, kBannerY, kBannerColour, true);
        const auto shown = Clock::now();
        if (!launcher)
        {
            state.SkipWithError("no launcher");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        session.Finish(*intro, launcher, "Escape");
    }
}

// state.range(0): 1 ticks the Windowed box first (the launcher's default is full screen).
void StartPressedToFirstFrame(benchmark::State& state)
{
    Session session;
    const bool windowed = state.range(0) != 0;
    for (auto _ : state)
    {
        auto intro = session.Start();
        unsigned long launcher =
            session.WaitForColour(kLauncher, kBannerX, kBannerY, kBannerColour, true);
        if (!launcher)
        {
            state.SkipWithError("no launcher");
            break;
        }
        if (windowed)
        {
            // The Windowed box sits at 59, 90 dialog units: 89, 146 pixels.
            session.Xdotool(
                {"mousemove", "--window", std::to_string(launcher), "100", "152", "click", "1"});
        }
        session.Xdotool({"windowfocus", "--sync", std::to_string(launcher)});
        const auto pressed = Clock::now();
        session.Xdotool({"key", "Return"});
        unsigned long demo = session.WaitForColour(kDemo, 400, 300, kCardOrange, true);
        const auto first = Clock::now();
        if (!demo)
        {
            state.SkipWithError("no demo frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(first - pressed).count());
        session.Finish(*intro, demo, "Escape");
    }
}

} // namespace

BENCHMARK(StartToLauncher)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StartPressedToFirstFrame)
    ->ArgName("windowed")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
