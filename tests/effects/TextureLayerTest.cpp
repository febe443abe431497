// Textures, layers and colour layers drawn into the test window and read back.
#include "EffectsFixture.h"
#include "GlCallCounter.h"
#include "display/OpenGL.h"
#include "resources/TestPngWriter.h"
#include "support/FileFixtures.h"

#include "effects/ColorLayer.h"
#include "effects/GLState.h"
#include "effects/Layer.h"
#include "effects/SolidCore.h"
#include "effects/Texture.h"
#include "files/Directory.h"
#include "resources/ResourceManager.h"
#include "resources/TextureLoader.h"
#include "math/MathUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace
{
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlack{0, 0, 0};

// Every texel gets the same colour, so texture filtering cannot produce a new one and the tests
// can count exact matches.
DecodedImage Solid(Int32U width, Int32U height, const Rgb& colour)
{
    return MakeImage(width, height, true, [&](Int32U, Int32U) { return colour; });
}

// A 2D layer scaled so that the texture fills the viewport exactly.
void DrawFullScreen(Layer& layer, const Texture& texture)
{
    // In 2D the position is the quad's centre in a unit square and a scale of 1 means one texel
    // per pixel of an 800 by 600 screen. A 5 by 3 texture is therefore scaled by 160 and 200, a
    // 640 by 480 one by 1.25 both ways.
    layer.SetPosition(Vector3Df(0.5f, 0.5f, 0.0f));
    layer.SetScale(Vector3Df(800.0f / texture.GetWidth(), 600.0f / texture.GetHeight(), 1.0f));
    layer.Draw(true);
}

// Adds to the effects fixture a way to serve PNG pictures through the resource manager, and
// empties that manager after each test.
class TextureLayerTest : public EffectsFixture
{
protected:
    // The manager is a single instance shared by the whole process, so what one test loaded must
    // not be left for the next.
    void TearDown() override { ResourceManager::Instance().Clear(); }

    // A resource manager over a zip archive holding the given PNG pictures.
    static void MountPictures(const std::vector<std::pair<std::string, PngPicture>>& pictures)
    {
        // The pictures pass through real files: each PNG is written to the scratch folder, read
        // back as bytes and packed into the archive.
        const std::string scratch = MakeTestScratchFolder(CORVALIS_BINARY_DIR "/test-tmp/effects");
        std::vector<ZipEntry> entries;
        for (const auto& [name, picture] : pictures)
        {
            WritePng(scratch + "/" + name, picture);
            // The entry keeps the bare name without the scratch path, because that is the name the
            // tests later pass to LoadResource.
            entries.push_back({name, ReadBytes(scratch + "/" + name)});
        }
        WriteZip(scratch + "/data.wdt", entries);
        ResourceManagerContent& manager = ResourceManager::Instance();
        // Clear comes first, so the directory and the loader set below belong to a fresh manager
        // and nothing of an earlier test answers a lookup.
        manager.Clear();
        manager.SetDirectory(Directory((scratch + "/data.wdt").c_str()));
        manager.GetLoaders().AddUnique(new TextureLoader(MakeLoadedTexture));
    }
};

TEST_F(TextureLayerTest, OverlaySizeFollowsTheTexturePixelsOnAnEightHundredBySixHundredScreen)
{
    const struct
    {
        Int32U width, height;
        // Pixels the quad should cover. 400 by 300 is half of 800 by 600 on each side, hence a
        // quarter of the window, whatever the window's own size is.
        int covered;
    } cases[] = {
        {800, 600, int(kWindowWidth * kWindowHeight)},
        {400, 300, int(kWindowWidth * kWindowHeight / 4)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        DecodedImage image = Solid(c.width, c.height, kRed);
        Texture texture(image);
        Layer layer(&texture);
        layer.SetPosition(Vector3Df(0.5f, 0.5f, 0.0f));
        Clear(kBlack);
        layer.Draw(true);
        const std::vector<Rgb> frame = ReadFrame();
        // The slack of one window width plus one height allows for a row and a column of pixels
        // gained or lost where the quad's edges are rounded.
        EXPECT_NEAR(Count(frame, kRed), c.covered, int(kWindowWidth + kWindowHeight));
        // Red and black together must make up the whole frame, so a blended or filtered colour
        // along the quad's edges fails here even when the red count is within its slack.
        EXPECT_EQ(Count(frame, kRed) + Count(frame, kBlack), int(frame.size()));
        EXPECT_EQ(At(frame, kWindowWidth / 2, kWindowHeight / 2), kRed);
    }
}

TEST_F(TextureLayerTest, SidesThatAreNotPowersOfTwoUseTheRectangleTargetInTexels)
{
    const struct
    {
        // Both sides must be powers of two for the 2D target. 1 counts as one, 256 by 100 fails on
        // its height alone, and 0 does not count as a power of two.
        Int32U width, height, target;
    } targets[] = {
        {256, 128, GL_TEXTURE_2D},
        {1, 1, GL_TEXTURE_2D},
        {640, 480, GL_TEXTURE_RECTANGLE_ARB},
        {256, 100, GL_TEXTURE_RECTANGLE_ARB},
        {0, 0, GL_TEXTURE_RECTANGLE_ARB},
    };
    for (const auto& t : targets)
        EXPECT_EQ(Texture::TargetFor(t.width, t.height), t.target) << t.width << " x " << t.height;

    // Empty textures (render targets) pick their target and format the same way.
    const struct
    {
        Int32U width, height;
        bool alpha;
        // The alpha flag alone separates the two formats: with it the texture is RGBA, without it
        // RGB.
        Int32U target, format;
    } empties[] = {
        {256, 256, true, GL_TEXTURE_2D, GL_RGBA},
        {300, 200, false, GL_TEXTURE_RECTANGLE_ARB, GL_RGB},
    };
    for (const auto& e : empties)
    {
        Texture empty(e.width, e.height, e.alpha);
        EXPECT_EQ(empty.GetTarget(), e.target);
        EXPECT_EQ(empty.GetFormat(), e.format);
        EXPECT_NE(empty.GetName(), 0u);
        // glGetError also clears the flag it reports, so an error raised for one size is not
        // blamed on the next.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << e.width << " x " << e.height;
    }

    // Quadrants: red bottom left, green bottom right, blue top left, white top right.
    DecodedImage image = MakeImage(640, 480, false, [](Int32U x, Int32U y) {
        // Row 0 is the bottom of the picture. Four different quadrants show which coordinates the
        // layer uses: a rectangle target is addressed in texels, so coordinates running only from
        // 0 to 1 would stay within the first texel and paint the whole window red.
        if (y < 240)
            return x < 320 ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
        return x < 320 ? Rgb{0, 0, 255} : Rgb{255, 255, 255};
    });
    // The constructor takes the image by reference and empties it, so an image can build one
    // texture only.
    Texture texture(image);
    EXPECT_EQ(texture.GetTarget(), Int32U(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "building a rectangle texture left an error";
    EXPECT_FALSE(image.HasPixels()) << "the pixels are released once uploaded";

    Layer layer(&texture);
    Clear(kBlack);
    DrawFullScreen(layer, texture);
    const std::vector<Rgb> frame = ReadFrame();
    // A quarter and three quarters of each side are the middles of the quadrants, far from the
    // seams where filtering mixes two colours.
    const Int32U qx = kWindowWidth / 4, qy = kWindowHeight / 4;
    EXPECT_EQ(At(frame, qx, qy), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(frame, 3 * qx, qy), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(frame, qx, 3 * qy), (Rgb{0, 0, 255}));
    EXPECT_EQ(At(frame, 3 * qx, 3 * qy), (Rgb{255, 255, 255}));
}

TEST_F(TextureLayerTest, OddWidthRgbPngFromAnArchiveDisplaysUnskewed)
{
    // RGB rows of 5, 2 and 7 texels take 15, 6 and 21 bytes, none a multiple of 4. OpenGL by
    // default expects rows padded to 4 bytes, so an upload that ignored this would shift each row
    // further than the one below. 2 by 4 also has power-of-two sides, so both texture targets are
    // used.
    const std::pair<Int32U, Int32U> sizes[] = {{5, 3}, {2, 4}, {7, 7}};
    std::vector<std::pair<std::string, PngPicture>> pictures;
    for (const auto& [w, h] : sizes)
        pictures.push_back({"odd" + std::to_string(w) + "x" + std::to_string(h) + ".png",
                            PatternPng(w, h, PNG_COLOR_TYPE_RGB)});
    MountPictures(pictures);

    ResourceManagerContent& manager = ResourceManager::Instance();
    for (const auto& [name, picture] : pictures)
    {
        SCOPED_TRACE(name);
        manager.LoadResource(name.c_str());
        Texture* texture = manager.GetTexture(name.c_str()).Get();
        // A null here ends the whole test, since the lines below dereference the pointer.
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetFormat(), Int32U(GL_RGB));
        Layer layer(texture);
        Clear(kBlack);
        DrawFullScreen(layer, *texture);
        const std::vector<Rgb> frame = ReadFrame();
        for (Int32U row = 0; row < picture.height; ++row)
            for (Int32U column = 0; column < picture.width; ++column)
            {
                // The PNG's top row is drawn at the top of the screen.
                const std::vector<png_byte>& pngRow = picture.rows[picture.height - 1 - row];
                const Rgb want{pngRow[column * 3], pngRow[column * 3 + 1], pngRow[column * 3 + 2]};
                // Reads the pixel at the middle of the enlarged texel, where its neighbours weigh
                // least. With 5 columns the samples lie at 1/10, 3/10 and so on up to 9/10 of the
                // width. Multiplying before dividing keeps the integer arithmetic from losing the
                // fraction.
                const Rgb got = At(frame, (2 * column + 1) * kWindowWidth / (2 * picture.width),
                                   (2 * row + 1) * kWindowHeight / (2 * picture.height));
                EXPECT_TRUE(Near(got, want, 4))
                    << "texel " << column << ", " << row << ": got " << got << ", want " << want;
            }
    }
}

TEST_F(TextureLayerTest, InvisibleLayerMakesNoGlCallAtAll)
{
    DecodedImage image = Solid(64, 64, kRed);
    Texture texture(image);
    Layer layer(&texture);
    // Zero and negative alpha both count as invisible, while even 0.01 must still be drawn.
    const struct
    {
        float alpha;
        bool draws;
    } cases[] = {{0.0f, false}, {-0.5f, false}, {0.01f, true}, {1.0f, true}};
    for (const auto& c : cases)
    {
        layer.SetAlpha(c.alpha);
        for (bool overlay : {true, false})
        {
            // Reset after SetAlpha and right before Draw, so the count belongs to this one draw.
            ResetGlCallCount();
            layer.Draw(overlay);
            // The lower bound for visible layers also proves that the counter works; without it a
            // count of 0 for the invisible ones would mean little.
            if (c.draws)
                EXPECT_GT(GlCallCount(), 10) << c.alpha << (overlay ? " 2D" : " 3D");
            else
                EXPECT_EQ(GlCallCount(), 0) << c.alpha << (overlay ? " 2D" : " 3D");
        }
    }
}

TEST_F(TextureLayerTest, ColourLayerBlendsItsColourOverTheFrame)
{
    const Rgb background{200, 100, 50};
    // The result is alpha times the colour plus (1 - alpha) times the background. White at 0.5
    // over 200, 100, 50 gives 227.5, 177.5 and 152.5, rounded up to 228, 178 and 153. Alpha 1
    // replaces the background and alpha 0 leaves it untouched.
    const struct
    {
        float alpha;
        Vector3Df colour;
        Rgb expected;
    } cases[] = {
        {0.5f, Vector3Df(0, 0, 0), {100, 50, 25}},
        {0.5f, Vector3Df(1, 1, 1), {228, 178, 153}},
        {1.0f, Vector3Df(0, 1, 0), {0, 255, 0}},
        {0.0f, Vector3Df(0, 1, 0), background},
    };
    ColorLayer layer;
    for (const auto& c : cases)
    {
        layer.SetAlpha(c.alpha);
        Clear(background);
        layer.Draw(c.colour);
        const std::vector<Rgb> frame = ReadFrame();
        // Counting over the whole frame checks both the blend and that the layer reaches every
        // pixel of the window, corners included.
        EXPECT_EQ(Count(frame, c.expected), int(frame.size()))
            << "alpha " << c.alpha << ": " << At(frame, 0, 0);
    }
}

TEST_F(TextureLayerTest, ColourLayerWithEdgesDarkensTowardsTheEdgesOnly)
{
    // A vignette: clear inside 0.55 of the way from the centre to an edge, black past 1.15,
    // a smooth ramp between; the distance is measured in halves of the window's width and height.
    const Rgb background{200, 100, 50};
    ColorLayer layer;
    layer.SetEdges(0.55f, 1.15f);
    // The alpha is the strongest cover, reached past the outer edge. 0.6 shows that the ramp is
    // scaled by it, 1.0 that the corners can go fully black.
    for (const float alpha : {0.6f, 1.0f})
    {
        SCOPED_TRACE(alpha);
        layer.SetAlpha(alpha);
        Clear(background);
        layer.Draw(Vector3Df(0, 0, 0));
        const std::vector<Rgb> frame = ReadFrame();
        int worst = 0, untouched = 0, inside = 0;
        for (Int32U y = 0; y < kWindowHeight; ++y)
            for (Int32U x = 0; x < kWindowWidth; ++x)
            {
                // The half moves from the pixel's corner to its centre, and the result runs from
                // -1 at the left or bottom edge to 1 at the opposite one.
                const float u = 2.0f * (float(x) + 0.5f) / float(kWindowWidth) - 1.0f;
                const float v = 2.0f * (float(y) + 0.5f) / float(kWindowHeight) - 1.0f;
                // The 0.6 is the width of the ramp, 1.15 - 0.55. At distance 0.85 t is 0.5 and the
                // smooth step below gives 0.25 * 2 = 0.5, so half of the alpha covers the
                // background there.
                const float t = std::clamp((std::sqrt(u * u + v * v) - 0.55f) / 0.6f, 0.0f, 1.0f);
                const float cover = alpha * t * t * (3.0f - 2.0f * t);
                const Rgb got = At(frame, x, y);
                const int want[3] = {int(std::lround(200 * (1 - cover))),
                                     int(std::lround(100 * (1 - cover))),
                                     int(std::lround(50 * (1 - cover)))};
                worst = std::max({worst, std::abs(got.r - want[0]), std::abs(got.g - want[1]),
                                  std::abs(got.b - want[2])});
                // Inside the inner edge the background must survive exactly, so these pixels are
                // counted apart from the tolerance used for the ramp.
                if (t == 0.0f)
                {
                    ++inside;
                    untouched += got == background ? 1 : 0;
                }
            }
        // The rings are polygons with a linear ramp between them: near, not exact.
        EXPECT_LE(worst, 4);
        // Guards the next check, which would also hold if no pixel had been counted as inside.
        EXPECT_GT(inside, 2000);
        EXPECT_EQ(untouched, inside) << "the clear middle is not drawn over";
        // The corner pixel is about 1.4 from the centre, past the outer edge, so it has the full
        // cover: at alpha 0.6 the background keeps 0.4 of itself, 80, 40 and 20.
        EXPECT_EQ(At(frame, 0, 0), (alpha == 1.0f ? Rgb{0, 0, 0} : Rgb{80, 40, 20}));
    }
    // Back to the whole viewport.
    layer.SetEdges(0.0f, 0.0f);
    // With both edges at 0 the layer covers the window evenly again, so every pixel must have the
    // same half-darkened colour.
    layer.SetAlpha(0.5f);
    Clear(background);
    layer.Draw(Vector3Df(0, 0, 0));
    const std::vector<Rgb> frame = ReadFrame();
    EXPECT_EQ(Count(frame, Rgb{100, 50, 25}), int(frame.size()));
}

TEST_F(TextureLayerTest, EffectsLeaveTheCommonStateAsTheyFoundIt)
{
    // 64 by 64 gives a 2D texture and 100 by 60 a rectangle one, so the draws below go through
    // both targets.
    DecodedImage square = Solid(64, 64, kRed);
    DecodedImage wide = Solid(100, 60, kRed);
    Texture power(square), rectangle(wide);
    // Building a texture leaves it bound; the draws below must leave nothing bound.
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    Layer squareLayer(&power), rectangleLayer(&rectangle);
    ColorLayer colourLayer, edgeLayer;
    colourLayer.SetAlpha(0.5f);
    edgeLayer.SetEdges(0.5f, 1.0f);

    // Neither matrix is left at identity. A draw that ended by loading identity instead of
    // restoring what it found would otherwise go unnoticed.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.25f, 0.0f, 0.0f);
    GLfloat projection[16], modelview[16];
    // The expected values are read back from OpenGL rather than computed, so the byte comparison
    // below is not upset by rounding.
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    // The draws run in turn without any state being reset between them. The first one to leave
    // something behind is named by its index in the trace; later ones may then fail for the same
    // reason.
    const std::function<void()> draws[] = {
        [&] { squareLayer.Draw(true); },
        [&] { squareLayer.Draw(false); },
        [&] { rectangleLayer.Draw(true); },
        [&] { rectangleLayer.Draw(false); },
        [&] { colourLayer.Draw(Vector3Df(1, 1, 1)); },
        [&] { edgeLayer.Draw(Vector3Df(1, 1, 1)); },
    };
    int index = 0;
    for (const auto& draw : draws)
    {
        SCOPED_TRACE(index++);
        draw();
        GLfloat p[16], m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, p);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_EQ(std::memcmp(p, projection, sizeof p), 0);
        EXPECT_EQ(std::memcmp(m, modelview, sizeof m), 0);
        // The bindings start at -1, so a query that wrote nothing cannot pass for the expected 0.
        GLint mode = 0, bound2D = -1, boundRectangle = -1;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound2D);
        glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &boundRectangle);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE_ARB));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
        // Unlike the other switches, depth testing is expected to be on, so a draw that turns it
        // off has to turn it on again.
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(bound2D, 0);
        EXPECT_EQ(boundRectangle, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// Gives scripts one picture, green.png, through the resource manager. Its 400 by 300 pixels are
// half the 800 by 600 reference screen on each side, which the expected coverages in these tests
// build on.
class ScriptedLayerTest : public ScriptedEffectsFixture
{
protected:
    void SetUp() override
    {
        ScriptedEffectsFixture::SetUp();
        const std::string scratch = MakeTestScratchFolder(CORVALIS_BINARY_DIR "/test-tmp/effects");
        PngPicture picture = PatternPng(400, 300, PNG_COLOR_TYPE_RGB);
        // Overwrites the pattern with pure green. A row holds three bytes a texel, so index 1, 4,
        // 7 and so on is the green channel.
        for (auto& row : picture.rows)
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = i % 3 == 1 ? 255 : 0; // green
        WritePng(scratch + "/green.png", picture);
        WriteZip(scratch + "/data.wdt", {{"green.png", ReadBytes(scratch + "/green.png")}});
        ResourceManagerContent& manager = ResourceManager::Instance();
        manager.Clear();
        manager.SetDirectory(Directory((scratch + "/data.wdt").c_str()));
        manager.GetLoaders().AddUnique(new TextureLoader(MakeLoadedTexture));
    }

    void TearDown() override
    {
        // The base fixture is torn down first, while the manager still holds its resources; the
        // manager is emptied after that.
        ScriptedEffectsFixture::TearDown();
        ResourceManager::Instance().Clear();
    }
};

TEST_F(ScriptedLayerTest, ModeStringChoosesTheOverlay)
{
    Run("f = EffectFactory() ; layer = f:create('Layer', 'green.png')");
    // Only the string 2D, in either case, selects the overlay. No argument, a number and a string
    // with a trailing space all fall back to 3D without an error.
    const struct
    {
        const char* call;
        bool overlay;
    } cases[] = {
        {"layer:display(ctx, '2D')", true}, {"layer:display(ctx, '2d')", true},
        {"layer:display(ctx)", false},      {"layer:display(ctx, '3D')", false},
        {"layer:display(ctx, 2)", false},   {"layer:display(ctx, '2D ')", false},
    };
    for (const auto& c : cases)
    {
        Clear(kBlack);
        Run(c.call);
        // The two pixels exclude each other. The overlay reaches a quarter of the window from the
        // corner and so misses the centre, while the 3D quad spans -0.5 to 0.5 in clip space and
        // so misses the corner.
        const std::vector<Rgb> frame = ReadFrame();
        // At position 0 the overlay quad is centred on the bottom-left corner; the 3D quad of
        // size 1 under identity matrices is centred on the screen.
        EXPECT_EQ(At(frame, 2, 2) == kGreen, c.overlay) << c.call;
        EXPECT_EQ(At(frame, kWindowWidth / 2, kWindowHeight / 2) == kGreen, !c.overlay) << c.call;
    }
}

TEST_F(ScriptedLayerTest, KeysAndResourcesAsScriptsUseThem)
{
    // A known key without a value and a key in the wrong case are ignored, so alpha stays 0.25
    // after all the calls. select('#', ...) counts returned values: it tells returning nothing,
    // which gives 0, from returning nil, which gives 1.
    Run(R"(
        f = EffectFactory()
        layer = f:create('Layer', 'green.png')
        layer:set('alpha', 0.25)
        layer:set('alpha')
        layer:set('ALPHA', 0)
        layer:set('rotation')
        alpha = layer:get('alpha')
        noValue = select('#', layer:get('Alpha')) + select('#', layer:get())
        t1, t2 = f:create('Texture', 'green.png'), f:create('Texture', 'green.png')
        sameTexture = rawequal(t1, t2)
        this = t1:get('this')
        setResults = select('#', t1:set('anything', 1, 2)) + select('#', t1:set())
        missing = select('#', f:create('Layer', 'missing.png')) +
                  select('#', f:create('Texture', 'missing.png'))
        noName, noNameError = pcall(f.create, f, 'Layer')
    )");
    Layer* layer = EffectAt<Layer>("layer");
    ASSERT_NE(layer, nullptr);
    EXPECT_FLOAT_EQ(layer->GetAlpha(), 0.25f);
    EXPECT_DOUBLE_EQ(Number("alpha"), 0.25);
    EXPECT_EQ(Number("noValue"), 0);
    // This value and the next stay on the Lua stack until the single pop of two below.
    lua_getglobal(L, "sameTexture");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_getglobal(L, "this");
    EXPECT_TRUE(lua_islightuserdata(L, -1));
    EXPECT_EQ(lua_touserdata(L, -1), EffectAt<Texture>("t1"));
    // The two create calls and the layer all share one texture object, so loading by name does not
    // make copies.
    EXPECT_EQ(EffectAt<Texture>("t1"), layer->GetTexture());
    lua_pop(L, 2);
    EXPECT_EQ(Number("setResults"), 0);
    EXPECT_EQ(Number("missing"), 0);
    lua_getglobal(L, "noNameError");
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("bad argument #2"), std::string::npos);
    lua_pop(L, 1);

    // A value that is present but not a number is fatal, where a missing one was merely ignored;
    // an explicit nil counts as present. The second chunk shows that pcall does not hide the
    // failure from the engine.
    const char* fatal[] = {"layer:set('alpha', 'x')", "pcall(layer.set, layer, 'rotation', {})",
                           "local c = f:create('ColorLayer') ; c:set('alpha', nil)"};
    for (const char* chunk : fatal)
        EXPECT_EQ(EngineError(chunk), "Verif lua_isnumber(m_pState, nIndex) failed.") << chunk;
    EXPECT_EQ(EngineError("layer:set('position', 1)"),
              "Verif lua_isuserdata(m_pState, nIndex) failed.");
}

