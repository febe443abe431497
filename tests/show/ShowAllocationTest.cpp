// The show's frames allocate nothing once warm, in every act: the whole show through the render
// loop (64 x 48, ten frames a second), counting C++ allocations between frame ends.
#include "render/RenderApp.h"
#include "tools/SoundtrackPlan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "support/CountingAllocator.h"

namespace
{

const Int32U kFps = 10;

class CountingApp : public RenderApp
{
public:
    using RenderApp::RenderApp;
    static std::vector<long> s_perFrame; // allocations during each frame

protected:
    void OnFrameDone(Int64 frame) override
    {
        const long now = g_allocations;
        if (frame >= 0 && size_t(frame) < s_perFrame.size())
            s_perFrame[size_t(frame)] = now - s_previous;
        s_previous = now;
    }

private:
    static long s_previous;
};
std::vector<long> CountingApp::s_perFrame;
long CountingApp::s_previous = 0;

std::unique_ptr<RenderApp> MakeCountingApp(ArgumentList* arguments, const RenderOptions& options)
{
    return std::make_unique<CountingApp>(arguments, options);
}

TEST(ShowAllocation, WarmFramesOfEveryActAllocateNothing)
{
    RenderOptions options;
    options.width = 64;
    options.height = 48;
    options.fps = kFps;
    options.dataDir = CORVALIS_BINARY_DIR;
    options.output = RenderOptions::Output::Bench;
    const size_t frames = size_t(soundtrack::kStop * kFps / 44100) + 1;
    CountingApp::s_perFrame.assign(frames, 0);
    ASSERT_EQ(RunRender(options, MakeCountingApp), kRenderOk);

    // The show warms everything up in its first frames, under the fade from black; from the
    // first second on, no frame allocates.
    std::string faults;
    for (size_t f = kFps; f < frames; ++f)
        if (const long n = CountingApp::s_perFrame[f])
            faults += "frame " + std::to_string(f) + " (" + std::to_string(double(f) / kFps) +
                      " s): " + std::to_string(n) + "\n";
    EXPECT_TRUE(faults.empty()) << faults;
}

} // namespace
