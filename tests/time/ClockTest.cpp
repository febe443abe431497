/*
 * Checks time arithmetic, the system time source, the clock and the timers that follow it. A
 * ScriptedTimeSource moved by hand makes the clock's expected values exact. Clock::Update measures
 * the raw step and averages up to five recent steps, each counted as at most 250000 microseconds.
 * A running VirtualTimer is attached to the clock as an observer and adds that average, not the
 * raw step, to its elapsed time.
 */
#include "ScriptedTimeSource.h"

#include "core/Exception.h"
#include "time/Clock.h"
#include "time/SystemTimeSource.h"
#include "time/VirtualTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <vector>

namespace
{

struct TimeProductCase
{
    Int64U count;
    Float factor;
    Int64U expected;
};

TEST(TimeTest, ArithmeticWrapsAndProductTruncates)
{
    // The count is unsigned, so going below zero gives the largest value, and the largest value
    // plus 2 passes 0 and lands on 1.
    EXPECT_EQ((Time(0) - Time(1)).GetValue(), std::numeric_limits<Int64U>::max());
    EXPECT_EQ((Time(std::numeric_limits<Int64U>::max()) + Time(2)).GetValue(), 1u);
    EXPECT_DOUBLE_EQ(Time(1500000).ToSeconds(), 1.5);

    // Unlike addition, which wraps, an oversized product stops at the maximum; NaN gives 0.
    const TimeProductCase cases[] = {
        {250000, 1.0f, 250000},
        {3, 0.5f, 1}, // truncated toward zero
        {1000, 0.25f, 250},
        {0, 123.0f, 0},
        {10000000000ull, 2.0f, 20000000000ull}, // beyond a float's exact range
        {std::numeric_limits<Int64U>::max(), 4.0f, std::numeric_limits<Int64U>::max()}, // clamped
        {100, std::numeric_limits<Float>::quiet_NaN(), 0},
    };
    for (const TimeProductCase& c : cases)
    {
        EXPECT_EQ((Time(c.count) * c.factor).GetValue(), c.expected)
            << c.count << " * " << c.factor;
        EXPECT_EQ((c.factor * Time(c.count)).GetValue(), c.expected);
    }
}

TEST(SystemTimeSourceTest, ReadsTheMonotonicClockInMicroseconds)
{
    using namespace std::chrono;
    SystemTimeSource source;
    // Direct readings of steady_clock enclose the two from the source. Equal neighbours are
    // allowed, since calls can fall in the same microsecond.
    const Int64U before =
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    const Int64U first = source.GetTime().GetValue();
    const Int64U second = source.GetTime().GetValue();
    const Int64U after =
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, first);
    EXPECT_LE(first, second);
    EXPECT_LE(second, after);
}

struct SmoothingCase
{
    const char* name;
    std::vector<Int64U> steps;          // source advance before each update
    Int64U expectedSmoothed;            // after the last update
    std::vector<Int64U> expectedRecent; // oldest first
};

TEST(ClockTest, SmoothsTheLastFiveClampedSteps)
{
    const Int64U back5 = static_cast<Int64U>(-5); // the source going back wraps to a huge step
    // The expected average is the sum of the clamped steps in the window divided by their number.
    // The spike case keeps 10000 four times and 400000, counted as 250000: 290000 / 5 = 58000. The
    // clamp boundary case is 749999 / 3, truncated to 249999.
    const SmoothingCase cases[] = {
        {"long first step counts as a quarter second", {3000000}, 250000, {3000000}},
        {"spike after five even frames",
         {10000, 10000, 10000, 10000, 10000, 400000},
         58000,
         {10000, 10000, 10000, 10000, 400000}},
        {"truncating division", {1, 2}, 1, {1, 2}},
        {"zero step", {0}, 0, {0}},
        {"clamp boundary", {250000, 250001, 249999}, 249999, {250000, 250001, 249999}},
        {"window slides", {100, 200, 300, 400, 500, 600, 700}, 500, {300, 400, 500, 600, 700}},
        {"only stalls",
         {1000000, 2000000, 3000000, 4000000, 5000000, 6000000},
         250000,
         {2000000, 3000000, 4000000, 5000000, 6000000}},
        {"backwards source compares unsigned", {10000, back5}, 130000, {10000, back5}},
    };

    for (const SmoothingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedTimeSource source;
        const Int64U start = source.Now();
        Clock clock(source);
        for (Int64U step : c.steps)
        {
            source.Advance(step);
            clock.Update();
            // Delta and elapsed time stay raw; the 250000 limit applies to the average alone.
            // After the backwards step the elapsed time is 10000 - 5 = 9995, because unsigned
            // wrapping cancels out.
            EXPECT_EQ(clock.GetDeltaTime().GetValue(), step);
            EXPECT_EQ(clock.GetElapsedTime().GetValue(), source.Now() - start);
        }
        EXPECT_EQ(clock.GetSmoothedDeltaTime().GetValue(), c.expectedSmoothed);
        // ASSERT ends the test on a wrong count, so the loop can't index past the end of
        // expectedRecent.
        ASSERT_EQ(clock.GetRecentStepCount(), c.expectedRecent.size());
        for (Int32U i = 0; i < clock.GetRecentStepCount(); ++i)
            EXPECT_EQ(clock.GetRecentStep(i).GetValue(), c.expectedRecent[i]) << "index " << i;
    }
}

