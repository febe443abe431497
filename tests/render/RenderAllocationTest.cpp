// The render loop allocates nothing per frame once warm: the intro's frame step, reading the
// pixels back, PNG writing and the bench's timings. C++ allocations are counted between two frames
// of one render, well after the first ones (llvmpipe compiles its shader variants on first use).
#include "render/RenderApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/CountingAllocator.h"

namespace
{

const Int64 kWarmFrame = 70, kLastFrame = 179;

class CountingRenderApp : public RenderApp
{
public:
    using RenderApp::RenderApp;
    static long s_nAtWarm, s_nAtLast;

protected:
    void OnFrameDone(Int64 frame) override
    {
        if (frame == kWarmFrame)
            s_nAtWarm = g_allocations;
        if (frame == kLastFrame)
            s_nAtLast = g_allocations;
    }
};
long CountingRenderApp::s_nAtWarm = -1;
long CountingRenderApp::s_nAtLast = -1;

std::unique_ptr<RenderApp> MakeCountingApp(ArgumentList* arguments, const RenderOptions& options)
{
    return std::make_unique<CountingRenderApp>(arguments, options);
}

TEST(RenderFrameAllocation, WarmFramesAllocateNothing)
{
    for (RenderOptions::Output output :
         {RenderOptions::Output::Frames, RenderOptions::Output::Bench})
    {
        RenderOptions options;
        options.width = 64;
        options.height = 48;
        options.dataDir = CORVALIS_BINARY_DIR;
        // The placeholder's fade ends at 1 s, so every frame from the warm one on draws alike.
        options.endSample = SampleOfFrame(kLastFrame + 1, options.fps);
        options.output = output;
        options.target = CORVALIS_BINARY_DIR "/test-tmp/render/allocation-frames";
        CountingRenderApp::s_nAtWarm = CountingRenderApp::s_nAtLast = -1;
        ASSERT_EQ(RunRender(options, MakeCountingApp), kRenderOk);
        ASSERT_GE(CountingRenderApp::s_nAtWarm, 0);
        EXPECT_EQ(CountingRenderApp::s_nAtLast - CountingRenderApp::s_nAtWarm, 0)
            << (output == RenderOptions::Output::Bench ? "bench" : "frames");
    }
}

} // namespace