TEST_F(ScriptedLayerTest, VectorsPlaceScaleAndSizeTheQuad)
{
    const int all = int(kWindowWidth * kWindowHeight);
    // Clip space is 2 units wide, so a 3D quad of size 1 covers half of each side and one of size
    // 2 the whole window. Size and scale multiply: 2 by 2 scaled by 0.5 and 1 is 1 by 2, half the
    // window. The third components do not affect the coverage.
    const struct
    {
        const char* chunk;
        int covered;
        // The count alone cannot tell where the quad lies. The last two cases cover the same area,
        // but one reaches the left edge and the other the bottom edge. The turn happens in the
        // unit square: 1 by 0.5 becomes 0.5 by 1, still half the window.
        Int32U x, y; // a pixel inside
    } cases[] = {
        // 3D under identity matrices: size × scale in clip space around the position.
        {"layer:set('position', V(0.5, 0.5, 0)) ; layer:display(ctx)", all / 4, 120, 90},
        {"layer:set('size', V(2, 2, 1)) ; layer:display(ctx, '3D')", all, 0, 0},
        {"layer:set('size', V(2, 2, 7)) ; layer:set('scale', V(0.5, 1, 9)) ; layer:display(ctx)",
         all / 2, 80, 0},
        // 2D: the texture's 400 × 300 pixels on the 800 × 600 reference screen, size unused.
        {"layer:set('position', V(0.5, 0.5, 0)) ; layer:set('scale', V(2, 2, 1)) ; "
         "layer:set('size', V(0.1, 0.1, 0.1)) ; layer:display(ctx, '2D')",
         all, 0, 119},
        {"layer:set('position', V(0.5, 0.5, 0)) ; layer:set('scale', V(2, 1, 1)) ; "
         "layer:display(ctx, '2D')",
         all / 2, 2, 60},
        {"layer:set('position', V(0.5, 0.5, 0)) ; layer:set('scale', V(2, 1, 1)) ; "
         "layer:set('rotation', math.pi / 2) ; layer:display(ctx, '2D')",
         all / 2, 80, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        Clear(kBlack);
        // Each case creates its own layer, so the position, scale or size set by one does not
        // carry over into the next.
        Run(std::string(
                "V = LuaWrapper.Vector3Df ; layer = EffectFactory():create('Layer', 'green.png') ; ") +
            c.chunk);
        const std::vector<Rgb> frame = ReadFrame();
        EXPECT_NEAR(Count(frame, kGreen), c.covered, int(kWindowWidth + kWindowHeight));
        EXPECT_EQ(At(frame, c.x, c.y), kGreen);
    }
}

TEST_F(ScriptedLayerTest, ColourLayerEdgesTakeTwoDistancesOrNone)
{
    Run("c = EffectFactory():create('ColorLayer')");
    ColorLayer* layer = EffectAt<ColorLayer>("c");
    ASSERT_NE(layer, nullptr);
    Run("c:set('edges', 0.5, 1.2)");
    EXPECT_EQ(layer->GetInnerEdge(), 0.5f);
    EXPECT_EQ(layer->GetOuterEdge(), 1.2f);
    // Refused, and the edges stay as they were.
    for (const char* call :
         {"c:set('edges', 0.5, 0.5)", "c:set('edges', 0.8, 0.2)", "c:set('edges', -0.1, 1)",
          "c:set('edges', 0/0, 1)", "c:set('edges', 0, 1/0)"})
    {
        // The refused pairs are equal edges, an outer edge below the inner, a negative inner edge,
        // a NaN (0/0) and an infinity (1/0). The script gets an ordinary argument error for each.
        EXPECT_NE(ScriptError(call).find("bad argument"), std::string::npos) << call;
        EXPECT_EQ(layer->GetInnerEdge(), 0.5f) << call;
        EXPECT_EQ(layer->GetOuterEdge(), 1.2f) << call;
    }
    // One number is too few: the edges stay as they were.
    Run("c:set('edges', 0.7)");
    EXPECT_EQ(layer->GetInnerEdge(), 0.5f);
    // Two zeros are accepted although equal edges were refused above, because this pair turns the
    // edges off. An inner edge of 0 is also valid with a larger outer one.
    Run("c:set('edges', 0, 0)");
    EXPECT_EQ(layer->GetOuterEdge(), 0.0f);
    Run("c:set('edges', 0, 0.3)");
    EXPECT_EQ(layer->GetOuterEdge(), 0.3f);
}

TEST_F(ScriptedLayerTest, ColourLayerFromScriptsBlendsItsColourOrWhite)
{
    // Without a colour argument the layer blends white; a black vector shows that a given colour
    // is used instead.
    const struct
    {
        const char* display;
        Rgb expected;
    } cases[] = {
        {"c:display(ctx)", {228, 178, 153}},
        {"c:display(ctx, LuaWrapper.Vector3Df(0, 0, 0))", {100, 50, 25}},
    };
    for (const auto& c : cases)
    {
        Clear(Rgb{200, 100, 50});
        Run(std::string("c = EffectFactory():create('ColorLayer') ; c:set('alpha', 0.5) ; ") +
            c.display);
        const std::vector<Rgb> frame = ReadFrame();
        EXPECT_EQ(Count(frame, c.expected), int(frame.size()))
            << c.display << ": " << At(frame, 0, 0);
    }
}

} // namespace

