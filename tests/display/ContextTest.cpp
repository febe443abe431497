#include "DisplayTestSupport.h"

#include "core/Exception.h"
#include "display/DisplayDevice.h"
#include "display/GLCaps.h"
#include "display/OpenGLCapabilities.h"
#include "display/OpenGLContext.h"
#include "display/DisplayContextLock.h"
#include "display/Window.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <string>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
struct Rgba
{
    int r, g, b, a;
};

// The pixel at the centre of the current context's back buffer.
Rgba ReadCentre(int width, int height)
{
    GLubyte pixel[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

bool Near(const Rgba& got, const Rgba& want)
{
    return std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 &&
           std::abs(got.b - want.b) <= 1;
}

bool ClearAndCheck(int width, int height, const Rgba& colour)
{
    glViewport(0, 0, width, height);
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    return Near(ReadCentre(width, height), colour) && glGetError() == GL_NO_ERROR;
}

// The engine's path: window, probe, selection, context.
struct ContextFixture
{
    DisplayDevice device;
    Window window;
    std::unique_ptr<OpenGLCapabilities> probe;
    std::unique_ptr<OpenGLContext> context;
    const PixelFormatDescription* chosen = nullptr;

    explicit ContextFixture(Int32 samples, Int32U width = 64, Int32U height = 48)
        : device("test monitor", true, 0, 0, DisplayMode(1024, 768, 60, 32)), window(&device)
    {
        WindowConfiguration configuration;
        configuration.SetSize(width, height);
        window.Create(configuration);
        probe = std::make_unique<OpenGLCapabilities>(&device, PixelFormatConfiguration(32, 16, 0));
        chosen = probe->SelectPixelFormat(samples);
        context = std::make_unique<OpenGLContext>(&window, chosen);
    }
};
} // namespace

TEST(OpenGLCapabilitiesTest, ListsRealFormatsIncludingFourSamples)
{
    DisplayDevice device("test monitor", true, 0, 0, DisplayMode(1024, 768, 60, 32));
    const PixelFormatConfiguration minimum(32, 16, 0);
    OpenGLCapabilities probe(&device, minimum);
    ASSERT_GE(probe.GetPixelFormatCount(), 1u);
    EXPECT_GE(probe.GetMaxSamples(), 4u);
    bool fourSamples = false;
    Int32U largest = 0;
    for (Int32U i = 0; i < probe.GetPixelFormatCount(); ++i)
    {
        const PixelFormatDescription& format = probe.GetPixelFormat(i);
        EXPECT_GE(format.colorBits, 32u);
        EXPECT_GE(format.depthBits, 16u);
        EXPECT_NE(format.index, 0);
        fourSamples |= format.samples == 4;
        largest = std::max(largest, format.samples);
    }
    EXPECT_TRUE(fourSamples);
    EXPECT_EQ(probe.GetMaxSamples(), largest);

    // The probe gives back its window, context and SDL video.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);

    const GLCaps& caps = GetGLCaps();
    ASSERT_TRUE(caps.initialized);
    EXPECT_TRUE(caps.HasVersion(1, 5)) << caps.version.GetBuffer();
    EXPECT_TRUE(caps.framebufferObject);
    EXPECT_TRUE(caps.shaderObjects && caps.vertexShader && caps.fragmentShader);
    EXPECT_TRUE(caps.multisample);
    EXPECT_TRUE(caps.drawRangeElements);
    EXPECT_TRUE(caps.textureRectangle);
    EXPECT_TRUE(caps.formatQuery && caps.sampleQuery);
}

TEST(OpenGLCapabilitiesTest, ListsOnlyFormatsMeetingTheMinimum)
{
    DisplayDevice device("test monitor", true, 0, 0, DisplayMode(1024, 768, 60, 32));
    const PixelFormatConfiguration minimums[] = {
        PixelFormatConfiguration(32, 24, 8),
        PixelFormatConfiguration(24, 0, 0),
        PixelFormatConfiguration(16, 32, 0),
    };
    for (const PixelFormatConfiguration& minimum : minimums)
    {
        OpenGLCapabilities probe(&device, minimum);
        EXPECT_GE(probe.GetPixelFormatCount(), 1u);
        for (Int32U i = 0; i < probe.GetPixelFormatCount(); ++i)
        {
            const PixelFormatDescription& format = probe.GetPixelFormat(i);
            EXPECT_GE(format.colorBits, minimum.GetColorBits());
            EXPECT_GE(format.depthBits, minimum.GetDepthBits());
            EXPECT_GE(format.stencilBits, minimum.GetStencilBits());
        }
    }
    // Nothing offers 64 colour bits: an empty list, which is not the probe's error.
    OpenGLCapabilities none(&device, PixelFormatConfiguration(64, 24, 8));
    EXPECT_EQ(none.GetPixelFormatCount(), 0u);
    EXPECT_EQ(none.GetMaxSamples(), 0u);
    EXPECT_EQ(none.SelectPixelFormat(0), nullptr);
}

// A context made from the chosen format has that format and draws: cleared colours read back.
TEST(OpenGLContextTest, ClearsToAColourThatReadsBack)
{
    for (Int32 samples : {0, 4})
    {
        SCOPED_TRACE(samples);
        ContextFixture fixture(samples);
        ASSERT_NE(fixture.chosen, nullptr);
        ASSERT_EQ(fixture.chosen->samples, Int32U(samples));
        OpenGLContext& context = *fixture.context;
        EXPECT_EQ(context.GetDeviceContext(), nullptr);
        context.Initialize();
        EXPECT_NE(context.GetDeviceContext(), nullptr);
        EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr); // Initialize does not make it current
        // The window may have been made again for the format: same place, size, visibility.
        int x = 0, y = 0, width = 0, height = 0;
        SDL_GetWindowPosition(fixture.window.GetHandle(), &x, &y);
        SDL_GetWindowSize(fixture.window.GetHandle(), &width, &height);
        EXPECT_EQ(x, (1024 - 64) / 2);
        EXPECT_EQ(y, (768 - 48) / 2);
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 48);
        EXPECT_TRUE(SDL_GetWindowFlags(fixture.window.GetHandle()) & SDL_WINDOW_HIDDEN);
        EXPECT_EQ(context.GetDeviceContext(), fixture.window.GetHandle());
        EXPECT_EQ(context.GetCurrentPixelFormat()->GetColorBits(), fixture.chosen->colorBits);
        EXPECT_EQ(context.GetCurrentPixelFormat()->GetDepthBits(), fixture.chosen->depthBits);
        EXPECT_EQ(context.GetCurrentPixelFormat()->GetStencilBits(), fixture.chosen->stencilBits);

        context.Lock();
        GLint glSamples = -1, depthBits = -1;
        glGetIntegerv(GL_SAMPLES, &glSamples);
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        EXPECT_EQ(glSamples, samples);
        EXPECT_EQ(depthBits, GLint(fixture.chosen->depthBits));
        EXPECT_TRUE(ClearAndCheck(64, 48, {64, 128, 191, 255}));
        EXPECT_TRUE(ClearAndCheck(64, 48, {250, 5, 30, 255}));
        context.SwapBuffers();
        context.Unlock();
        EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
        context.Release();
        EXPECT_EQ(context.GetDeviceContext(), nullptr);
        context.Release(); // nothing left to release
    }
}

