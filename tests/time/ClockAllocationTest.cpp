// The frame loop must not touch the heap: counts every global allocation while a warm clock
// steps and notifies its timers.
#include "ScriptedTimeSource.h"

#include "time/Clock.h"
#include "time/VirtualTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "support/CountingAllocator.h"

namespace
{

TEST(FrameAllocationTest, WarmClockStepsWithoutAllocating)
{
    ScriptedTimeSource source;
    Clock clock(source);
    std::vector<std::unique_ptr<VirtualTimer>> timers;
    for (int i = 0; i < 4; ++i)
        timers.push_back(std::make_unique<VirtualTimer>(clock, true));

    // Warm-up fills the smoothing window.
    for (int frame = 0; frame < 10; ++frame)
    {
        source.Advance(16667);
        clock.Update();
    }

    const long before = g_allocations.load();
    for (int frame = 0; frame < 1000; ++frame)
    {
        source.Advance(frame % 7 == 0 ? 400000 : 16667);
        clock.Update();
    }
    EXPECT_EQ(g_allocations.load() - before, 0);

    // The counter itself works: attaching allocates link nodes.
    VirtualTimer late(clock, true);
    EXPECT_GT(g_allocations.load() - before, 0);
    EXPECT_EQ(clock.GetRecentStepCount(), Clock::s_nSmoothingSteps);
}

} // namespace