namespace
{
// An RGBA picture, rows bottom first, from a function giving each texel's four bytes.
std::vector<Int8U> Texels(Int32U width, Int32U height,
                          const std::function<std::array<Int8U, 4>(Int32U x, Int32U y)>& texel)
{
    // Rows follow each other without padding, so texel x, y starts at byte (y * width + x) * 4.
    std::vector<Int8U> bytes;
    for (Int32U y = 0; y < height; ++y)
        for (Int32U x = 0; x < width; ++x)
        {
            const std::array<Int8U, 4> t = texel(x, y);
            bytes.insert(bytes.end(), t.begin(), t.end());
        }
    return bytes;
}

const std::array<Int8U, 4> kWhiteTexel{255, 255, 255, 255};
const std::array<Int8U, 4> kInkTexel{0, 0, 0, 255};
const std::array<Int8U, 4> kClearTexel{0, 0, 0, 0};

// A card: clear margin, ink outline, white inside, and an orange corner patch in the inside.
std::array<Int8U, 4> CardTexel(Int32U x, Int32U y, Int32U width, Int32U height)
{
    // The order of the tests matters: each later one only sees texels the earlier ones let
    // through. On a 64 by 32 card the clear margin takes columns 0, 1, 62 and 63, the ink 2, 3, 60
    // and 61, and the inside is left with columns 4 to 59 and rows 4 to 27.
    if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
        return kClearTexel;
    if (x < 4 || y < 4 || x >= width - 4 || y >= height - 4)
        return kInkTexel;
    // The patch covers columns 4 to 9 and rows 4 to 7. Green runs from 150 to 200 with x and alpha
    // from 180 to 225 with y, so no two of its texels are alike and none fits the white core.
    if (x < 10 && y < 8)
        return {255, Int8U(110 + 10 * x), 20, Int8U(120 + 15 * y)};
    return kWhiteTexel;
}
} // namespace