// Two threads take turns with the one context through Lock/Unlock, as the loading screen and
// the loader do.
TEST(OpenGLContextTest, TwoThreadsShareTheContextThroughItsLock)
{
    ContextFixture fixture(0);
    OpenGLContext& context = *fixture.context;
    context.Initialize();

    std::mutex mutex;
    std::condition_variable turnChanged;
    int turn = 0;
    const int turns = 20;
    int drawnCorrectly = 0;
    bool leftCurrent = false;
    auto run = [&](int parity) {
        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock(mutex);
                turnChanged.wait(lock, [&] { return turn >= turns || turn % 2 == parity; });
                if (turn >= turns)
                    return;
            }
            context.Lock();
            const int value = 10 * (turn + 1);
            const bool ok = ClearAndCheck(64, 48, {value, 255 - value, parity * 200, 255});
            context.SwapBuffers();
            context.Unlock();
            leftCurrent |= SDL_GL_GetCurrentContext() != nullptr;
            std::lock_guard<std::mutex> lock(mutex);
            drawnCorrectly += ok;
            ++turn;
            turnChanged.notify_all();
        }
    };
    std::thread main(run, 0), loader(run, 1);
    main.join();
    loader.join();
    EXPECT_EQ(drawnCorrectly, turns);
    EXPECT_FALSE(leftCurrent);

    // The lock is recursive, and an unbalanced Unlock does not free someone else's lock.
    context.Lock();
    context.Lock();
    context.Unlock();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    context.Unlock();
    std::thread stray([&] { context.Unlock(); });
    stray.join();
    context.Lock();
    EXPECT_TRUE(ClearAndCheck(64, 48, {1, 2, 3, 255}));
    context.Unlock();
}

