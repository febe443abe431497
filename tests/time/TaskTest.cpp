/*
 * Checks the life of a task: Start launches one thread that calls Run, Wait joins it, and the
 * result of Run becomes the exit code. The small task classes make Run return a value, block on a
 * gate or throw, and their destructors join the thread. Other tests cover the error thrown when
 * the system refuses a thread, and LoadingTask, which runs a given function as its loop.
 */
#include "core/Exception.h"
#include "core/String.h"
#include "time/LoadingTask.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace
{

class ResultTask : public Task
{
public:
    explicit ResultTask(int result) : m_result(result) {}
    // Joins in the most derived destructor, while the members and the Run override still exist.
    // The base destructor would be too late for a thread still inside Run.
    ~ResultTask() override { Join(); }

    std::atomic<int> runs{0};
    // Plain field written by the task's thread, so read it only after Wait has joined that thread.
    std::thread::id runThread;

protected:
    int Run() override
    {
        ++runs;
        runThread = std::this_thread::get_id();
        return m_result;
    }

private:
    int m_result;
};

TEST(TaskTest, RunResultBecomesTheExitCode)
{
    // 0 is included because a result of zero must differ from having no exit code.
    for (int result : {0, 1, 42, -7})
    {
        ResultTask task(result);
        EXPECT_FALSE(task.GetExitCode().has_value());
        task.Start();
        task.Wait();
        ASSERT_TRUE(task.GetExitCode().has_value());
        EXPECT_EQ(*task.GetExitCode(), result);
        EXPECT_NE(task.runThread, std::this_thread::get_id());
        task.Wait(); // already ended: returns at once
        EXPECT_EQ(*task.GetExitCode(), result);
    }
}

TEST(TaskTest, NeverStartedTaskHasNoThreadToWaitFor)
{
    ResultTask task(3);
    EXPECT_FALSE(task.IsStarted());
    task.Wait();
    task.Wait();
    EXPECT_FALSE(task.GetExitCode().has_value());
    EXPECT_EQ(task.runs, 0);
}

TEST(TaskTest, SecondStartRunsNothingMore)
{
    ResultTask task(5);
    task.Start();
    task.Start();
    task.Wait();
    task.Start(); // the thread has ended; a task runs once
    task.Wait();
    EXPECT_EQ(task.runs, 1);
}

// Run blocks until released, so Wait returning proves it joined the thread.
class GatedTask : public Task
{
public:
    explicit GatedTask(int& out) : m_out(out) {}
    ~GatedTask() override { Join(); }
    std::atomic<bool> gate{false};

protected:
    int Run() override
    {
        while (!gate.load())
            std::this_thread::yield();
        m_out = 99; // plain memory: visible to the owner only through the join
        return 7;
    }

private:
    int& m_out;
};

TEST(TaskTest, WaitBlocksUntilRunReturns)
{
    int written = 0;
    GatedTask task(written);
    task.Start();
    // The gate is still closed, so Run cannot have returned, however the threads are scheduled.
    EXPECT_FALSE(task.GetExitCode().has_value());
    task.gate = true;
    task.Wait();
    EXPECT_EQ(written, 99);
    EXPECT_EQ(task.GetExitCode(), 7);
}

TEST(TaskTest, DestroyingAStartedTaskJoinsItsThread)
{
    int written = 0;
    {
        GatedTask task(written);
        task.Start();
        // Must open before the scope ends: the destructor joins, and a closed gate would keep it
        // waiting forever.
        task.gate = true;
        // no Wait: the destructor must not leave the thread running into freed memory
    }
    EXPECT_EQ(written, 99);
}

class ThrowingTask : public Task
{
public:
    ~ThrowingTask() override { Join(); }

protected:
    int Run() override { throw RunTimeException("drawing failed"); }
};

TEST(TaskTest, ExceptionFromRunReachesWaitOnce)
{
    ThrowingTask task;
    task.Start();
    try
    {
        task.Wait();
        FAIL() << "Wait did not rethrow";
    }
    catch (const RunTimeException& e)
    {
        EXPECT_STREQ(e.GetMessage().GetBuffer(), "drawing failed");
    }
    // The first Wait handed the exception over, so this one returns normally. The exit code is -1
    // after a Run that threw.
    EXPECT_NO_THROW(task.Wait());
    EXPECT_EQ(task.GetExitCode(), -1);
}

TEST(TaskTest, ThreadErrorCodes)
{
    // A positive code keeps its low 16 bits under 0x80070000, read as a signed number: 0x12345
    // leaves 0x2345 and gives 0x80072345. Zero and negative codes come back unchanged.
    EXPECT_EQ(Task::GetThreadErrorCode(11), -2147024885);      // 0x8007000B
    EXPECT_EQ(Task::GetThreadErrorCode(8), -2147024888);       // 0x80070008
    EXPECT_EQ(Task::GetThreadErrorCode(0x12345), -2147015867); // only the low 16 bits kept
    EXPECT_EQ(Task::GetThreadErrorCode(0), 0);
    EXPECT_EQ(Task::GetThreadErrorCode(-3), -3);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVALIS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVALIS_SANITIZED 1
#endif
#endif

#ifndef CORVALIS_SANITIZED
// Leaves too little address space for a thread stack, then starts a task; exits 0 when Start
// threw the creation error.
[[noreturn]] void StartUnderAddressSpaceLimit()
{
    // The first field of statm is the process size in pages. The limit is that size in bytes plus
    // 4 MiB (4u << 20).
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (4u << 20);
    // Lowers the soft and hard limits of the whole process, so this may run only in the death
    // test's child.
    const rlimit rl{limit, limit};
    setrlimit(RLIMIT_AS, &rl);
    ResultTask task(0);
    try
    {
        task.Start();
    }
    catch (const RunTimeException& e)
    {
        std::fprintf(stderr, "[%s]\n", e.GetMessage().GetBuffer());
        std::fflush(stderr);
        // Leaves without running destructors or exit handlers, hence the explicit flush before it.
        std::_Exit(0);
    }
    std::_Exit(1);
}
#endif

TEST(TaskDeathTest, RefusedThreadThrowsTheCreationMessage)
{
#ifdef CORVALIS_SANITIZED
    GTEST_SKIP() << "sanitizers reserve more address space than the limit leaves";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The number is GetThreadErrorCode(11); 11 is EAGAIN on Linux, reported when resources for a
    // thread are lacking. The pattern is matched against the child's stderr.
    EXPECT_EXIT(StartUnderAddressSpaceLimit(), ::testing::ExitedWithCode(0),
                "\\[Can't create Thread -2147024885\\]");
#endif
}

TEST(LoadingTaskTest, RunsTheLoopOnItsOwnThreadAndReturnsItsResult)
{
    struct Case
    {
        bool loopResult;
        int exitCode;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}})
    {
        std::thread::id loopThread;
        LoadingTask task([&] {
            loopThread = std::this_thread::get_id();
            return c.loopResult;
        });
        task.Start();
        task.Wait();
        EXPECT_EQ(task.GetExitCode(), c.exitCode);
        EXPECT_NE(loopThread, std::this_thread::get_id());
    }

    // Without a function the task still starts and ends normally, with the same exit code as a
    // loop returning false.
    LoadingTask empty(nullptr);
    empty.Start();
    empty.Wait();
    EXPECT_EQ(empty.GetExitCode(), 0);
}

TEST(LoadingTaskTest, DrawsWhileTheOwnerLoadsUntilComplete)
{
    // The engine's shape: the loading thread loops until the progress is complete while the
    // owner's thread does the loading.
    std::atomic<int> done{0};
    const int total = 200;
    std::atomic<int> frames{0};
    LoadingTask task([&] {
        while (done.load() < total)
        {
            ++frames;
            std::this_thread::yield();
        }
        return true;
    });
    task.Start();
    for (int i = 0; i < total; ++i)
        ++done;
    // The loop ends once done reaches 200. The owner may get there before the thread first checks,
    // so zero frames is a valid run and the count is not tested.
    task.Wait();
    EXPECT_EQ(task.GetExitCode(), 1);
}

} // namespace
