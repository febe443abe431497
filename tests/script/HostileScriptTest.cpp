// Scripts written to break the module: objects freed while something still points into them,
// collectors called by hand, finalizers deleting the arguments of a running call, parent chains
// deeper than any stack, texts longer than an int counts. Each must end with its specified
// outcome or a clear error, never a crash (the sanitizer tree runs them too).
#include "core/Exception.h"
#include "script/DemoClasses.h"
#include "script/LuaWrapper.h"
#include "script/ScriptHost.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cctype>
#include <ostream>
#include <string>

namespace
{
// Opener for the hosts of these tests: the standard libraries, then the engine module under the
// global LuaWrapper that the chunks use. The pop removes the value the module's opener leaves on
// the stack.
void OpenLibraries(lua_State* L)
{
    luaL_openlibs(L);
    luaopen_LuaWrapper(L);
    lua_pop(L, 1);
}

// A script error is not an outcome here: a chunk that expects one catches it with pcall and
// asserts on its text.
enum class Outcome
{
    Runs,        // the chunk ends normally (its own asserts hold)
    EngineError, // a fatal engine error with the given message
};

// One row: a chunk that runs in a host of its own, with the outcome it must have. name also
// becomes the test's name through ReplayName, so it has to stay distinct once spaces and
// punctuation are removed.
struct Replay
{
    const char* name;
    const char* chunk;
    Outcome outcome;
    const char* message;
};

// A finalizer that deletes (or collects by hand) `victim` at the next collection step, with the
// collector running at every allocation, then the call in the middle of which it fires.
#define MIDCALL(release, call)                                                                     \
    "local W = LuaWrapper\n"                                                                       \
    "collectgarbage('setpause', 0)\n"                                                              \
    "for i = 1, 300 do\n"                                                                          \
    "  victim = " release "\n"                                                                     \
    "  local p = newproxy(true)\n"                                                                 \
    "  getmetatable(p).__gc = function() RELEASE(victim) end\n"                                    \
    "  p = nil\n"                                                                                  \
    "  local ok, r = pcall(" call ")\n"                                                            \
    "end\n"

// In the MIDCALL rows the macro's first argument makes the victim; the releasing is done by the
// global RELEASE, which a chunk sets beforehand. A pause of 0 starts new collection cycles without
// waiting, so the dropped proxy's finalizer can fire at an allocation inside the call, and 300
// rounds let it fire at different points. The result of pcall is ignored: success and a script
// error are both accepted. The String row multiplies 65536 characters by a 32768-character
// replacement: 2147483648, one more than a 32-bit int holds.
const Replay kReplays[] = {
    {"GetParent of a deleted held parent keeps it alive",
     "local W = LuaWrapper\n"
     "local c, p = W.Reference3Df(), W.Reference3Df()\n"
     "p:SetPosition(5, 0, 0)\n"
     "c:SetParent(p)\n"
     "W.delete_Reference3Df(p)\n"
     "local q = c:GetParent()\n"
     "c, p = nil, nil\n"
     "collectgarbage() collectgarbage()\n"
     "q:SetPosition(1, 2, 3)\n"
     "assert(q:Position():X() == 1)",
     Outcome::Runs, nullptr},
    {"a deleted parent still moves its child",
     "local W = LuaWrapper\n"
     "local c, p = W.Reference3Df(), W.Reference3Df()\n"
     "p:SetPosition(5, 0, 0) c:SetParent(p)\n"
     "W.delete_Reference3Df(p) p = nil\n"
     "collectgarbage() collectgarbage()\n"
     "assert(c:Position():X() == 5)\n"
     "assert(c:GetParent():Position():X() == 5)",
     Outcome::Runs, nullptr},
    {"collector by hand under an Address() pointer",
     "local W = LuaWrapper\n"
     "local v = W.Vector3Df(1, 2, 3)\n"
     "local p = v:Address()\n"
     "getmetatable(v).__gc(v)\n"
     "v = nil collectgarbage() collectgarbage()\n"
     "W.Quaternionf_GetAxisAngle(W.Quaternionf(), W.Vector3Df(), p)",
     Outcome::Runs, nullptr},
    {"collector by hand on a parent",
     "local W = LuaWrapper\n"
     "local c, p = W.Reference3Df(), W.Reference3Df()\n"
     "p:SetPosition(0, 7, 0) c:SetParent(p)\n"
     "getmetatable(p).__gc(p)\n"
     "p = nil collectgarbage() collectgarbage()\n"
     "assert(c:Position():Y() == 7)",
     Outcome::Runs, nullptr},
    {"collector by hand on a lone object empties it",
     "local W = LuaWrapper\n"
     "local v = W.Vector3Df(1, 2, 3)\n"
     "getmetatable(v).__gc(v)\n"
     "getmetatable(v).__gc(v)\n"
     "local ok, e = pcall(v.X, v)\n"
     "assert(not ok and e:find('argument 1 incorrect/missing'))\n"
     "W.delete_Vector3Df(v)",
     Outcome::Runs, nullptr},
    {"finalizer deletes the arguments of __add",
     "RELEASE = LuaWrapper.delete_Vector3Df\n" MIDCALL("W.Vector3Df(1, 2, 3)",
                                                       "W.Vector3Df___add, victim, victim"),
     Outcome::Runs, nullptr},
    {"finalizer collects the arguments of __add by hand",
     "RELEASE = function(v) getmetatable(v).__gc(v) end\n" MIDCALL(
         "W.Vector3Df(1, 2, 3)", "W.Vector3Df___add, victim, victim"),
     Outcome::Runs, nullptr},
    {"finalizer deletes the String behind GetBuffer",
     "RELEASE = LuaWrapper.delete_String\n" MIDCALL("W.String(string.rep('t', 200))",
                                                    "W.String_GetBuffer, victim"),
     Outcome::Runs, nullptr},
    {"finalizer deletes the String behind tostring",
     "RELEASE = LuaWrapper.delete_String\n" MIDCALL("W.String(string.rep('t', 200))",
                                                    "tostring, victim"),
     Outcome::Runs, nullptr},
    {"finalizer deletes a parent being held",
     "RELEASE = LuaWrapper.delete_Reference3Df\n"
     "child = LuaWrapper.Reference3Df()\n" MIDCALL(
         "W.Reference3Df()",
         "W.Reference3Df_SetParent, child, victim") "collectgarbage() collectgarbage()\n"
                                                    "child:Position()",
     Outcome::Runs, nullptr},
    {"finalizer deletes the vector behind Address",
     "RELEASE = LuaWrapper.delete_Vector3Df\n" MIDCALL(
         "W.Vector3Df(1, 2, 3)", "W.Vector3Df_Address, victim") "collectgarbage()",
     Outcome::Runs, nullptr},
    {"half a million frames in a chain",
     "local W = LuaWrapper\n"
     "local n = 500000\n"
     "local frames = {}\n"
     "for i = 1, n do frames[i] = W.Reference3Df() frames[i]:SetPosition(1, 0, 0) end\n"
     "for i = 1, n - 1 do frames[i]:SetParent(frames[i + 1]) end\n"
     "local v = W.Vector3Df(0, 0, 0)\n"
     "local bottom, top = frames[1], frames[n]\n"
     "assert(bottom:CoordinatesOf(v):X() == -n)\n"
     "assert(bottom:TransformOf(v):X() == 0)\n"
     "assert(bottom:CoordinatesOfFrom(v, top):X() == -(n - 1))\n"
     "assert(bottom:TransformOfFrom(v, top):X() == 0)\n"
     "assert(bottom:CoordinatesOfIn(v, frames[2]):X() == 1)\n"
     "assert(bottom:Position():X() == n)",
     Outcome::Runs, nullptr},
    {"a String longer than an int counts",
     "local W = LuaWrapper\n"
     "local h = W.String(string.rep('x', 65536))\n"
     "assert(W.String_GetLength(h) == 65536)\n"
     "h:Replace(W.String('x!', 1), W.String(string.rep('y', 32768)))",
     Outcome::EngineError, "String too long"},
};

// GoogleTest finds this by argument-dependent lookup and prints the name when a row fails, in
// place of the bytes of the struct.
void PrintTo(const Replay& replay, std::ostream* out)
{
    *out << replay.name;
}

class HostileScript : public ::testing::TestWithParam<Replay>
{
};

TEST_P(HostileScript, EndsWithItsOutcome)
{
    const Replay& replay = GetParam();
    // Declared outside the try block, because the host and its state are gone by the time the
    // results are checked; the script's error is copied as text for the same reason.
    std::string engineError;
    int status = 0;
    std::string scriptError;
    try
    {
        // A new host per row keeps one script's damage from reaching the next, and the constructor
        // sits inside the try so that an engine exception from opening is caught too.
        ScriptHost host(OpenLibraries);
        status = host.RunString(replay.chunk, "replay");
        if (status != 0)
            scriptError =
                lua_isstring(host.GetState(), -1) ? lua_tostring(host.GetState(), -1) : "?";
    }
    catch (const Exception& e)
    {
        engineError = e.GetMessage().GetBuffer();
    }
    if (replay.outcome == Outcome::Runs)
    {
        // Both checks are needed: when RunString throws, status keeps its initial 0, and only the
        // engine message shows the failure.
        EXPECT_EQ(status, 0) << scriptError;
        EXPECT_EQ(engineError, "");
    }
    else
    {
        // A chunk that ends normally or with a script error leaves engineError empty, which
        // differs from the expected message.
        EXPECT_EQ(engineError, replay.message) << scriptError;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names: "a String longer than an
// int counts" becomes aStringlongerthananintcounts.
std::string ReplayName(const ::testing::TestParamInfo<Replay>& info)
{
    std::string name;
    // The cast in the loop is needed since isalnum is undefined for negative char values.
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Replays, HostileScript, ::testing::ValuesIn(kReplays), ReplayName);
} // namespace

namespace
{
// A fatal engine error raised by a finalizer while the state closes reaches whoever closes it.
TEST(HostileScriptAtClose, AFinalizersEngineErrorIsRethrownByClose)
{
    ScriptHost host(OpenLibraries);
    // The global kept holds the proxy, so its finalizer waits until the state closes. The pcall in
    // it does not stop the error: inverting a fresh matrix raises an engine exception, which
    // script code cannot catch.
    ASSERT_EQ(host.RunString("local p = newproxy(true)\n"
                             "getmetatable(p).__gc = function()\n"
                             "  pcall(LuaWrapper.Matrix4x4f_Invert, LuaWrapper.Matrix4x4f())\n"
                             "end\n"
                             "kept = p",
                             "replay"),
              0);
    try
    {
        host.Close();
        FAIL() << "the error vanished";
    }
    catch (const Exception& e)
    {
        EXPECT_STREQ(e.GetMessage().GetBuffer(), "Matrix is not invertible!");
    }
    // The state is gone although Close threw, and a second Close on the closed host has to be
    // harmless, as does the destructor that follows.
    EXPECT_EQ(host.GetState(), nullptr);
    host.Close();
}

// A closing state never finalizes what its finalizers make; the host destroys those objects once
// the state is gone (the sanitizer tree reports any that leak).
TEST(HostileScriptAtClose, ObjectsMadeByFinalizersAtCloseAreDestroyed)
{
    ScriptHost host([](lua_State* L) {
        // The demo classes are added because the finalizer also makes a ColorScheme.
        OpenLibraries(L);
        RegisterDemoClasses(L);
    });
    // The finalizer leaves several kinds of objects behind: some held in a global table, the
    // String resulting from +, a frame held as a parent by another frame, and a vector already
    // deleted by hand, which must not be destroyed a second time.
    ASSERT_EQ(host.RunString("local p = newproxy(true)\n"
                             "getmetatable(p).__gc = function()\n"
                             "  made = { LuaWrapper.Vector3Df(1, 2, 3), LuaWrapper.Matrix4x4f(),\n"
                             "           LuaWrapper.String('x') + LuaWrapper.String('y'),\n"
                             "           ColorScheme() }\n"
                             "  local q = LuaWrapper.Reference3Df()\n"
                             "  q:SetParent(LuaWrapper.Reference3Df())\n"
                             "  LuaWrapper.delete_Vector3Df(LuaWrapper.Vector3Df())\n"
                             "end\n"
                             "kept = p",
                             "replay"),
              0);
    // With kept alive until now, the finalizer first runs inside this call; an exception from it
    // would fail the test.
    host.Close();
    EXPECT_EQ(host.GetState(), nullptr);
}
} // namespace