// What the loading step relies on when something fails with the context shared: a scoped lock
// gives the lock back when an error leaves its scope, UnlockAll gives back every hold a thread
// forgot, and an abandoned context ends the other thread's wait with the error instead of a
// hang.
TEST(OpenGLContextTest, ErrorsNeverLeaveTheOtherThreadWaiting)
{
    ContextFixture fixture(0);
    OpenGLContext& context = *fixture.context;
    context.Initialize();

    // Takes the lock on another thread and draws; what it saw, or "timeout" when the lock
    // stayed held (the holder then frees it, so the thread can still be joined).
    auto otherThreadDraws = [&]() -> std::string {
        std::promise<std::string> result;
        std::future<std::string> outcome = result.get_future();
        std::thread other([&] {
            try
            {
                DisplayContextLock lock(context);
                result.set_value(ClearAndCheck(64, 48, {9, 99, 199, 255}) ? "drew" : "bad pixels");
            }
            catch (const Exception& e)
            {
                result.set_value(e.GetMessage().GetBuffer());
            }
        });
        std::string seen = "timeout";
        if (outcome.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
            seen = outcome.get();
        context.UnlockAll();
        other.join();
        return seen;
    };

    try
    {
        DisplayContextLock outer(context);
        DisplayContextLock inner(context);
        throw RunTimeException("drawing failed");
    }
    catch (const RunTimeException&)
    {
    }
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(otherThreadDraws(), "drew");

    context.Lock();
    context.Lock();
    context.UnlockAll();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(otherThreadDraws(), "drew");
    context.UnlockAll(); // holding nothing: no effect

    // The other thread waits for the lock (or comes to it late) while this one fails and
    // abandons the context.
    std::string seen;
    context.Lock();
    std::thread other([&] {
        try
        {
            DisplayContextLock lock(context);
            seen = "drew";
        }
        catch (const Exception& e)
        {
            seen = e.GetMessage().GetBuffer();
        }
    });
    try
    {
        throw RunTimeException("loading failed");
    }
    catch (...)
    {
        context.Abandon(std::current_exception());
    }
    context.Unlock();
    other.join();
    EXPECT_EQ(seen, "loading failed");
    EXPECT_TRUE(context.IsAbandoned());
    EXPECT_THROW(context.Lock(), RunTimeException);
    context.Abandon(nullptr);
    EXPECT_EQ(otherThreadDraws(), "drew");
}

TEST(OpenGLContextTest, VSyncWithoutSwapControlChangesNothing)
{
    ContextFixture fixture(0);
    OpenGLContext& context = *fixture.context;
    context.Initialize();
    context.Lock();
    const int before = SDL_GL_GetSwapInterval();
    EXPECT_NO_THROW(context.EnableVSync(true));
    if (!GetGLCaps().swapControl)
    {
        EXPECT_EQ(SDL_GL_GetSwapInterval(), before);
    }
    else
    {
        EXPECT_EQ(SDL_GL_GetSwapInterval(), 1);
    }
    EXPECT_NO_THROW(context.EnableVSync(false));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    context.Unlock();
}

TEST(OpenGLContextTest, MultisampleSwitchesInTheCurrentContext)
{
    ContextFixture fixture(4);
    OpenGLContext& context = *fixture.context;
    context.Initialize();
    context.EnableMultisample(true); // nothing current: nothing to switch, no crash
    context.Lock();
    context.EnableMultisample(false);
    EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE));
    context.EnableMultisample(true);
    EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE));
    context.Unlock();
}

TEST(OpenGLContextTest, InitializeFailuresGiveEverythingBack)
{
    DisplayDevice device("test monitor", true, 0, 0, DisplayMode(1024, 768, 60, 32));
    {
        Window never(&device);
        OpenGLContext context(&never, nullptr);
        try
        {
            context.Initialize();
            FAIL() << "no window, no context";
        }
        catch (const RunTimeException& e)
        {
            EXPECT_EQ(e.GetMessage(), "OpenGL initialization failed");
        }
    }

    // A format the platform does not have (no such config id; no 64-sample config either).
    Window window(&device);
    window.Create(WindowConfiguration());
    SDL_Window* before = window.GetHandle();
    PixelFormatDescription missing(32, 8, 24, 8, 64, 0x7ffffff0);
    OpenGLContext context(&window, &missing);
    try
    {
        context.Initialize();
        FAIL() << "the format does not exist";
    }
    catch (const RunTimeException& e)
    {
        EXPECT_EQ(e.GetMessage(), "can't set the pixel format");
    }
    EXPECT_FALSE(context.IsInitialized());
    EXPECT_EQ(context.GetDeviceContext(), nullptr);
    EXPECT_EQ(window.GetHandle(), before); // the window keeps its native window
    window.Destroy();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// Either side may go first: a context outliving its window, or the reverse, is safe.
TEST(OpenGLContextTest, SurvivesEitherDestructionOrder)
{
    {
        ContextFixture fixture(0);
        fixture.context->Initialize();
        fixture.window.Destroy();
        EXPECT_NO_THROW(fixture.context->Release());
    }
    {
        DisplayDevice device("test monitor", true, 0, 0, DisplayMode(1024, 768, 60, 32));
        auto window = std::make_unique<Window>(&device);
        window->Create(WindowConfiguration());
        OpenGLCapabilities probe(&device, PixelFormatConfiguration(32, 16, 0));
        OpenGLContext context(window.get(), probe.SelectPixelFormat(0));
        context.Initialize();
        EXPECT_EQ(context.GetWindow(), window.get());
        window.reset();
        EXPECT_EQ(context.GetWindow(), nullptr);
        context.Lock(); // no window: nothing to make current
        context.SwapBuffers();
        context.Unlock();
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}
