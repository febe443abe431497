/*
 * Drives a Timer through scripted state changes and compares its elapsed time and paused flag
 * after each step. Each table row gets a fresh time source and timer, so rows share nothing, while
 * the steps inside a row build on one another. A second test runs a timer on the system clock,
 * where exact values are unknown, and checks only their order.
 */
#include "ScriptedTimeSource.h"

#include "time/Timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct TimerStep
{
    Int64U advance; // source moves this much first
    char operation; // S start, T stop, P pause, R resume, '.' only read
    // Total read after the operation with no further advance, so an 'S' step expects 0 whatever
    // its advance.
    Int64U expectedElapsed;
    bool expectedPaused;
};

struct TimerCase
{
    const char* name;
    bool startAtConstruction;
    std::vector<TimerStep> steps;
};

TEST(TimerTest, StateTable)
{
    // In the double pause row the first P stores 100 and the second adds 150, since the running
    // stretch still begins at 0: 250. A repeated T works alike, 40 + 50 = 90. An R while running
    // drops the 100 not yet stored.
    const TimerCase cases[] = {
        {"constructed stopped does not count", false, {{500, '.', 0, false}, {500, '.', 0, false}}},
        {"constructed running counts", true, {{500, '.', 500, false}, {250, '.', 750, false}}},
        {"pause freezes, resume continues",
         true,
         {{100, 'P', 100, true},
          {900, '.', 100, true},
          {900, '.', 100, true},
          {0, 'R', 100, false},
          {50, '.', 150, false}}},
        {"stop freezes, resume continues from the accumulated time",
         true,
         {{300, 'T', 300, false},
          {1000, '.', 300, false},
          {0, 'R', 300, false},
          {20, '.', 320, false}}},
        {"start counts from zero again",
         false,
         {{100, 'S', 0, false}, {400, 'P', 400, true}, {100, 'S', 0, false}, {70, '.', 70, false}}},
        {"pausing twice counts the running stretch twice",
         true,
         {{100, 'P', 100, true}, {50, 'P', 250, true}, {10, '.', 250, true}}},
        {"resume without pause restarts the running stretch",
         true,
         {{100, 'R', 0, false}, {30, '.', 30, false}}},
        {"stop while stopped adds again", true, {{40, 'T', 40, false}, {10, 'T', 90, false}}},
    };

    for (const TimerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedTimeSource source;
        Timer timer(source, c.startAtConstruction);
        EXPECT_EQ(timer.GetElapsedTime().GetValue(), 0u);
        int index = 0;
        for (const TimerStep& step : c.steps)
        {
            source.Advance(step.advance);
            switch (step.operation)
            {
            case 'S':
                timer.Start();
                break;
            case 'T':
                timer.Stop();
                break;
            case 'P':
                timer.Pause();
                break;
            case 'R':
                timer.Resume();
                break;
            default:
                break;
            }
            EXPECT_EQ(timer.GetElapsedTime().GetValue(), step.expectedElapsed) << "step " << index;
            // Reading must not change the timer: a read that added the running stretch to the
            // stored total would fail here.
            EXPECT_EQ(timer.GetElapsedTime().GetValue(), step.expectedElapsed)
                << "second read, step " << index;
            EXPECT_EQ(timer.IsPaused(), step.expectedPaused) << "step " << index;
            ++index;
        }
    }
}

TEST(TimerTest, SystemClockTimerNeverGoesBackwards)
{
    Timer timer(true);
    Time previous = timer.GetElapsedTime();
    for (int i = 0; i < 1000; ++i)
    {
        const Time now = timer.GetElapsedTime();
        ASSERT_GE(now, previous);
        previous = now;
    }
    // Pausing reads the clock once more, so the frozen value may exceed the last reading but must
    // then stay put.
    timer.Pause();
    const Time frozen = timer.GetElapsedTime();
    EXPECT_EQ(timer.GetElapsedTime(), frozen);
    EXPECT_GE(frozen, previous);
}

} // namespace
