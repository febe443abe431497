// Frames run with drawing off (a catch-up to a later frame) make no GL call: every kind's
// display, action and key keeps to the effect's own state.
#include "EffectsFixture.h"
#include "GlCallCounter.h"

#include "effects/Drawing.h"

namespace
{
using NoDrawing = ScriptedEffectsFixture;

// The same scripted frame runs once with drawing on, to show that it does reach GL, and then five
// times with drawing off, where the count must stay at zero.
TEST_F(NoDrawing, AFrameOfEveryKindMakesNoGlCall)
{
    // The effects are created and given their fixed settings as this chunk runs, outside frame(),
    // so the GL work of creation stays out of both counts. They are locals that live on as
    // upvalues of frame(), which is global so that later Run calls can reach it.
    Run(R"(
        local factory = EffectFactory()
        local V = LuaWrapper.Vector3Df
        local camera = factory:create("Camera")
        local tubes = factory:create("Ribbon")
        tubes:set("geo", 3)
        local spiral = factory:create("Ribbon")
        spiral:set("geo", 100)
        local grapes = factory:create("Grappe")
        local cubes = factory:create("Grappe2")
        local glow = factory:create("Glow")
        local blur = factory:create("MotionBlur", 32, 32)
        local target = factory:create("OffscreenRender", 32, 32)
        local quad = factory:create("Transition")
        local fade = factory:create("ColorLayer")
        local rays = factory:create("Sunburst")
        local clip = factory:create("Clip")
        quad:set("trim", true)
        quad:set("backdrop", V(1, 1, 1))
        function frame()
          blur:action("enable", 0.5)
          camera:display(ctx)
          clip:set("line", 1, 0, 0.5)
          clip:action("enable")
          rays:display(ctx)
          clip:action("disable")
          tubes:display(ctx)
          tubes:display(ctx, "outline")
          spiral:display(ctx)
          blur:action("disable")
          blur:display(ctx)
          target:action("enable", V(1, 1, 1))
          grapes:display(ctx)
          target:action("disable")
          quad:set("texture", "from", target:get("texture"))
          quad:display(ctx)
          glow:set("enable")
          cubes:display(ctx)
          glow:set("disable")
          glow:display(ctx, 3, 0.02, 0.5)
          fade:display(ctx, V(1, 0, 0))
        end
    )");
    context.SetDeltaTime(1.0 / 60.0);
    ResetGlCallCount();
    Run("frame()");
    // Guards the zero below: a counter that never moved, or a script that drew nothing, would pass
    // that check too.
    EXPECT_GT(GlCallCount(), 50) << "drawing on, the frame draws";

    SetDrawing(false);
    ResetGlCallCount();
    // Several frames, so that state carried from one frame to the next is covered as well.
    for (int i = 0; i < 5; ++i)
        Run("frame()");
    // Read before drawing comes back on, so nothing the switch does can enter the count.
    const long calls = GlCallCount();
    SetDrawing(true);
    EXPECT_EQ(calls, 0);
}
} // namespace