TEST(SolidCoreTest, FindsTheLargestRectangleOfTheCentreColourWhenItPays)
{
    const struct
    {
        const char* what;
        Int32U width, height;
        std::function<std::array<Int8U, 4>(Int32U, Int32U)> texel;
        // The rectangle is half open, x1 and y1 being one past the last texel. For the card,
        // starting right of the patch gives 50 by 24 = 1200 texels, while starting above it gives
        // 56 by 20 = 1120, so the first wins.
        Int32U x0, y0, x1, y1; // all 0: no core
    } cases[] = {
        {"one colour", 8, 8, [](Int32U, Int32U) { return kWhiteTexel; }, 0, 0, 8, 8},
        {"a card", 64, 32, [](Int32U x, Int32U y) { return CardTexel(x, y, 64, 32); }, 10, 4, 60,
         28},
        {"two white parts: the larger one", 32, 16,
         [](Int32U x, Int32U) { return x == 20 ? kInkTexel : kWhiteTexel; }, 0, 0, 20, 16},
        {"an L: its larger bar", 16, 16,
         [](Int32U x, Int32U y) { return x < 6 && y >= 4 ? kInkTexel : kWhiteTexel; }, 6, 0, 16,
         16},
        {"under a quarter of the picture", 16, 16,
         [](Int32U x, Int32U y) {
             // The white square has 6 by 6 = 36 texels, fewer than a quarter of the picture's 256,
             // which is 64, so no core is reported.
             return x >= 5 && x < 11 && y >= 5 && y < 11 ? kWhiteTexel : kInkTexel;
         },
         0, 0, 0, 0},
        {"thinner than 4 texels", 64, 3, [](Int32U, Int32U) { return kWhiteTexel; }, 0, 0, 0, 0},
        {"a colour differing in alpha only", 8, 8,
         [](Int32U x, Int32U) {
             // The centre texel is 4, 4, on the fully opaque side. The left half has the same
             // colour but alpha 254 and must stay out, leaving a core exactly 4 texels wide, which
             // is still enough.
             return x < 4 ? std::array<Int8U, 4>{255, 255, 255, 254} : kWhiteTexel;
         },
         4, 0, 8, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<Int8U> bytes = Texels(c.width, c.height, c.texel);
        const SolidCore core = FindSolidCore(bytes.data(), c.width, c.height, 4);
        EXPECT_EQ(core.x0, c.x0);
        EXPECT_EQ(core.y0, c.y0);
        EXPECT_EQ(core.x1, c.x1);
        EXPECT_EQ(core.y1, c.y1);
        // An empty core has no colour worth comparing; otherwise the colour must be that of the
        // texel at half the width and height, all four channels.
        if (!core.IsEmpty())
        {
            const std::array<Int8U, 4> centre = c.texel(c.width / 2, c.height / 2);
            EXPECT_TRUE(std::equal(centre.begin(), centre.end(), core.colour));
        }
    }

    // Three bytes a texel: opaque. Nothing to read: no core.
    const std::vector<Int8U> rgb(8 * 8 * 3, 40);
    // The last argument is the number of bytes per texel. With three there is no alpha to read, so
    // the core's fourth channel is filled with 255.
    const SolidCore opaque = FindSolidCore(rgb.data(), 8, 8, 3);
    EXPECT_EQ(opaque.x1, 8u);
    EXPECT_EQ(opaque.colour[0], 40);
    EXPECT_EQ(opaque.colour[3], 255);
    EXPECT_TRUE(FindSolidCore(nullptr, 8, 8, 4).IsEmpty());
    EXPECT_TRUE(FindSolidCore(rgb.data(), 0, 8, 3).IsEmpty());
}

// A layer whose texture has a one-coloured core draws it apart, untextured: the pixels must be
// those of the one textured quad, in 3D under a perspective and in the turned 2D overlay, opaque
// and half transparent over a backdrop, at the core's seams too.
TEST_F(TextureLayerTest, AOneColouredCoreDrawsTheSamePixelsAsTheWholeTexturedQuad)
{
    const Int32U width = 64, height = 32;
    const std::vector<Int8U> bytes =
        Texels(width, height, [](Int32U x, Int32U y) { return CardTexel(x, y, width, height); });
    // The image is filled in by hand because the MakeImage callback returns only a colour, while
    // the card needs an alpha for each texel.
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.bitDepth = 8;
    image.format = g_nImageFormatRGBA;
    image.components = 4;
    image.rowBytes = width * 4;
    // The image owns this array, and building the texture releases it, so the bytes have to be
    // copied in before that.
    image.pixels.reset(new Byte[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), image.pixels.get());
    Texture texture(image);
    // Without a core the layer would have nothing to draw apart, and the comparison below would
    // prove nothing.
    ASSERT_FALSE(texture.GetSolidCore().IsEmpty());
    Layer layer(&texture);

    // The reference: the texture on one quad with the given corners, modulated by the alpha.
    const auto plainQuad = [&](Float x0, Float y0, Float x1, Float y1, Float z, Float alpha) {
        texture.Bind();
        // Modulate multiplies each texel by the current colour, so white with the given alpha
        // fades the texture without tinting it. Texture coordinates run from 0 to 1 because 64 by
        // 32 gives a 2D target.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex3f(x0, y0, z);
        glTexCoord2f(1.0f, 0.0f);
        glVertex3f(x1, y0, z);
        glTexCoord2f(1.0f, 1.0f);
        glVertex3f(x1, y1, z);
        glTexCoord2f(0.0f, 1.0f);
        glVertex3f(x0, y1, z);
        glEnd();
        // Blending and the binding are put back, so the layer's next draw does not start from
        // state left by the reference.
        glDisable(GL_BLEND);
        texture.Unbind();
    };
    // Draws the same scene both ways over the same backdrop and requires every pixel to agree
    // within 1. It returns the number of pure white pixels in the layer's frame, so a caller can
    // tell that the card was really in view.
    const auto compare = [&](const std::function<void()>& viaLayer,
                             const std::function<void()>& viaQuad) {
        Clear(Rgb{30, 90, 160});
        viaLayer();
        const std::vector<Rgb> got = ReadFrame();
        Clear(Rgb{30, 90, 160});
        viaQuad();
        const std::vector<Rgb> want = ReadFrame();
        int differing = 0, white = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            differing += Near(got[i], want[i], 1) ? 0 : 1;
            white += got[i] == Rgb{255, 255, 255} ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
        return white;
    };

    for (const Float alpha : {1.0f, 0.5f})
    {
        SCOPED_TRACE(testing::Message() << "alpha " << alpha);
        layer.SetAlpha(alpha);

        // 3D: a quad 3 by 1.5 units, turned about y, under a perspective.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.4, 0.4, -0.3, 0.3, 1.0, 20.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -4.0f);
        glRotatef(35.0f, 0.0f, 1.0f, 0.0f);
        layer.SetSize(Vector3Df(3.0f, 1.5f, 1.0f));
        layer.SetPosition(Vector3Df(0.1f, -0.2f, 0.3f));
        // The corners are the layer's position plus and minus half its size: 0.1 - 1.5 = -1.4 to
        // 1.6 across, and -0.2 - 0.75 = -0.95 to 0.55 up.
        const int white3D = compare([&] { layer.Draw(false); },
                                    [&] { plainQuad(-1.4f, -0.95f, 1.6f, 0.55f, 0.3f, alpha); });
        // At alpha 0.5 white mixes with the backdrop and never stays pure white, so the bound of
        // -1 lets a count of 0 pass.
        EXPECT_GT(white3D, alpha >= 1.0f ? 2000 : -1) << "the card's middle is on the screen";

        // The overlay: centred, the texture 8 times its pixel size, turned by 0.3 radians.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        layer.SetPosition(Vector3Df(0.5f, 0.5f, 0.0f));
        layer.SetScale(Vector3Df(8.0f, 8.0f, 1.0f));
        layer.SetRotation(0.3f);
        // Half the quad's sides in the unit square: 8 * 64 / 800 / 2 = 0.32 and 8 * 32 / 600 / 2,
        // about 0.213.
        const Float hw = 8.0f * width / 800.0f / 2, hh = 8.0f * height / 600.0f / 2;
        compare([&] { layer.Draw(true); },
                [&] {
                    UnitOrthoScope ortho;
                    // Moving before turning makes the quad rotate about its own centre.
                    // SetRotation takes radians while glRotatef takes degrees, hence the
                    // conversion.
                    glTranslatef(0.5f, 0.5f, 0.0f);
                    glRotatef(RadToDeg(0.3f), 0.0f, 0.0f, 1.0f);
                    plainQuad(-hw, -hh, hw, hh, 0.0f, alpha);
                });
        // The same layer is drawn in 3D again for the next alpha, and the reference corners there
        // assume a scale of 1 and no rotation.
        layer.SetScale(Vector3Df(1.0f, 1.0f, 1.0f));
        layer.SetRotation(0.0f);
    }
}
