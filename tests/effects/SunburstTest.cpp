// The sunburst's rays drawn into the test window and read back, and its keys from scripts.
#include "EffectsFixture.h"
#include "GlCallCounter.h"
#include "display/OpenGL.h"

#include "effects/Sunburst.h"

#include <cmath>

namespace
{
const Rgb kBlack{0, 0, 0};

class SunburstTest : public ScriptedEffectsFixture
{
protected:
    void SetUp() override
    {
        ScriptedEffectsFixture::SetUp();
        // Square pixels, 60 to the unit, the origin in the middle of the window.
        glMatrixMode(GL_PROJECTION);
        const double x = kWindowWidth / 120.0, y = kWindowHeight / 120.0;
        glOrtho(-x, x, -y, y, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_CULL_FACE);
    }

    // The pixel at polar (radius, angle) around the centre, in world units and radians.
    static Rgb Polar(const std::vector<Rgb>& frame, float radius, float angle)
    {
        const float x = kWindowWidth / 2.0f + 60.0f * radius * std::cos(angle);
        const float y = kWindowHeight / 2.0f + 60.0f * radius * std::sin(angle);
        return At(frame, Int32U(x), Int32U(y));
    }
};

TEST_F(SunburstTest, RaysFillHalfTheDiscFadingInFromTheCentreAndOutAtTheRim)
{
    // Four red rays, each a quarter turn apart and an eighth of a turn wide, on a disc of
    // radius 0.9.
    Sunburst rays;
    rays.SetRays(4);
    rays.SetColor(Vector3Df(1, 0, 0));
    rays.SetSize(Vector3Df(1.8f, 1.8f, 1));
    const float ray = 3.14159265f / 8, gap = ray + 3.14159265f / 4;
    const struct
    {
        float rotation, radius, angle;
        int low, high; // the red channel's range
    } cases[] = {
        {0, 0.45f, ray, 253, 255},           // inside a ray, where it is whole
        {0, 0.45f, -ray * 7, 253, 255},      // the same on the ray below the axis
        {0, 0.45f, gap, 0, 2},               // between two rays
        {0, 0.10f, ray, 50, 120},            // fading in: about a third
        {0, 0.81f, ray, 40, 150},            // fading out: about 0.4
        {0, 1.00f, ray, 0, 2},               // beyond the rim
        {0, 0.00f, 0, 0, 8},                 // the centre
        {3.14159265f / 4, 0.45f, ray, 0, 2}, // turned by a ray's width: ray and gap swap
        {3.14159265f / 4, 0.45f, gap, 253, 255},
    };
    for (const auto& c : cases)
    {
        rays.SetRotation(c.rotation);
        Clear(kBlack);
        rays.Draw();
        const std::vector<Rgb> frame = ReadFrame();
        const Rgb pixel = Polar(frame, c.radius, c.angle);
        EXPECT_TRUE(pixel.r >= c.low && pixel.r <= c.high && pixel.g == 0 && pixel.b == 0)
            << "turned " << c.rotation << ", at radius " << c.radius << " angle " << c.angle << ": "
            << pixel;
    }

    // Half the disc is lit: counted over the whole frame with hard edges, between the fades.
    rays.SetRotation(0);
    rays.SetSoftness(0);
    Clear(kBlack);
    rays.Draw();
    const std::vector<Rgb> frame = ReadFrame();
    int lit = 0, all = 0;
    for (int i = 0; i < 360; ++i)
    {
        const Rgb pixel = Polar(frame, 0.5f, float(i) * 3.14159265f / 180.0f);
        lit += pixel.r > 128;
        ++all;
    }
    EXPECT_NEAR(lit, all / 2, 8);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SunburstTest, SoftEdgesRampAcrossTheRayAndTheColourBlendsAtItsOpacity)
{
    Sunburst rays;
    rays.SetRays(2);
    rays.SetColor(Vector3Df(0, 1, 0));
    rays.SetSize(Vector3Df(1.8f, 1.8f, 1));
    rays.SetAlpha(0.5f);
    rays.SetSoftness(0.5f);
    const Rgb grey{200, 200, 200};
    Clear(grey);
    rays.Draw();
    const std::vector<Rgb> frame = ReadFrame();
    // Two rays a half turn wide: the middle of each at half opacity, their edges not at all.
    const float quarter = 3.14159265f / 4;
    const Rgb middle = Polar(frame, 0.5f, quarter * 1);
    EXPECT_TRUE(Near(middle, {100, 227, 100}, 3)) << middle;
    const Rgb between = Polar(frame, 0.5f, quarter * 0.5f);
    EXPECT_TRUE(between.g > 205 && between.g < 222 && between.r > 140 && between.r < 190)
        << "a quarter of the way across: a quarter of the opacity " << between;
    EXPECT_TRUE(Near(Polar(frame, 0.5f, quarter * 3), grey, 2)) << "between the rays";
}

TEST_F(SunburstTest, NothingToDrawMakesNoGlCall)
{
    Sunburst rays;
    const struct
    {
        int count;
        float alpha;
        bool draws;
    } cases[] = {{16, 1, true}, {0, 1, false}, {-3, 1, false}, {16, 0, false}, {16, -1, false}};
    for (const auto& c : cases)
    {
        rays.SetRays(c.count);
        rays.SetAlpha(c.alpha);
        ResetGlCallCount();
        rays.Draw();
        EXPECT_EQ(GlCallCount() > 0, c.draws) << c.count << " rays at " << c.alpha;
    }
}

TEST_F(SunburstTest, ScriptKeysSetTheRaysAndRefuseWhatCannotBeDrawn)
{
    Run(R"(
        local V = LuaWrapper.Vector3Df
        rays = EffectFactory():create('Sunburst')
        rays:set('rays', 4)
        rays:set('color', V(0, 0, 1))
        rays:set('size', V(1.8, 1.8, 1))
        rays:set('position', V(0.5, 0, 0))
        rays:set('rotation', math.pi / 4)
        rays:set('softness', 0)
    )");
    Clear(kBlack);
    Run("rays:display(ctx)");
    std::vector<Rgb> frame = ReadFrame();
    // Centred half a unit right of the middle, turned a ray's width: its first ray now points
    // between 45 and 90 degrees.
    const float ray = 3.14159265f * 3 / 8;
    const Rgb lit =
        At(frame, Int32U(80 + 30 + 27 * std::cos(ray)), Int32U(60 + 27 * std::sin(ray)));
    EXPECT_TRUE(Near(lit, {0, 0, 255}, 2)) << lit;

    const struct
    {
        const char* chunk;
        const char* message;
    } refused[] = {
        {"rays:set('rays', 257)", "at most 256 rays"},
        {"rays:set('softness', 0/0)", "a finite number"},
        {"rays:set('alpha', 1/0)", "a finite number"},
        {"rays:set('rotation', -1/0)", "a finite number"},
        {"rays:set('alpha', 'opaque')", "number"},
    };
    for (const auto& r : refused)
    {
        lua_settop(L, 0);
        EXPECT_NE(host->RunString(r.chunk, "test"), 0) << r.chunk;
        EXPECT_NE(std::string(lua_tostring(L, -1)).find(r.message), std::string::npos)
            << r.chunk << ": " << lua_tostring(L, -1);
    }
    // Refused values left the rays as they were.
    Clear(kBlack);
    Run("rays:display(ctx)");
    frame = ReadFrame();
    EXPECT_TRUE(
        Near(At(frame, Int32U(80 + 30 + 27 * std::cos(ray)), Int32U(60 + 27 * std::sin(ray))),
             {0, 0, 255}, 2));
}
} // namespace
