// Ribbons driven the way scripts drive them: presets, keys, scrolling, the spiral, and a
// ribbon with its black outline read back from a real context.
#include "EffectsFixture.h"

#include "effects/Font.h"
#include "effects/MovementIterator.h"
#include "effects/RibbonEffect.h"
#include "script/ColorScheme.h"

#include <cmath>

namespace
{
class RibbonTest : public ScriptedEffectsFixture
{
protected:
    void SetUp() override
    {
        ScriptedEffectsFixture::SetUp();
        Run("ribbon = EffectFactory():create('Ribbon')");
        ribbon = EffectAt<RibbonEffect>("ribbon");
        ASSERT_NE(ribbon, nullptr);
    }

    // One frame of the script with this frame delta and elapsed time.
    void Frame(double delta, double elapsed, const std::string& extra = "")
    {
        context.SetDeltaTime(delta);
        context.SetElapsedTime(elapsed);
        Run("ribbon:display(ctx" + extra + ")");
    }

    RibbonEffect* ribbon = nullptr;
};

// The z of ring k (its four corners share it) of the template.
Float RingZ(const IndexedMesh32& mesh, Int32U ring)
{
    return mesh.Vertices()[4 * ring].z;
}

TEST_F(RibbonTest, FreshRibbonBuildsPresetZeroOnTheRandomPath)
{
    EXPECT_EQ(ribbon->GetSpeed(), 20.0f);
    EXPECT_EQ(ribbon->GetOutlineSize(), 2.0f);
    EXPECT_EQ(ribbon->GetOutlines(), 1);
    EXPECT_FALSE(ribbon->IsBuilt());
    Frame(0.5, 0.5);
    EXPECT_TRUE(ribbon->IsBuilt());
    EXPECT_NE(dynamic_cast<RandomRibbonPath*>(ribbon->GetPathObject()), nullptr);
    EXPECT_FLOAT_EQ(ribbon->GetScroll(), 10.0f);

    // Four thin tapered tubes at (±0.3, ±0.3) from z 0 to 15, each closing to its axis.
    const IndexedMesh32& model = ribbon->GetTemplate();
    const Int32U perTube = model.Vertices().GetSize() / 4;
    ASSERT_EQ(perTube * 4, model.Vertices().GetSize());
    EXPECT_EQ(model.Colours().GetSize(), model.Vertices().GetSize());
    EXPECT_EQ(model.Colours()[0], 0u) << "no scheme: transparent black";
    EXPECT_EQ(ribbon->GetBoundsMin().z, 0.0f);
    EXPECT_GE(ribbon->GetBoundsMax().z, 15.0f);
    const Float centres[4][2] = {{0.3f, 0.3f}, {-0.3f, 0.3f}, {-0.3f, -0.3f}, {0.3f, -0.3f}};
    for (int t = 0; t < 4; ++t)
    {
        // A middle ring is centred on its tube's offset (scaled by its taper).
        const Int32U mid = t * perTube / 4 + (perTube / 4) / 2;
        Float x = 0, y = 0;
        for (int k = 0; k < 4; ++k)
            x += model.Vertices()[4 * mid + k].x, y += model.Vertices()[4 * mid + k].y;
        EXPECT_GT(x * centres[t][0], 0.0f);
        EXPECT_GT(y * centres[t][1], 0.0f);
        const Int32U closing = (t + 1) * perTube / 4 - 1;
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(model.Vertices()[4 * closing + k].x, 0.0f);
            EXPECT_EQ(model.Vertices()[4 * closing + k].y, 0.0f);
            EXPECT_GE(model.Vertices()[4 * closing + k].z, 15.0f);
        }
    }
    // The output is the template bent: same counts.
    EXPECT_EQ(ribbon->GetOutput().Vertices().GetSize(), model.Vertices().GetSize());
    EXPECT_EQ(ribbon->GetOutput().Indices().GetSize(), model.Indices().GetSize());
}

