// The cluster effects: the grape bunch's layout and random draws, the cube chains' regeneration
// and keys, repeatable frames from the shared random source, and no allocation once warm.
#include "EffectsFixture.h"

#include "core/Memory.h"
#include "effects/Grappe2Effect.h"
#include "effects/GrappeEffect.h"
#include "effects/RibbonEffect.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace
{
Vector4Df Centroid(const IndexedMesh16& mesh, Int32U first, Int32U count)
{
    Vector4Df sum(0, 0, 0, 0);
    for (Int32U i = first; i < first + count; ++i)
        sum += mesh.Vertices()[i];
    return sum * (1.0f / Float(count));
}

// Leaves the shared source where its next real is below one half (or not), so that the next
// Grappe2Effect frame regenerates (or keeps) its chains.
void NextDrawRegenerates(bool regenerate)
{
    MersenneTwister probe = ClusterRandom();
    while ((probe.NextReal() < 0.5) != regenerate)
        ClusterRandom().Next(), probe = ClusterRandom();
}

using GrappeTest = ScriptedEffectsFixture;

TEST_F(GrappeTest, SevenStemsOfSixSpheresFromTheOrigin)
{
    GrappeEffect grappe;
    MersenneTwister expected = ClusterRandom();
    grappe.Build(0.0);
    const IndexedMesh16& mesh = grappe.GetMesh();
    ASSERT_EQ(mesh.Vertices().GetSize(), 16128u);
    ASSERT_EQ(mesh.Indices().GetSize(), 16128u);
    EXPECT_EQ(mesh.GetPrimitiveKind(), g_nMeshTriangles);

    const Float64 third = 1.0471975511965976;
    for (int stem = 0; stem < 7; ++stem)
    {
        SCOPED_TRACE(stem);
        const Float64 theta = stem * third;
        const Vector4Df s(Float(0.2 * std::sin(theta)), 1, Float(0.2 * std::cos(theta)), 0);
        const Vector4Df d(0, Float(0.1 * std::sin(theta) - 0.25), 0.1f, 0);
        Vector4Df p(0, 0, 0, 1), step = s;
        for (int sphere = 0; sphere < 6; ++sphere)
        {
            const Int32U first = Int32U(stem * 6 + sphere) * 384;
            const Vector4Df c = Centroid(mesh, first, 384);
            EXPECT_NEAR(c.x, p.x, 1e-4f);
            EXPECT_NEAR(c.y, p.y, 1e-4f);
            EXPECT_NEAR(c.z, p.z, 1e-4f);
            // Colour: full red, green from u2 and blue from u1 scaled by sqrt(6 - sphere).
            const Float64 r = std::sqrt(6.0 - sphere);
            const Float64 u1 = expected.NextReal(), u2 = expected.NextReal(),
                          u3 = expected.NextReal();
            EXPECT_EQ(mesh.Colours()[first],
                      PackColour(255, Byte(int(u2 * r * 100)), Byte(int(u1 * r * 100)), 0));
            const Vector4Df& v = mesh.Vertices()[first];
            EXPECT_NEAR((Vector3Df(v.x, v.y, v.z) - Vector3Df(p.x, p.y, p.z)).Norm(),
                        0.3 + 0.05 * u3, 1e-4);
            p = p + step;
            step = step + d;
        }
    }
    EXPECT_EQ(ClusterRandom().Next(), expected.Next()) << "three draws per sphere, no more";
}

TEST_F(GrappeTest, SameRandomStateDrawsByteIdenticalFrames)
{
    // Each run gets fresh effects: the cube chains keep their last mesh when a frame does not
    // regenerate them, so effects carried over from the first run would start differently.
    const char* makeEffects = R"(
        grappe = EffectFactory():create('Grappe')
        cubes = EffectFactory():create('Grappe2')
        scheme = ColorScheme()
        scheme:push(LuaWrapper.Vector3Df(0, 0.5, 1))
        scheme:push(LuaWrapper.Vector3Df(1, 1, 0))
        cubes:set('color', scheme)
        function frame()
            grappe:display(ctx)
            cubes:display(ctx)
        end
    )";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(kWindowWidth) / kWindowHeight, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(4, 4, 8, 0, 2, 0, 0, 1, 0);

    auto frames = [&](int n) {
        std::vector<Rgb> pixels;
        for (int i = 0; i < n; ++i)
        {
            context.SetElapsedTime(0.25 * i);
            Clear({20, 20, 20});
            Run("frame()");
            const std::vector<Rgb> f = ReadFrame();
            pixels.insert(pixels.end(), f.begin(), f.end());
        }
        return pixels;
    };
    // A fixed start, whatever earlier tests drew from the shared source.
    ClusterRandom() = MersenneTwister(5489u);
    const MersenneTwister start = ClusterRandom();
    Run(makeEffects);
    const std::vector<Rgb> first = frames(6);
    ClusterRandom() = start;
    Run(makeEffects);
    const std::vector<Rgb> second = frames(6);
    ASSERT_TRUE(first == second);
    // Something was drawn, and frames differ from one another.
    const std::size_t frameSize = std::size_t(kWindowWidth) * kWindowHeight;
    EXPECT_LT(std::count(first.begin(), first.end(), Rgb{20, 20, 20}), long(first.size()) * 9 / 10);
    EXPECT_FALSE(std::equal(first.begin(), first.begin() + frameSize, first.end() - frameSize));
}

