// The host's accessors and the way engine exceptions cross the interpreter.
#include "core/StopRequest.h"
#include "script/ScriptBoundary.h"
#include "script/ScriptHost.h"
#include "support/RunChunk.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <string>

namespace
{
void OpenStandard(lua_State* L)
{
    luaL_openlibs(L);
}

// A binding that throws the engine exception named by its argument.
int Throwing(lua_State* L)
{
    return ScriptBoundary(L, [&]() -> int { throw LogicException(luaL_checkstring(L, 1)); });
}

int ReadInteger(lua_State* L)
{
    return ScriptBoundary(L, [&] {
        lua_pushnumber(L, ScriptHost::FromState(L)->GetInteger(1));
        return 1;
    });
}

struct HostFixture : ::testing::Test
{
    ScriptHost host{OpenStandard};
    lua_State* L = host.GetState();

    void SetUp() override
    {
        lua_register(L, "throwing", Throwing);
        lua_register(L, "readInteger", ReadInteger);
    }

    std::string RunExpectingEngineError(const char* chunk) { return EngineErrorOf(host, chunk); }
};
} // namespace

TEST_F(HostFixture, EngineExceptionEndsTheScriptWhateverWrapsTheCall)
{
    const char* chunks[] = {
        "throwing('plain')",
        "local ok, e = pcall(throwing, 'plain') ; done = true",
        "xpcall(function() throwing('plain') end, function(m) return m end) ; done = true",
        "local co = coroutine.create(function() throwing('plain') end)\n"
        "coroutine.resume(co) ; done = true",
        "coroutine.wrap(function() pcall(throwing, 'plain') end)() ; done = true",
        "pcall(pcall, throwing, 'plain') ; done = true",
    };
    for (const char* chunk : chunks)
    {
        EXPECT_EQ(RunExpectingEngineError(chunk), "plain") << chunk;
        lua_getglobal(L, "done");
        EXPECT_TRUE(lua_isnil(L, -1)) << chunk << ": the script went on after the error";
        lua_pop(L, 1);
    }
}

// Endless scripts end on the time limit, on the process's stop request and on the poll, however
// they try to catch the error; after the call, the host runs scripts again.
TEST_F(HostFixture, EndlessScriptsAreInterruptedWhateverWrapsTheLoop)
{
    const char* chunks[] = {
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "xpcall(function() while true do end end, function(m) while true do end end)",
        "local co = coroutine.create(function() while true do end end)\n"
        "while true do coroutine.resume(co) end",
    };
    static bool s_bPollStops = false;
    host.SetInterruptPoll([](void*) { return s_bPollStops; }, nullptr);
    const struct
    {
        const char* by;
        std::function<void()> arrange, reset;
        std::string message;
    } ways[] = {
        {"time limit", [&] { host.SetTimeLimit(0.2); }, [&] { host.SetTimeLimit(0); },
         "the script ran longer than 0.2 s in one call (endless loop?)"},
        {"stop request", [] { RequestStop(); }, [] { ClearStopRequest(); },
         "the script was stopped"},
        {"poll", [] { s_bPollStops = true; }, [] { s_bPollStops = false; },
         "the script was stopped"},
    };
    for (const auto& way : ways)
        for (const char* chunk : chunks)
        {
            way.arrange();
            EXPECT_EQ(RunExpectingEngineError(chunk), way.message) << way.by << ": " << chunk;
            way.reset();
            EXPECT_EQ(host.RunString("done = 1", "test"), 0) << way.by << ": " << chunk;
        }
    host.SetInterruptPoll(nullptr, nullptr);
}

// The limit counts the script's own processor time: a call that mostly waits (here on a child
// process, as it would on a busy machine or the GL driver) runs past the limit in wall time and
// is not cut; the loop after the wait still runs Lua code, so the hook does look.
TEST_F(HostFixture, TimeLimitCountsTheScriptsProcessorTimeNotWaiting)
{
    host.SetTimeLimit(0.2);
    EXPECT_EQ(host.RunString("os.execute('sleep 0.4') local n = 0 for i = 1, 1e6 do n = n + i end",
                             "test"),
              0);
    EXPECT_EQ(RunExpectingEngineError("while true do end"),
              "the script ran longer than 0.2 s in one call (endless loop?)");
    host.SetTimeLimit(0);
}

TEST_F(HostFixture, ScriptErrorsStayOrdinary)
{
    EXPECT_EQ(host.RunString("ok, msg = pcall(error, 'boom')", "test"), 0);
    lua_getglobal(L, "msg");
    EXPECT_STREQ(lua_tostring(L, -1), "boom");
    EXPECT_NE(host.RunString("error('x')", "test"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "[string \"test\"]:1: x");
    EXPECT_NE(host.RunString("this is not lua", "test"), 0);
}

TEST_F(HostFixture, AccessorsThrowTheirVerifMessages)
{
    EXPECT_EQ(RunExpectingEngineError("readInteger('x')"),
              "Verif lua_isnumber(m_pState, nIndex) failed.");
    EXPECT_EQ(RunExpectingEngineError("assert(readInteger(-12.9) == -12)"), "");
    EXPECT_EQ(RunExpectingEngineError("assert(readInteger('7.5') == 7)"), "");
    EXPECT_EQ(RunExpectingEngineError("assert(readInteger(1e300) == 2147483647)"), "");

    lua_newuserdata(L, 4); // too small to hold a module object
    EXPECT_THROW(host.GetUserdata(-1), RunTimeException);
    lua_pushnumber(L, 1);
    try
    {
        host.GetUserdata(-1);
        FAIL();
    }
    catch (const RunTimeException& e)
    {
        EXPECT_STREQ(e.GetMessage().GetBuffer(), "Verif lua_isuserdata(m_pState, nIndex) failed.");
    }
}

TEST(ScriptBoundaryWithoutHost, EngineExceptionBecomesAScriptErrorWithItsMessage)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "throwing", Throwing);
    ASSERT_EQ(luaL_dostring(L, "ok, msg = pcall(throwing, 'from engine')"), 0);
    lua_getglobal(L, "msg");
    EXPECT_STREQ(lua_tostring(L, -1), "from engine");
    lua_close(L);
}
