/*
 * Checks a counter that loading threads advance and that reports the fraction done. Completion
 * depends on a nonzero total, concurrent steps must all count, and an abort hands its error to the
 * loader through Add.
 */
#include "application/LoadingProgress.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

TEST(LoadingProgress, CompletionNeedsATotal)
{
    LoadingProgress p;
    EXPECT_FALSE(p.IsComplete());
    EXPECT_EQ(p.GetFraction(), 0.0f);
    p.Complete();
    EXPECT_FALSE(p.IsComplete()) << "a zero total is never complete";
    p.SetTotal(4);
    p.Add(1);
    EXPECT_FLOAT_EQ(p.GetFraction(), 0.25f);
    EXPECT_FALSE(p.IsComplete());
    p.Complete();
    EXPECT_TRUE(p.IsComplete());
    EXPECT_FLOAT_EQ(p.GetFraction(), 1.0f);
}

TEST(LoadingProgress, AddFromSeveralThreadsLosesNothing)
{
    LoadingProgress p;
    // Four threads of 1000 steps make exactly 4000, so a single lost update would leave the count
    // incomplete.
    p.SetTotal(4000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&p] {
            for (int i = 0; i < 1000; ++i)
                p.Add(1);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(p.IsComplete());
}

// The loading screen's failure reaches the loader at its next step; nothing more is counted.
TEST(LoadingProgress, AbortMakesTheNextAddThrowTheError)
{
    LoadingProgress p;
    p.SetTotal(4);
    p.Add(1);
    p.Abort(std::make_exception_ptr(RunTimeException("screen failed")));
    try
    {
        p.Add(1);
        ADD_FAILURE() << "Add went on after the abort";
    }
    catch (const RunTimeException& e)
    {
        EXPECT_STREQ(e.GetMessage().GetBuffer(), "screen failed");
    }
    // The step that threw is not counted: the fraction stays 1/4 and does not become 2/4.
    EXPECT_FLOAT_EQ(p.GetFraction(), 0.25f);
}

} // namespace