TEST_F(GrappeTest, CubeChainsRegenerateOrKeep)
{
    Grappe2Effect cubes;
    EXPECT_EQ(cubes.GetRec(), 10);
    EXPECT_EQ(cubes.GetPosition(), Vector4Df(0, 0, 0, 1));
    NextDrawRegenerates(true);
    cubes.Step();
    const IndexedMesh16& mesh = cubes.GetMesh();
    EXPECT_EQ(mesh.GetPrimitiveKind(), g_nMeshQuads);
    ASSERT_EQ(mesh.Vertices().GetSize(), 10u * 10 * 8);
    // Sizes 1.1 down to 0.2 along each chain, spaced 0.3 apart; no scheme: colour 0.
    for (int cube = 0; cube < 10; ++cube)
    {
        const Vector4Df& lo = mesh.Vertices()[8 * cube];
        const Vector4Df& hi = mesh.Vertices()[8 * cube + 7];
        EXPECT_NEAR(hi.x - lo.x, (11 - cube) * 0.1f, 1e-5f) << cube;
        if (cube > 0)
        {
            const Vector4Df c = (lo + hi) * 0.5f,
                            prev = (mesh.Vertices()[8 * cube - 8] + mesh.Vertices()[8 * cube - 1]) *
                                   0.5f;
            EXPECT_NEAR((Vector3Df(c.x, c.y, c.z) - Vector3Df(prev.x, prev.y, prev.z)).Norm(), 0.3f,
                        1e-5f);
        }
    }
    for (PackedColour c : mesh.Colours())
        ASSERT_EQ(c, 0u);

    // The other half of the time the previous chains are drawn again.
    const Vector4Df before = mesh.Vertices()[0];
    NextDrawRegenerates(false);
    cubes.Step();
    EXPECT_EQ(mesh.Vertices()[0], before);
    EXPECT_EQ(mesh.Vertices().GetSize(), 800u);
}

TEST_F(GrappeTest, CubeChainKeys)
{
    Run("cubes = EffectFactory():create('Grappe2')");
    Grappe2Effect* cubes = EffectAt<Grappe2Effect>("cubes");
    ASSERT_NE(cubes, nullptr);

    // rec 0 draws nothing and draws no random numbers.
    Run("cubes:set('rec', 0)");
    MersenneTwister expected = ClusterRandom();
    Run("for i = 1, 20 do cubes:display(ctx) end");
    EXPECT_EQ(ClusterRandom().Next(), expected.Next());
    EXPECT_TRUE(cubes->GetMesh().Vertices().IsEmpty());

    Run("cubes:set('rec', 5, 1)");
    EXPECT_EQ(cubes->GetRec(), 0) << "three arguments change nothing";
    Run(R"(
        cubes:set('rec', 1.9)
        cubes:set('position', LuaWrapper.Vector4Df(1, 2, 3, 1))
        scheme = ColorScheme()
        scheme:push(LuaWrapper.Vector3Df(1, 0, 0))
        scheme:push(LuaWrapper.Vector3Df(0, 1, 0))
        cubes:set('color', scheme)
    )");
    EXPECT_EQ(cubes->GetRec(), 1);
    NextDrawRegenerates(true);
    Run("cubes:display(ctx)");
    const IndexedMesh16& mesh = cubes->GetMesh();
    ASSERT_EQ(mesh.Vertices().GetSize(), 80u);
    for (int chain = 0; chain < 10; ++chain)
    {
        const Vector4Df& lo = mesh.Vertices()[8 * chain];
        const Vector4Df& hi = mesh.Vertices()[8 * chain + 7];
        EXPECT_EQ(lo, Vector4Df(0.9f, 1.9f, 2.9f, 1)) << "one cube of size 0.2 at the position";
        EXPECT_EQ(hi, Vector4Df(1.1f, 2.1f, 3.1f, 1));
        EXPECT_EQ(mesh.Colours()[8 * chain], PackColour(0, 255, 0, 0)) << "entry 1 mod 2";
    }

    // More cubes than one 16-bit mesh can index is refused; wrong types are script errors.
    lua_settop(L, 0);
    EXPECT_NE(host->RunString("cubes:set('rec', 820)", "test"), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("at most 819"), std::string::npos);
    EXPECT_NE(host->RunString("cubes:set('rec', 'many')", "test"), 0);
    EXPECT_NE(host->RunString("cubes:display(5)", "test"), 0);
    EXPECT_EQ(cubes->GetRec(), 1);
    Run("cubes:set('rec', 819) cubes:display(ctx)");
}

TEST_F(GrappeTest, WarmFramesAllocateOnlyWhenASpineOutgrowsItsBlock)
{
    Run(R"(
        local factory = EffectFactory()
        grappe = factory:create('Grappe')
        cubes = factory:create('Grappe2')
        ribbons = {}
        for i, geo in ipairs({0, 3, 7, 100}) do
            local r = factory:create('Ribbon')
            r:set('geo', geo)
            r:set('normals', i % 2)
            ribbons[i] = r
        end
        scheme = ColorScheme()
        scheme:push(LuaWrapper.Vector3Df(1, 0, 0))
        cubes:set('color', scheme)
        function frames(n)
            for i = 1, n do
                grappe:display(ctx)
                cubes:display(ctx)
                for _, r in ipairs(ribbons) do
                    r:display(ctx)
                    r:display(ctx, 'outline')
                end
            end
        end
    )");
    context.SetDeltaTime(1.0 / 60.0);
    // Warm: the spines have grown past what the next frames need in advance.
    auto frames = [&](int n) {
        lua_getglobal(L, "frames");
        lua_pushnumber(L, n);
        ASSERT_EQ(host->Call(1, 0), 0) << lua_tostring(L, -1);
    };
    frames(30);
    // The spines only grow, by about a third of a node per frame here, into blocks that
    // double: at most one growth per ribbon in these frames. Anything allocating per frame
    // would count in the hundreds.
    const Int32 before = MainMemoryManager::Instance().GetAllocCount();
    frames(100);
    EXPECT_LE(MainMemoryManager::Instance().GetAllocCount() - before, 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
