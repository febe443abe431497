// engine-probe: an application on the engine layer alone, for whole-program tests. It loads for a
// moment (the loading screen draws on the other thread meanwhile), runs frames until Escape or a
// close request, and reports what happened on standard output: "ready" once it has run its
// warm-up and measured frames.
//
// Environment switches for the tests of the loading step:
//   PROBE_FAILURE=load-locked  Load throws while it holds the context's lock (a bare Lock);
//   PROBE_FAILURE=draw         DrawLoading throws, while Load goes on using the context;
//   PROBE_HOLD_LOADING=<file>  Load prints "loading" and goes on only once the file exists.
#include "application/EngineApplication.h"
#include "application/Entry.h"
#include "core/Exception.h"
#include "display/DisplayContext.h"
#include "display/DisplayContextLock.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <epoxy/gl.h>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

// Every C++ allocation of the process, to show that warm frames allocate nothing.
std::atomic<long> g_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

// The nothrow forms too, so that nothing allocated here is freed by a delete of another family.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++g_allocations;
    return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{

// Frames counted as warm-up, then frames measured for allocations.
const int kWarmFrames = 30;
const int kMeasuredFrames = 60;

class EngineProbe : public EngineApplication
{
public:
    explicit EngineProbe(ArgumentList* arguments)
        : EngineApplication(arguments), m_mainThread(std::this_thread::get_id())
    {
    }

    void GetWindowConfiguration(WindowConfiguration& configuration) override
    {
        EngineApplication::GetWindowConfiguration(configuration);
        configuration.SetTitle("Engine Probe");
        configuration.SetSize(320, 240);
    }

    bool Load(LoadingProgress& progress) override
    {
        if (m_failure == "draw")
            return LoadUntilStopped(progress);

        progress.SetTotal(10);
        for (int i = 0; i < 9; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(30)); // stands for loading work
            progress.Add(1);
        }
        // On a busy machine the loading thread may start late: give it the time to draw once,
        // so that the report says whether it draws at all.
        for (int wait = 0; wait < 1000 && m_loadingFrames == 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));

        if (m_failure == "load-locked")
        {
            GetContext()->Lock();
            // Usually long enough for the loading thread to come back and wait for the lock, the
            // case that used to hang. The outcome the tests check (-1 and the message, no hang)
            // must hold whether or not it is waiting yet, so a late thread cannot fail them.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            throw RunTimeException("load failed with the context locked");
        }
        if (const char* hold = std::getenv("PROBE_HOLD_LOADING"))
        {
            std::printf("loading\n");
            std::fflush(stdout);
            for (int wait = 0; wait < 12000 && access(hold, F_OK) != 0; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        progress.Add(1);
        return true;
    }

    // A long load that draws with the context now and then, as a demo creating its effects
    // does; it learns of a failed loading screen at its next Lock or progress step.
    bool LoadUntilStopped(LoadingProgress& progress)
    {
        progress.SetTotal(100000);
        for (int step = 0; step < 12000; ++step)
        {
            {
                DisplayContextLock lock(*GetContext());
                glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            progress.Add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    void DrawLoading(LoadingProgress& progress) override
    {
        if (m_failure == "draw")
            throw RunTimeException("loading screen failed");
        if (std::this_thread::get_id() != m_mainThread)
            ++m_loadingFramesElsewhere;
        glClearColor(progress.GetFraction(), 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ++m_loadingFrames;
    }

    void Frame() override
    {
        glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ++m_frames;
        if (m_frames == kWarmFrames)
            m_allocationsWarm = g_allocations;
        if (m_frames == kWarmFrames + kMeasuredFrames)
        {
            std::printf("start-allocations %ld\nframe-allocations %ld\nready\n", m_allocationsWarm,
                        g_allocations - m_allocationsWarm);
            std::fflush(stdout);
        }
    }

    void OnKey(const KeyboardEvent& event, int modifiers) override
    {
        std::printf("key %u %u\n", event.key, event.state);
        std::fflush(stdout);
        EngineApplication::OnKey(event, modifiers);
    }

    void Terminate() override
    {
        if (GetWindow())
        {
            std::printf("loading-frames %d\nloading-frames-elsewhere %d\nframes %d\n",
                        m_loadingFrames.load(), m_loadingFramesElsewhere.load(), m_frames);
            std::fflush(stdout);
        }
        EngineApplication::Terminate();
    }

private:
    std::thread::id m_mainThread;
    const std::string m_failure = std::getenv("PROBE_FAILURE") ? std::getenv("PROBE_FAILURE") : "";
    std::atomic<int> m_loadingFrames{0};
    std::atomic<int> m_loadingFramesElsewhere{0};
    int m_frames = 0;
    long m_allocationsWarm = 0;
};

} // namespace

int main(int argc, char** argv)
{
    return RunApplicationMain<EngineProbe>(argc, argv);
}
