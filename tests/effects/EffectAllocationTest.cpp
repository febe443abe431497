// Per-frame effect calls touch no heap once warm: neither the C++ heap nor the interpreter's,
// over many frames of a camera, a 2D and a 3D layer and a colour layer driven by a script.
#include "EffectsFixture.h"

#include "effects/Camera.h"
#include "effects/ColorLayer.h"
#include "effects/Layer.h"
#include "effects/Texture.h"
#include "script/EffectParameters.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/CountingAllocator.h"

namespace
{
// The interpreter's allocator, counting every request that grows or makes a block.
std::atomic<long> g_scriptAllocations{0};
lua_Alloc g_scriptAllocator = nullptr;
void* g_scriptAllocatorData = nullptr;

void* CountingScriptAllocator(void* ud, void* block, size_t oldSize, size_t newSize)
{
    if (newSize > oldSize)
        ++g_scriptAllocations;
    return g_scriptAllocator(ud, block, oldSize, newSize);
}

using EffectFrameAllocation = ScriptedEffectsFixture;

// Runs the script's frames(n) ten times to warm up, then n more times, counting both heaps.
void ExpectWarmFramesAllocateNothing(lua_State* L, ScriptHost& host, int n)
{
    g_scriptAllocator = lua_getallocf(L, &g_scriptAllocatorData);
    lua_setallocf(L, CountingScriptAllocator, g_scriptAllocatorData);
    auto frames = [&](int count) {
        lua_getglobal(L, "frames");
        lua_pushnumber(L, count);
        ASSERT_EQ(host.Call(1, 0), 0) << lua_tostring(L, -1);
    };
    frames(10);
    const long before = g_allocations.load();
    const long scriptBefore = g_scriptAllocations.load();
    frames(n);
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_EQ(g_scriptAllocations.load() - scriptBefore, 0);
    lua_setallocf(L, g_scriptAllocator, g_scriptAllocatorData);
}

TEST_F(EffectFrameAllocation, WarmDisplayCallsAllocateNothing)
{
    DecodedImage image = MakeImage(100, 60, true, [](Int32U x, Int32U) {
        return Rgb{int(x), 0, 0};
    });
    Texture texture(image);
    Camera camera;
    Layer layer(&texture);
    ColorLayer colourLayer, edgeLayer;
    colourLayer.SetAlpha(0.3f);
    edgeLayer.SetEdges(0.55f, 1.15f);
    ScriptBinding<Effect>::Push(L, &edgeLayer, false);
    lua_setglobal(L, "edgeLayer");
    ScriptBinding<Effect>::Push(L, &camera, false);
    lua_setglobal(L, "camera");
    ScriptBinding<Effect>::Push(L, &layer, false);
    lua_setglobal(L, "layer");
    ScriptBinding<Effect>::Push(L, &colourLayer, false);
    lua_setglobal(L, "colourLayer");
    Run(R"(
        function frames(n)
            for i = 1, n do
                ctx:setStart(i)
                camera:display(ctx)
                layer:display(ctx)
                layer:display(ctx, '2D')
                colourLayer:display(ctx)
                edgeLayer:set('alpha', 0.5 + (i % 2) * 0.1)
                edgeLayer:display(ctx)
                local alpha = layer:get('alpha')
            end
        end
    )");
    ExpectWarmFramesAllocateNothing(L, *host, 500);

    // Both counters count: a new effect and a new script string allocate.
    const long check = g_allocations.load();
    const long scriptCheck = g_scriptAllocations.load();
    delete new ColorLayer();
    lua_setallocf(L, CountingScriptAllocator, g_scriptAllocatorData);
    lua_pushstring(L, "a string the interpreter has not seen");
    lua_setallocf(L, g_scriptAllocator, g_scriptAllocatorData);
    lua_pop(L, 1);
    EXPECT_GT(g_allocations.load(), check);
    EXPECT_GT(g_scriptAllocations.load(), scriptCheck);
}

// Text in all three modes, with its font's display lists, over many frames.
TEST_F(EffectFrameAllocation, WarmTextFramesAllocateNothing)
{
    lua_pushstring(L, CORVALIS_FONT_FILE);
    lua_setglobal(L, "FONT");
    Run(R"(
        local factory = EffectFactory()
        local font = factory:create("Font", FONT, "DejaVu Sans", 0.2)
        local text = factory:create("Text")
        text:set("font", font:get("this"))
        text:set("text", "Corvalis QMX Art Party #01")
        function frames(n)
            for i = 1, n do
                ctx:setStart(i)
                text:display(ctx)
                text:display(ctx, "scroll", 0, i / n)
                text:display(ctx, "jackpot", 0, i / n - 1)
            end
        end
    )");
    ExpectWarmFramesAllocateNothing(L, *host, 300);
}

} // namespace

// Keys looked up in the declared tables, values read, handles checked against the live effects,
// and (in a tool) the same mistakes repeated every frame, once warned about: nothing allocates.
TEST_F(EffectFrameAllocation, WarmKeyCallsAllocateNothingEvenWhenWarning)
{
    SetEffectWarnings(true);
    testing::internal::CaptureStderr();
    Run(R"(
        local f = EffectFactory()
        local camera, layer = f:create("Camera"), f:create("ColorLayer")
        local ribbon, transition = f:create("Ribbon"), f:create("Transition")
        local target = f:create("OffscreenRender", 64, 64)
        local rays = f:create("Sunburst")
        local trimmed, clip = f:create("Transition"), f:create("Clip")
        trimmed:set("trim", true)
        trimmed:set("backdrop", LuaWrapper.Vector3Df(1, 1, 1))
        local v = LuaWrapper.Vector3Df(1, 2, 3)
        function frames(n)
            for i = 1, n do
                camera:set("eye", v)
                rays:set("position", v)
                rays:display(ctx)
                camera:set("fov", 45)
                layer:set("alpha", 0.5)
                ribbon:set("outlineSize", 2)
                ribbon:set("geo", 0)
                transition:set("texture", "a", target)
                transition:set("texture", "b", target:get("texture"))
                transition:display(ctx)
                clip:set("line", 1, 1, 0.5)
                camera:display(ctx)
                clip:action("enable")
                rays:display(ctx)
                clip:action("disable")
                trimmed:set("front", 1, 0, 0.25)
                trimmed:set("texture", "a", target)
                trimmed:display(ctx)
                camera:set("colour", v)
                ribbon:set("speed", 1, 2)
                f:create("Ribon")
            end
        end
    )");
    ExpectWarmFramesAllocateNothing(L, *host, 200);
    const std::string warnings = testing::internal::GetCapturedStderr();
    SetEffectWarnings(false);
    EXPECT_NE(warnings.find("no key 'colour'"), std::string::npos) << warnings;
}