TEST_F(RibbonTest, PresetStepsAndClosingRings)
{
    struct Case
    {
        int geo;
        Float firstZ;
        Float step; // end / segments, not length / segments
        bool tapered;
    };
    for (const Case& c :
         {Case{2, 0.0f, 25.0f / 120.0f, true}, Case{4, 0.0f, 20.0f / 100.0f, false}})
    {
        SCOPED_TRACE(c.geo);
        RibbonEffect r;
        r.SetGeo(c.geo);
        r.Update(0, 0);
        const IndexedMesh32& m = r.GetTemplate();
        EXPECT_FLOAT_EQ(RingZ(m, 0), c.firstZ);
        EXPECT_FLOAT_EQ(RingZ(m, 1) - RingZ(m, 0), c.step);
        const Int32U last = m.Vertices().GetSize() / 4 - 1;
        const Vector4Df& closing = m.Vertices()[4 * last + 1];
        if (c.tapered)
            EXPECT_EQ(closing, Vector4Df(0, 0, closing.z, 1));
        else // preset 4 ends with a full ring: (1 + 0.2, 0 + 0)
            EXPECT_EQ(closing, Vector4Df(1.2f, 0, closing.z, 1));
        EXPECT_GE(closing.z, m.Vertices()[4 * (last - 1)].z);
    }

    // Preset 1's second tube starts at 5 with a step of 15/80 = 0.1875.
    RibbonEffect r;
    r.SetGeo(1);
    r.Update(0, 0);
    const IndexedMesh32& m = r.GetTemplate();
    const Int32U perTube = m.Vertices().GetSize(); // tubes differ in length: find the start
    Int32U start = 0;
    for (Int32U ring = 1; ring < perTube / 4; ++ring)
        if (RingZ(m, ring) == 5.0f && RingZ(m, ring - 1) >= 10.0f)
            start = ring;
    ASSERT_NE(start, 0u);
    EXPECT_FLOAT_EQ(RingZ(m, start + 1) - 5.0f, 0.1875f);
}

TEST_F(RibbonTest, ColoursOfTheSchemeByTube)
{
    Run(R"(
        local scheme = ColorScheme()
        scheme:push(LuaWrapper.Vector3Df(1, 0, 0))
        scheme:push(LuaWrapper.Vector3Df(0, 1, 0))
        scheme:push(LuaWrapper.Vector3Df(0, 0, 1))
        keep = scheme
        ribbon:set('color', scheme)
        ribbon:display(ctx)
    )");
    const IndexedMesh32& m = ribbon->GetTemplate();
    const Int32U perTube = m.Colours().GetSize() / 4;
    EXPECT_EQ(m.Colours()[0], PackColour(255, 0, 0, 0));
    EXPECT_EQ(m.Colours()[perTube], PackColour(0, 255, 0, 0));
    EXPECT_EQ(m.Colours()[2 * perTube], PackColour(0, 0, 255, 0));
    EXPECT_EQ(m.Colours()[3 * perTube], PackColour(255, 0, 0, 0)) << "entry 3 mod 3";
}