TEST(ClockTest, StartsWithAQuarterSecondDeltaAndNoSmoothedDelta)
{
    ScriptedTimeSource source;
    source.Advance(777); // time before the clock exists is not counted
    Clock clock(source);
    EXPECT_EQ(clock.GetDeltaTime().GetValue(), 250000u);
    EXPECT_EQ(clock.GetSmoothedDeltaTime().GetValue(), 0u);
    EXPECT_EQ(clock.GetElapsedTime().GetValue(), 0u);
    EXPECT_EQ(clock.GetRecentStepCount(), 0u);
    // Valid indexes lie below the recent step count, so with no steps even index 0 throws.
    EXPECT_THROW(clock.GetRecentStep(0), InvalidArgumentException);

    source.Advance(40000);
    clock.Update();
    EXPECT_EQ(clock.GetElapsedTime().GetValue(), 40000u);
}

TEST(VirtualTimerTest, FollowsTheSmoothedDeltaWhileRunning)
{
    ScriptedTimeSource source;
    Clock clock(source);
    VirtualTimer timer(clock, false);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(clock.GetObserverCount(), 0u);

    // Stopped: clock updates do not reach it.
    source.Advance(10000);
    clock.Update();
    EXPECT_EQ(timer.GetElapsedTime().GetValue(), 0u);

    timer.Start();
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.GetDeltaTime().GetValue(), 10000u); // the smoothed delta at Start
    timer.Start();                                      // a second Start adds no link
    EXPECT_EQ(clock.GetObserverCount(), 1u);

    // The clock's window already holds the 10000 step taken while the timer was stopped, so it
    // counts in these averages: 260000 / 2 = 130000, 280000 / 3 = 93333, 300000 / 4 = 75000.
    const Int64U steps[] = {5000000, 20000, 20000};
    const Int64U expectedDelta[] = {130000, 93333,
                                    75000}; // (10000+250000)/2, (..+20000)/3, (..+20000)/4
    Int64U expectedElapsed = 0;
    for (int i = 0; i < 3; ++i)
    {
        source.Advance(steps[i]);
        clock.Update();
        expectedElapsed += expectedDelta[i];
        EXPECT_EQ(timer.GetDeltaTime().GetValue(), expectedDelta[i]) << "frame " << i;
        EXPECT_EQ(timer.GetElapsedTime().GetValue(), expectedElapsed) << "frame " << i;
    }
}

TEST(VirtualTimerTest, StartedBeforeTheFirstUpdateAdvancesAQuarterSecondOnAStall)
{
    ScriptedTimeSource source;
    Clock clock(source);
    VirtualTimer timer(clock, true);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.GetDeltaTime().GetValue(), 0u);

    source.Advance(8000000); // loading took eight seconds
    clock.Update();
    EXPECT_EQ(clock.GetElapsedTime().GetValue(), 8000000u);
    // The clock counts all eight seconds but the timer only the clamped step, so a long load does
    // not make it jump.
    EXPECT_EQ(timer.GetElapsedTime().GetValue(), 250000u);
}

TEST(VirtualTimerTest, EitherSideMayBeDestroyedFirst)
{
    ScriptedTimeSource source;
    {
        Clock clock(source);
        {
            VirtualTimer timer(clock, true);
            EXPECT_EQ(clock.GetObserverCount(), 1u);
        }
        EXPECT_EQ(clock.GetObserverCount(), 0u);
        clock.Update(); // must not reach the dead timer
    }
    {
        // Held by pointer so that reset can destroy the clock while the timer lives; as a plain
        // local declared first, it would die last.
        auto clock = std::make_unique<Clock>(source);
        VirtualTimer timer(*clock, true);
        clock.reset();
        // The dying clock must remove its link from the timer too, or the timer would keep a
        // pointer to it.
        EXPECT_EQ(timer.GetSubjectCount(), 0u);
        // timer's destructor must not touch the dead clock
    }
}

} // namespace
