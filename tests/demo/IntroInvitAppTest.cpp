// The demo application in this process, with the launcher replaced by its defaults (an 800 x 600
// window, music on but no music file): the time base, the background, the script's frame
// function through resume, a failing script, and warm frames of the placeholder scene
// allocating nothing.
#include "application/Entry.h"
#include "demo/IntroInvitApp.h"
#include "display/OpenGL.h"
#include "script/ScriptHost.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>

namespace
{
// Every C++ allocation of the process: warm frames must add none.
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
// The nothrow forms too (the GL driver's shader compiler uses them): every block these deletes
// free must come from malloc.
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

// What one run does: how many frames, and a look after each of them.
struct RunPlan
{
    int frames = 1;
    std::function<void(IntroInvitApp&, int frame)> afterFrame;
};

RunPlan g_plan;

class TestIntro : public IntroInvitApp
{
public:
    explicit TestIntro(ArgumentList* arguments) : IntroInvitApp(arguments) {}

protected:
    bool RunLauncher() override { return true; }

    void Frame() override
    {
        IntroInvitApp::Frame();
        ++m_frames;
        if (g_plan.afterFrame)
            g_plan.afterFrame(*this, m_frames);
        if (m_frames >= g_plan.frames)
            Quit();
    }

private:
    int m_frames = 0;
};

std::string g_error;

void Record(const char* caption, const char* text)
{
    g_error = std::string(caption) + ": " + text;
}

class IntroInvitAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No sound card on test machines; the music file is absent anyway.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_folder = MakeTestScratchFolder(std::string(CORVALIS_BINARY_DIR) + "/test-scratch");
        std::filesystem::create_directories(m_folder + "/data");
        std::filesystem::copy_file(std::string(CORVALIS_BINARY_DIR) + "/data/data.wdt",
                                   m_folder + "/data/data.wdt");
        m_previous = std::filesystem::current_path();
    }

    void TearDown() override
    {
        std::filesystem::current_path(m_previous);
        g_plan = RunPlan();
    }

    void UseScript(const std::string& source) { WriteBytes(m_folder + "/data/demo.luac", source); }

    // The placeholder scene (tests/support), whose frames are all alike after its first second.
    void UsePlaceholderScript()
    {
        std::filesystem::copy_file(std::string(CORVALIS_SOURCE_DIR) +
                                       "/tests/support/placeholder-demo.lua",
                                   m_folder + "/data/demo.luac");
    }

    // Runs the program's chain from the scratch folder; the exit code.
    int Run()
    {
        g_error.clear();
        std::filesystem::current_path(m_folder);
        int code = RunApplication<TestIntro>("", Record);
        std::filesystem::current_path(m_previous);
        return code;
    }

    std::string m_folder;
    std::filesystem::path m_previous;
};