TEST_F(RibbonTest, KeysArgumentCountsAndRebuilds)
{
    Run("ribbon:set('geo', 0)");
    Frame(0, 0);
    const Int32U vertices = ribbon->GetTemplate().Vertices().GetSize();
    Run("ribbon:set('geo', 0) ribbon:set('speed', 5, 1) ribbon:set('Speed', 5)");
    EXPECT_TRUE(ribbon->IsBuilt()) << "geo unchanged: no rebuild";
    EXPECT_EQ(ribbon->GetSpeed(), 20.0f) << "three arguments or another case change nothing";
    Run("ribbon:set('speed', 5) ribbon:set('outlineSize', 3) ribbon:set('outlines', 0.9)");
    EXPECT_EQ(ribbon->GetSpeed(), 5.0f);
    EXPECT_EQ(ribbon->GetOutlineSize(), 3.0f);
    EXPECT_EQ(ribbon->GetOutlines(), 0);

    // A new preset replaces the tubes of the one before: a script flickering between presets
    // keeps the template's size.
    Run("ribbon:set('geo', 4)");
    EXPECT_FALSE(ribbon->IsBuilt());
    Frame(0, 0);
    const Int32U preset4 = ribbon->GetTemplate().Vertices().GetSize();
    EXPECT_NE(preset4, vertices);
    for (int i = 0; i < 20; ++i)
    {
        Run(i % 2 ? "ribbon:set('geo', 4)" : "ribbon:set('geo', 0)");
        Frame(0.02, 0.02 * i);
        EXPECT_EQ(ribbon->GetTemplate().Vertices().GetSize(), i % 2 ? preset4 : vertices);
    }
    // Presets 8..99 keep what the template holds.
    Run("ribbon:set('geo', 50)");
    Frame(0, 0);
    EXPECT_EQ(ribbon->GetTemplate().Vertices().GetSize(), preset4);

    // Text preset: bounds from the text's length.
    Run("ribbon:set('text', 'hello') ribbon:set('geo', -1)");
    Frame(0, 0);
    EXPECT_EQ(ribbon->GetText(), String("hello"));
    EXPECT_EQ(ribbon->GetBoundsMax(), Vector4Df(1, 1, 5, 1));
    EXPECT_EQ(ribbon->GetBoundsMin(), Vector4Df(0, 0, 0, 1));

    // Script errors for wrong types; fields keep their values.
    lua_settop(L, 0);
    EXPECT_NE(host->RunString("ribbon:set('speed', 'fast')", "test"), 0);
    EXPECT_NE(host->RunString("ribbon:set('color', 3)", "test"), 0);
    EXPECT_NE(host->RunString("ribbon:display(3)", "test"), 0);
    EXPECT_EQ(ribbon->GetSpeed(), 5.0f);
}

TEST_F(RibbonTest, FontKeyKeepsOnlyFonts)
{
    Run("cam = EffectFactory():create('Camera') ribbon:set('font', cam)");
    EXPECT_EQ(ribbon->GetFont(), nullptr);
    Run(std::string("font = EffectFactory():create('Font', '") + CORVALIS_FONT_FILE +
        "', 'DejaVu Sans', 0.2) ribbon:set('font', font)");
    EXPECT_EQ(ribbon->GetFont(), EffectAt<Font>("font"));
    Run("ribbon:set('font', cam)");
    EXPECT_EQ(ribbon->GetFont(), nullptr);
    // The font's handle works as the font does.
    Run("ribbon:set('font', font:get('this'))");
    EXPECT_EQ(ribbon->GetFont(), EffectAt<Font>("font"));
    lua_settop(L, 0);
    EXPECT_NE(host->RunString("ribbon:set('font', 'Arial')", "test"), 0);
    // A light userdata that is no live effect is refused, and the font stays.
    lua_pushlightuserdata(L, ribbon + 1);
    lua_setglobal(L, "stranger");
    EXPECT_NE(host->RunString("ribbon:set('font', stranger)", "test"), 0);
    EXPECT_EQ(ribbon->GetFont(), EffectAt<Font>("font"));
}

TEST_F(RibbonTest, PathKindsCentreAndOutOfRangeKinds)
{
    // Before the first display there is no path object: the centre goes nowhere.
    Run("ribbon:set('center', LuaWrapper.Vector3Df(50, 0, 0))");
    Frame(0, 0);
    auto* walk = dynamic_cast<RandomRibbonPath*>(ribbon->GetPathObject());
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetCenter(), Vector3Df(0, 0, 0));
    Run("ribbon:set('center', LuaWrapper.Vector3Df(50, 0, 0))");
    EXPECT_EQ(walk->GetCenter(), Vector3Df(50, 0, 0));

    // A kind outside 0..3 is ignored like an unknown key; the next build uses the last valid one.
    Run("ribbon:set('path', 1) ribbon:set('path', 9) ribbon:set('path', -1) ribbon:set('geo', 2)");
    EXPECT_EQ(ribbon->GetPathKind(), 1);
    const Int32U nodes = ribbon->GetSpine().GetNodeCount();
    Frame(1.0, 1.0);
    EXPECT_NE(dynamic_cast<LissajouPath1*>(ribbon->GetPathObject()), nullptr);
    EXPECT_GT(ribbon->GetSpine().GetNodeCount(), nodes) << "the new path continues the spine";
    Run("ribbon:set('center', LuaWrapper.Vector3Df(1, 2, 3))"); // only the walk reacts
}

