// Effects driven by scripts that try to break them: a colour scheme collected under the effect
// that reads it, presets switched faster than the spine moves, texts that would size the spine.
// Each replay runs a few frames and must end without an engine error (and, in the sanitizer
// tree, without touching freed memory). Shaders named for the wrong stage end with a clear
// engine error.
#include "EffectsFixture.h"
#include "PostEffectsFixture.h"

#include "effects/RibbonEffect.h"
#include "effects/RibbonSpine.h"

#include <cctype>
#include <ostream>
#include <string>

namespace
{
struct Replay
{
    const char* name;
    const char* setup;
    const char* frame; // run once per frame, with the frame's number in i
    int frames;
};

const Replay kReplays[] = {
    {"Grappe2 reads a collected scheme",
     "g = EffectFactory():create('Grappe2')\n"
     "do local s = ColorScheme() s:push(LuaWrapper.Vector3Df(1, 0, 0)) g:set('color', s) end\n"
     "collectgarbage() collectgarbage()",
     "g:display(ctx) collectgarbage()", 6},
    {"Ribbon reads a collected scheme",
     "g = EffectFactory():create('Ribbon')\n"
     "do local s = ColorScheme() s:push(LuaWrapper.Vector3Df(0, 1, 0)) g:set('color', s) end\n"
     "collectgarbage() collectgarbage()",
     "g:set('geo', i % 2) g:display(ctx) collectgarbage()", 6},
    {"a replaced scheme may go",
     "g = EffectFactory():create('Grappe2')\n"
     "for k = 1, 3 do local s = ColorScheme() s:push(LuaWrapper.Vector3Df(k, 0, 0)) g:set('color', s) end\n"
     "collectgarbage() collectgarbage()",
     "g:display(ctx)", 3},
    {"geo switched every frame on path 1", "g = EffectFactory():create('Ribbon') g:set('path', 1)",
     "g:set('geo', i % 2) g:display(ctx)", 12},
    {"geo switched every frame on path 2", "g = EffectFactory():create('Ribbon') g:set('path', 2)",
     "g:set('geo', i % 2) g:display(ctx)", 12},
    {"geo switched every frame on path 3", "g = EffectFactory():create('Ribbon') g:set('path', 3)",
     "g:set('geo', i % 2) g:display(ctx)", 12},
    {"geo switched twice within a frame", "g = EffectFactory():create('Ribbon') g:set('path', 1)",
     "g:set('geo', 1) g:display(ctx) g:set('geo', 0) g:display(ctx)", 6},
    {"a text of four million characters",
     "g = EffectFactory():create('Ribbon')\n"
     "g:set('geo', -1) g:set('text', string.rep('x', 4e6))",
     "g:display(ctx)", 2},
};

void PrintTo(const Replay& replay, std::ostream* out)
{
    *out << replay.name;
}

class HostileEffectScript : public ScriptedEffectsFixture,
                            public ::testing::WithParamInterface<Replay>
{
};

TEST_P(HostileEffectScript, RunsItsFrames)
{
    const Replay& replay = GetParam();
    ASSERT_EQ(EngineError(replay.setup), "");
    for (int i = 0; i < replay.frames; ++i)
    {
        context.SetDeltaTime(0.02);
        context.SetElapsedTime(0.02 * i);
        ASSERT_EQ(EngineError("i = " + std::to_string(i) + "\n" + replay.frame), "")
            << "frame " << i;
        ASSERT_EQ(lua_gettop(L), 0) << lua_tostring(L, -1);
    }
    // No input makes the spine outgrow its limit.
    lua_getglobal(L, "g");
    if (auto* ribbon = dynamic_cast<RibbonEffect*>(ScriptBinding<Effect>::Check(L, -1)))
    {
        EXPECT_LE(ribbon->GetSpine().GetNodeCount(), RibbonSpine::s_nMaxNodes);
    }
    lua_settop(L, 0);
}

std::string ReplayName(const ::testing::TestParamInfo<Replay>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Replays, HostileEffectScript, ::testing::ValuesIn(kReplays), ReplayName);

// The scheme an effect holds stays the one it reads: its colours after the script let go of it.
TEST_F(HostileEffectScript, AHeldSchemeKeepsItsColours)
{
    Run("g = EffectFactory():create('Ribbon')\n"
        "do local s = ColorScheme() s:push(LuaWrapper.Vector3Df(0, 1, 0)) g:set('color', s) end\n"
        "collectgarbage() collectgarbage()\n"
        "for k = 1, 50 do local t = ColorScheme() t:push(LuaWrapper.Vector3Df(1, 0, 0)) end\n"
        "collectgarbage()\n"
        "g:display(ctx)");
    auto* ribbon = EffectAt<RibbonEffect>("g");
    ASSERT_NE(ribbon, nullptr);
    ASSERT_GT(ribbon->GetTemplate().Colours().GetSize(), 0u);
    const Int32U colour = ribbon->GetTemplate().Colours()[0];
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&colour);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 255);
    EXPECT_EQ(bytes[2], 0);
}

// Found by fuzz_demo_effects: a shader text built once for one stage and then named for the other
// passed its compile (the driver's shader cache knew the text) and the link read freed memory.
using HostileShaderScript = PostEffectsFixture;

TEST_F(HostileShaderScript, ATextNamedForTheOtherStageIsACompileError)
{
    ASSERT_EQ(EngineError("f:create('Shader', 'quad.vs', 'tint.ps')"), "");
    const struct
    {
        const char* vertex;
        const char* fragment;
        const char* prefix;
    } cases[] = {
        {"tint.ps", "tint.ps", "Vertex shader compilation failed : "},
        {"quad.vs", "quad.vs", "Pixel shader compilation failed : "},
    };
    for (const auto& c : cases)
    {
        const std::string message = EngineError(std::string("f:create('Shader', '") + c.vertex +
                                                "', '" + c.fragment + "')");
        EXPECT_EQ(message.rfind(c.prefix, 0), 0u)
            << c.vertex << " + " << c.fragment << ": " << message;
    }
    // The right stages still build.
    EXPECT_EQ(EngineError("f:create('Shader', 'quad.vs', 'tint.ps')"), "");
}
} // namespace