// Numbers and booleans of the script's globals, read between frames.
double GlobalNumber(IntroInvitApp& app, const char* name)
{
    lua_State* L = app.GetScriptHost()->GetState();
    lua_getglobal(L, name);
    double value = lua_isboolean(L, -1) ? double(lua_toboolean(L, -1)) : lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

int StackTop(IntroInvitApp& app)
{
    return lua_gettop(app.GetScriptHost()->GetState());
}

bool SameColourRgb(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

uint32_t BackPixel(int x, int y)
{
    unsigned char p[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

TEST(IntroTimeBase, SamplesAndBackground)
{
    EXPECT_EQ(IntroInvitApp::SamplesFromMicroseconds(0), 0u);
    EXPECT_EQ(IntroInvitApp::SamplesFromMicroseconds(1000000), 44400u);
    // 7 341 780 samples at 44 400 a second: 165 355 405.4 microseconds.
    EXPECT_EQ(IntroInvitApp::SamplesFromMicroseconds(165355405), 7341779u);
    EXPECT_EQ(IntroInvitApp::SamplesFromMicroseconds(165355406), 7341780u);

    const struct
    {
        Int32U samples;
        Float grey;
    } cases[] = {{0, 0.25f},      {673999, 0.25f}, {674000, 1.0f},
                 {6351500, 1.0f}, {6351501, 0.0f}, {7341780, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(IntroInvitApp::BackgroundGrey(c.samples), c.grey) << c.samples;
}

TEST_F(IntroInvitAppTest, TheContextCarriesTimerSamplesAndNoEditModeWithoutMusic)
{
    UseScript("function frame(context)\n"
              "  samples = context:getElapsedSamples()\n"
              "  seconds = context:getElapsedTime()\n"
              "  edit = context:isEditMode()\n"
              "end\n");
    bool checked = false;
    g_plan.frames = 20;
    g_plan.afterFrame = [&](IntroInvitApp& app, int frame) {
        EXPECT_FALSE(app.IsScriptFailed());
        EXPECT_FALSE(app.IsMusicEnabled()) << "no music file: the timer runs the show";
        // Configure asked for the desktop's format before the launcher: its bits, depth 16.
        EXPECT_EQ(app.GetStoredPixelFormat().GetColorBits(),
                  app.GetDisplayDevice()->GetCurrentMode().bitsPerPixel);
        EXPECT_EQ(app.GetStoredPixelFormat().GetDepthBits(), 16u);
        EXPECT_EQ(app.GetStoredPixelFormat().GetStencilBits(), 0u);
        const Int64U elapsed = app.GetTimer().GetElapsedTime().GetValue();
        EXPECT_EQ(GlobalNumber(app, "samples"),
                  double(IntroInvitApp::SamplesFromMicroseconds(elapsed)));
        EXPECT_DOUBLE_EQ(GlobalNumber(app, "seconds"), double(elapsed) / 1e6);
        EXPECT_EQ(GlobalNumber(app, "edit"), 0.0);
        EXPECT_EQ(StackTop(app), 0);
        // The demo's early grey, 0.25, behind a frame that draws nothing.
        EXPECT_TRUE(SameColourRgb(BackPixel(5, 5), 0x404040)) << std::hex << BackPixel(5, 5);
        checked = frame == 20;
    };
    EXPECT_EQ(Run(), 1) << g_error;
    EXPECT_TRUE(checked);
}

TEST_F(IntroInvitAppTest, AYieldingFrameIsResumedWithTheNextContextAndTheStackStaysBounded)
{
    UseScript("calls, resumed = 0, 0\n"
              "function frame(context)\n"
              "  calls = calls + 1\n"
              "  while true do\n"
              "    context = coroutine.yield(1, 2, 3, context)\n"
              "    resumed = resumed + 1\n"
              "    same = context:getElapsedSamples() >= 0\n"
              "  end\n"
              "end\n");
    g_plan.frames = 40;
    g_plan.afterFrame = [](IntroInvitApp& app, int frame) {
        EXPECT_EQ(StackTop(app), 0) << "frame " << frame;
        if (frame == 40)
        {
            EXPECT_EQ(GlobalNumber(app, "calls"), 1.0)
                << "frame must not start over while suspended";
            EXPECT_EQ(GlobalNumber(app, "resumed"), 39.0);
            EXPECT_EQ(GlobalNumber(app, "same"), 1.0) << "the resume must pass the context";
        }
    };
    EXPECT_EQ(Run(), 1) << g_error;
}

TEST_F(IntroInvitAppTest, ResultsAndErrorsOfFrameLeaveNothingBehind)
{
    const struct
    {
        const char* what;
        const char* script;
        double calls; // how often frame ran in 30 frames
    } cases[] = {
        {"many results", "calls = 0 function frame() calls = calls + 1 return 1, 2, 3, 4, 5 end",
         30},
        {"an error kills the state: later frames draw the background only",
         "calls = 0 function frame() calls = calls + 1 error('broken frame') end", 1},
        {"no frame function", "calls = 0", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UseScript(c.script);
        g_plan.frames = 30;
        g_plan.afterFrame = [&](IntroInvitApp& app, int frame) {
            EXPECT_EQ(StackTop(app), 0);
            EXPECT_FALSE(app.IsScriptFailed());
            EXPECT_TRUE(SameColourRgb(BackPixel(400, 300), 0x404040));
            if (frame == 30)
            {
                EXPECT_EQ(GlobalNumber(app, "calls"), c.calls);
            }
        };
        EXPECT_EQ(Run(), 1) << g_error;
    }
}

TEST_F(IntroInvitAppTest, AScriptThatCannotRunLeavesFramesWithoutIt)
{
    const struct
    {
        const char* what;
        const char* script; // null: no script file at all
    } cases[] = {
        {"syntax error", "function frame(context) draw( end"},
        {"error while running", "function frame() end error('stop here')"},
        {"missing file", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(m_folder + "/data/demo.luac");
        if (c.script)
            UseScript(c.script);
        int frames = 0;
        g_plan.frames = 10;
        g_plan.afterFrame = [&](IntroInvitApp& app, int) {
            EXPECT_TRUE(app.IsScriptFailed());
            EXPECT_TRUE(SameColourRgb(BackPixel(400, 300), 0x404040));
            ++frames;
        };
        EXPECT_EQ(Run(), 1) << g_error;
        EXPECT_EQ(frames, 10);
    }
}

TEST_F(IntroInvitAppTest, AnEngineErrorInsideTheScriptEndsTheProgram)
{
    // A "Verif" failure is fatal even under pcall: exit -1 with its message.
    UseScript("function frame(context) pcall(context.setStart, context, {}) end");
    g_plan.frames = 5;
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(g_error, "Unhandled exception: Verif lua_isnumber(m_pState, nIndex) failed.");
}

// Finalizers run when the script state closes at the end: the demo context they may use is still
// there, and an engine error one of them raises ends the program like any other.
TEST_F(IntroInvitAppTest, FinalizersRunningAtCloseMeetALiveContextAndReportTheirErrors)
{
    const struct
    {
        const char* finalizer;
        int code;
        const char* error;
    } cases[] = {
        {"kept:setStop(kept:getStart() + 7)", 1, ""},
        {"LuaWrapper.Matrix4x4f_Invert(LuaWrapper.Matrix4x4f())", -1,
         "Unhandled exception: Matrix is not invertible!"},
        {"pcall(LuaWrapper.Matrix4x4f_Invert, LuaWrapper.Matrix4x4f())", -1,
         "Unhandled exception: Matrix is not invertible!"},
    };
    for (const auto& c : cases)
    {
        UseScript(std::string("function frame(context)\n"
                              "  kept = context\n"
                              "  if not proxy then\n"
                              "    proxy = newproxy(true)\n"
                              "    getmetatable(proxy).__gc = function() ") +
                  c.finalizer +
                  " end\n"
                  "  end\n"
                  "end\n");
        g_plan.frames = 2;
        EXPECT_EQ(Run(), c.code) << c.finalizer << ": " << g_error;
        EXPECT_EQ(g_error, c.error) << c.finalizer;
    }
}

TEST_F(IntroInvitAppTest, WarmFramesOfThePlaceholderSceneAllocateNothing)
{
    UsePlaceholderScript();
    const int warm = 30, measured = 1000;
    long atWarm = 0, atEnd = 0;
    g_plan.frames = warm + measured;
    g_plan.afterFrame = [&](IntroInvitApp& app, int frame) {
        if (frame == 1)
        {
            EXPECT_FALSE(app.IsScriptFailed()) << "the placeholder script must load and run";
        }
        if (frame == warm)
            atWarm = g_allocations;
        if (frame == warm + measured)
        {
            atEnd = g_allocations;
            EXPECT_EQ(StackTop(app), 0);
        }
    };
    EXPECT_EQ(Run(), 1) << g_error;
    std::printf("C++ allocations in %d warm frames of the placeholder scene: %ld\n", measured,
                atEnd - atWarm);
    EXPECT_EQ(atEnd - atWarm, 0);
}

} // namespace