TEST_F(RibbonTest, ScrollDeltaCapOutlineModeAndBackwards)
{
    Frame(3.0, 3.0);
    EXPECT_FLOAT_EQ(ribbon->GetScroll(), 20.0f) << "a 3-second delta counts as one";
    const Int32U nodes = ribbon->GetSpine().GetNodeCount();
    EXPECT_GE(nodes, Int32U(20 + 15 + 2));

    Frame(0.5, 3.5, ", 'outline'");
    EXPECT_FLOAT_EQ(ribbon->GetScroll(), 20.0f) << "outline mode does not advance";
    Frame(0.5, 3.5, ", 'something'");
    EXPECT_FLOAT_EQ(ribbon->GetScroll(), 30.0f) << "other strings are ignored";
    Run("ribbon:display()");
    EXPECT_FLOAT_EQ(ribbon->GetScroll(), 30.0f) << "no context: no time passes";

    // Backwards: the ribbon stops at the first spine node instead of bending before it.
    Run("ribbon:set('speed', -40)");
    for (int i = 0; i < 4; ++i)
        Frame(1.0, 4.0 + i);
    EXPECT_FLOAT_EQ(ribbon->GetScroll(), 0.0f);
    EXPECT_GE(ribbon->GetSpine().GetStart(), 0.0f);
    EXPECT_EQ(ribbon->GetSpine().GetNodeCount(), nodes + 10) << "the spine only grows";

    // A speed that is no number any more leaves the ribbon where it is.
    Run("ribbon:set('speed', 1/0)");
    Frame(1.0, 9.0);
    Run("ribbon:set('speed', 0/0)");
    Frame(1.0, 10.0);
    EXPECT_TRUE(std::isfinite(ribbon->GetScroll()));

    // A runaway speed stops at the spine's limit instead of taking all memory.
    Run("ribbon:set('speed', 1e30)");
    Frame(1.0, 11.0);
    EXPECT_LE(ribbon->GetSpine().GetNodeCount(), Int32U(RibbonEffect::s_nMaxSpinePoints) + 1);
    EXPECT_GT(ribbon->GetScroll(), 1e6f);
}

TEST_F(RibbonTest, DistanceOnANodeIsZero)
{
    Run("ribbon:set('path', 3)");
    Frame(0.25, 0.25);
    const RibbonSpine& spine = ribbon->GetSpine();
    const Vector3Df p = spine.GetNode(spine.GetNodeCount() - 1).position;
    lua_pushnumber(L, p.x), lua_setglobal(L, "x");
    lua_pushnumber(L, p.y), lua_setglobal(L, "y");
    lua_pushnumber(L, p.z), lua_setglobal(L, "z");
    Run(R"(
        d = ribbon:get('distance', LuaWrapper.Vector3Df(x, y, z))
        far = ribbon:get('distance', LuaWrapper.Vector3Df(x + 100, y, z))
        none = select('#', ribbon:get('distance'))
    )");
    EXPECT_NEAR(Number("d"), 0.0, 1e-6);
    EXPECT_GT(Number("far"), 90.0);
    EXPECT_EQ(Number("none"), 0.0);
}

