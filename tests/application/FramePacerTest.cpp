#include "application/FramePacer.h"

#include <gtest/gtest.h>

namespace
{

typedef std::chrono::steady_clock SteadyClock;

TEST(FramePacer, ZeroRateIsInactive)
{
    FramePacer pacer;
    EXPECT_FALSE(pacer.IsActive());
    pacer.SetRate(60);
    EXPECT_TRUE(pacer.IsActive());
    pacer.SetRate(0);
    EXPECT_FALSE(pacer.IsActive());
}

TEST(FramePacer, TenPeriodsTakeAtLeastTenPeriods)
{
    FramePacer pacer;
    pacer.SetRate(200); // 5 ms
    EXPECT_TRUE(pacer.IsActive());
    const auto start = SteadyClock::now();
    for (int i = 0; i < 10; ++i)
        pacer.Wait();
    // Sleeping until a deadline never returns early, so this bound holds on any machine.
    EXPECT_GE(SteadyClock::now() - start, std::chrono::milliseconds(50));
}

} // namespace