TEST_F(RibbonTest, SpiralIsThreeLineStrandsThenTrianglesAgain)
{
    Run("ribbon:set('geo', 100)");
    Frame(0.1, 0.1);
    const IndexedMesh32& out = ribbon->GetOutput();
    EXPECT_EQ(out.GetPrimitiveKind(), g_nMeshLines);
    const Int32U steps = out.Vertices().GetSize() / 3;
    EXPECT_EQ(steps * 3, out.Vertices().GetSize());
    EXPECT_GE(steps, 314u);
    EXPECT_LE(steps, 315u);
    EXPECT_EQ(out.Indices().GetSize(), (steps - 1) * 6);
    EXPECT_EQ(out.Colours()[0], PackColour(254, 94, 8, 0));
    EXPECT_EQ(out.Colours()[1], PackColour(255, 255, 255, 0));
    // Each line joins a vertex to the same strand's previous one.
    EXPECT_EQ(out.Indices()[0], 3u);
    EXPECT_EQ(out.Indices()[1], 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    Run("ribbon:set('geo', 0)");
    Frame(0.1, 0.2);
    EXPECT_EQ(ribbon->GetOutput().GetPrimitiveKind(), g_nMeshTriangles);
    Run("ribbon:set('geo', 250)"); // any preset above 99 is the spiral, drawn as lines
    Frame(0.1, 0.3);
    EXPECT_EQ(ribbon->GetOutput().GetPrimitiveKind(), g_nMeshLines);
    EXPECT_EQ(ribbon->GetOutput().Colours()[1], PackColour(255, 255, 255, 0));
}

TEST_F(RibbonTest, ReadBackShowsTheRibbonWithABlackOutline)
{
    Run(R"(
        scheme = ColorScheme()
        scheme:push(LuaWrapper.Vector3Df(1, 0, 0))
        ribbon:set('color', scheme)
        ribbon:set('geo', 2)
        ribbon:set('path', 1)
    )");
    // Build at rest to learn where the ribbon lies, then look at it along -z.
    ribbon->Update(0, 0);
    Vector4Df lo, hi;
    ASSERT_TRUE(ribbon->GetOutput().GetBounds(&lo, &hi));
    const Float margin = 0.5f;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(lo.x - margin, hi.x + margin, lo.y - margin, hi.y + margin, -hi.z - 1, -lo.z + 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The frame step's culling.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);

    const Rgb white{255, 255, 255}, red{255, 0, 0}, black{0, 0, 0};
    Clear(white);
    Frame(0, 0); // no time passes: the same geometry
    std::vector<Rgb> frame = ReadFrame();
    const int reds = Count(frame, red), blacks = Count(frame, black), whites = Count(frame, white);
    EXPECT_GT(reds, 200);
    EXPECT_GT(blacks, 50);
    EXPECT_GT(whites, 200);
    // The black lies around the red: every black pixel has a red or white neighbour within 3.
    int lonely = 0;
    for (Int32U y = 3; y + 3 < kWindowHeight; ++y)
        for (Int32U x = 3; x + 3 < kWindowWidth; ++x)
        {
            if (!Near(At(frame, x, y), black, 2))
                continue;
            bool near = false;
            for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx)
                    near = !Near(At(frame, x + dx, y + dy), black, 2);
            lonely += near ? 0 : 1;
        }
    EXPECT_EQ(lonely, 0);

    // Without the outline there is no black at all.
    Run("ribbon:set('outlines', 0)");
    Clear(white);
    Frame(0, 0);
    frame = ReadFrame();
    EXPECT_EQ(Count(frame, black), 0);
    EXPECT_GT(Count(frame, red), 200);

    // The outline alone, of the previous frame's mesh.
    Clear(white);
    Frame(0, 0, ", 'outline'");
    frame = ReadFrame();
    EXPECT_GT(Count(frame, black), 50);
    EXPECT_EQ(Count(frame, red), 0);
    glDisable(GL_CULL_FACE);
    GLint polygonMode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[1], GL_FILL) << "the outline's state is restored";
}
} // namespace
