// Shader programs built from sources in the resource directory, their uniforms and switches,
// and transitions drawing render targets through them, read back from the test window.
#include "PostEffectsFixture.h"

#include "effects/OffscreenRender.h"
#include "effects/RenderTarget.h"
#include "effects/ShaderProgram.h"
#include "effects/Transition.h"

namespace
{
using ShaderTest = PostEffectsFixture;

TEST_F(ShaderTest, BuildErrorsCarryTheDriverLogAndNoEffectReachesTheScript)
{
    const struct
    {
        const char* vertex;
        const char* fragment;
        const char* prefix;
    } cases[] = {
        {"broken.vs", "tint.ps", "Vertex shader compilation failed : "},
        {"quad.vs", "broken.ps", "Pixel shader compilation failed : "},
        {"broken.vs", "broken.ps", "Vertex shader compilation failed : "},
        {"nomain.vs", "tint.ps", "Shader program link failed : "},
        {"missing.vs", "tint.ps", "Shader source not found: missing.vs"},
        {"quad.vs", "missing.ps", "Shader source not found: missing.ps"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vertex << " + " << c.fragment);
        const Int32U effects = EffectFactory::GetCreatedEffectCount();
        const std::string message = EngineError(std::string("s = f:create('Shader', '") + c.vertex +
                                                "', '" + c.fragment + "')");
        EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << message;
        if (std::string(c.prefix).find("failed") != std::string::npos)
        {
            EXPECT_GT(message.size(), std::strlen(c.prefix) + 5) << "the log is missing";
        }
        EXPECT_EQ(EffectFactory::GetCreatedEffectCount(), effects);
        lua_getglobal(L, "s");
        EXPECT_TRUE(lua_isnil(L, -1));
        lua_pop(L, 1);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    EXPECT_NE(ScriptError("f:create('Shader', 'quad.vs')").find("string expected, got no value"),
              std::string::npos);
}

TEST_F(ShaderTest, EnableAndDisableThroughActionOrSetAndItsHandle)
{
    Run("s = f:create('Shader', 'quad.vs', 'tint.ps') ; this = s:get('this') ; "
        "noThis = select('#', s:get('This'))");
    ShaderProgram* shader = EffectAt<ShaderProgram>("s");
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader->GetProgram(), 0u);
    lua_getglobal(L, "this");
    EXPECT_TRUE(lua_islightuserdata(L, -1));
    EXPECT_EQ(lua_touserdata(L, -1), static_cast<void*>(shader));
    lua_pop(L, 1);
    EXPECT_EQ(Number("noThis"), 0);

    const struct
    {
        const char* call;
        bool inUse;
    } steps[] = {
        {"s:action('enable')", true}, {"s:action('disable')", false}, {"s:set('enable')", true},
        {"s:action('Enable')", true}, {"s:set('disable')", false},    {"s:action('Enable')", false},
        {"s:set('ENABLE')", false},   {"s:action()", false},
    };
    for (const auto& step : steps)
    {
        Run(step.call);
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, step.inUse ? GLint(shader->GetProgram()) : 0) << step.call;
    }
}

TEST_F(ShaderTest, UniformsSetByNameChangeWhatTheShaderQuadDraws)
{
    Run("s = f:create('Shader', 'quad.vs', 'tint.ps') ; t = f:create('Transition') ; "
        "t:set('shader', s:get('this')) ; s:action('enable') ; "
        "s:set('uniform', 'tint', 'Vector3Df', V3(1, 0, 0)) ; "
        "s:set('uniform', 'level', 'float', 1) ; s:set('uniform', 'extra', 'Vector4Df', V4(0, 0, 0, 0))");
    // Each step changes the uniforms from the previous one's.
    const struct
    {
        const char* set;
        Rgb colour;
    } steps[] = {
        {"", {255, 0, 0}},
        {"s:set('uniform', 'level', 'Float', 0.5)", {128, 0, 0}},
        {"s:set('uniform', 'level', 'double', 0.25)", {128, 0, 0}},
        {"s:set('uniform', 'level', 'Double', 0.25)", {128, 0, 0}},
        {"s:set('uniform', 'tint', 'Vector3Df', V3(0, 1, 0.5))", {0, 128, 64}},
        // A four-component vector for a three-component key gives its first three.
        {"s:set('uniform', 'tint', 'Vector3Df', V4(1, 1, 0, 7))", {128, 128, 0}},
        {"s:set('uniform', 'extra', 'Vector4Df', V4(0, 0, 1, 0))", {128, 128, 255}},
        {"s:set('uniform', 'absent', 'float', 1)", {128, 128, 255}},
        {"s:set('Uniform', 'level', 'float', 0)", {128, 128, 255}},
    };
    for (const auto& step : steps)
    {
        Clear(Rgb{0, 0, 0});
        Run(std::string(step.set) + "\nt:display(ctx)");
        const std::vector<Rgb> frame = ReadFrame();
        EXPECT_EQ(Count(frame, step.colour), int(frame.size()))
            << step.set << ": " << At(frame, 10, 10);
    }
    Run("s:action('disable')");
}

TEST_F(ShaderTest, BadUniformArgumentsAreScriptErrorsAndNoProgramInUseIsAGlError)
{
    Run("s = f:create('Shader', 'quad.vs', 'tint.ps') ; s:action('enable')");
    const struct
    {
        const char* call;
        const char* error;
    } scriptErrors[] = {
        {"s:set('uniform')", "string expected, got no value"},
        {"s:set('uniform', 'level')", "string expected, got no value"},
        {"s:set('uniform', 'level', 'float')", "number expected, got no value"},
        {"s:set('uniform', 'level', 'float', 'x')", "number expected, got string"},
        {"s:set('uniform', 'extra', 'Vector4Df', V3(1, 1, 1))", "(Vector4Df expected)"},
        {"s:set('uniform', 'tint', 'Vector3Df', LuaWrapper.String('x'))",
         "(Vector3Df or Vector4Df expected)"},
    };
    for (const auto& c : scriptErrors)
        EXPECT_NE(ScriptError(c.call).find(c.error), std::string::npos) << c.call;
    EXPECT_EQ(EngineError("s:set('uniform', 'tint', 'Vector3Df', 3)"),
              "Verif lua_isuserdata(m_pState, nIndex) failed.");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    Run("s:action('disable')");
    const std::string message = EngineError("s:set('uniform', 'level', 'float', 1)");
    EXPECT_EQ(message, "invalid operation");
}

using TransitionTest = PostEffectsFixture;

TEST_F(TransitionTest, CrossFadeShaderMixesTwoTargetsAndTheNextDisplayBindsNothing)
{
    Run(R"(
        a = f:create('OffscreenRender') ; b = f:create('OffscreenRender')
        a:action('enable', V3(1, 0, 0)) ; a:action('disable')
        b:action('enable', V3(0, 0, 1)) ; b:action('disable')
        s = f:create('Shader', 'quad.vs', 'fade.ps')
        t = f:create('Transition')
        t:set('shader', s:get('this'))
        s:action('enable')
        s:set('uniform', 'mixing', 'float', 0.25)
        t:set('texture', 'first', a:get('texture'))
        t:set('texture', 'second', b:get('texture'))
    )");
    Transition* transition = EffectAt<Transition>("t");
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->GetTextureCount(), 2u);

    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    Clear(Rgb{0, 255, 0});
    Run("t:display(ctx)");
    std::vector<Rgb> frame = ReadFrame();
    EXPECT_EQ(Count(frame, Rgb{191, 0, 64}), int(frame.size())) << At(frame, 5, 5);
    EXPECT_EQ(transition->GetTextureCount(), 0u);
    Run("s:action('disable')");
    ExpectBaseline(projection, modelview);

    // The samplers still name units 0 and 1, but nothing is bound there any more.
    Run("s:action('enable') ; t:display(ctx) ; s:action('disable')");
    frame = ReadFrame();
    EXPECT_EQ(Count(frame, Rgb{0, 0, 0}), int(frame.size())) << At(frame, 5, 5);
    ExpectBaseline(projection, modelview);
}

TEST_F(TransitionTest, WithoutShaderTheQuadShowsTheWholeTargetAndBlendsOnlyWhenAsked)
{
    // A rectangle target (sides not powers of two) with a red left and a blue right half.
    Run("r = f:create('OffscreenRender', 300.7, 200.2) ; t = f:create('Transition')");
    OffscreenRender* target = EffectAt<OffscreenRender>("r");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetTexture().GetTarget(), Int32U(GL_TEXTURE_RECTANGLE_ARB));
    Run("r:action('enable', V3(1, 0, 0))");
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    glRectf(0.0f, -1.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    Run("r:action('disable')");

    const struct
    {
        const char* calls;
        bool blendBefore;
        Rgb left, right;
        bool blendAfter;
    } cases[] = {
        {"t:display(ctx)", false, {255, 0, 0}, {0, 0, 255}, false},
        {"t:set('shader', s:get('this')) ; t:set('shader') ; t:display(ctx)",
         false,
         {255, 0, 0},
         {0, 0, 255},
         false},
        // The target's alpha is 0 where it was cleared and 1 where the quad was drawn.
        {"t:display(ctx, 'blend')", false, {0, 255, 0}, {0, 0, 255}, false},
        {"t:display(ctx, 'blend')", true, {0, 255, 0}, {0, 0, 255}, false},
        {"t:display(ctx, 'Blend')", true, {0, 255, 0}, {0, 0, 255}, true},
        {"t:display(ctx, 'add')", false, {255, 0, 0}, {0, 0, 255}, false},
    };
    Run("s = f:create('Shader', 'quad.vs', 'tint.ps')");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.calls);
        Clear(Rgb{0, 255, 0});
        if (c.blendBefore)
        {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        Run(std::string("t:set('texture', 'any', r:get('texture')) ; ") + c.calls);
        EXPECT_EQ(bool(glIsEnabled(GL_BLEND)), c.blendAfter);
        glDisable(GL_BLEND);
        const std::vector<Rgb> frame = ReadFrame();
        EXPECT_EQ(At(frame, kWindowWidth / 4, kWindowHeight / 2), c.left);
        EXPECT_EQ(At(frame, 3 * kWindowWidth / 4, kWindowHeight / 2), c.right);
        EXPECT_EQ(At(frame, 3 * kWindowWidth / 4, kWindowHeight - 2), c.right);
        EXPECT_EQ(Count(frame, c.left) + Count(frame, c.right), int(frame.size()));
    }
}

// Columns of a row whose right neighbour is the opposite extreme (black next to white).
int HardEdges(const std::vector<Rgb>& row)
{
    int edges = 0;
    for (std::size_t x = 0; x + 1 < row.size(); ++x)
        edges += std::abs(row[x].r - row[x + 1].r) == 255 ? 1 : 0;
    return edges;
}

std::vector<Rgb> Row(const std::vector<Rgb>& frame, Int32U width, Int32U y)
{
    return std::vector<Rgb>(frame.begin() + std::ptrdiff_t(y * width),
                            frame.begin() + std::ptrdiff_t((y + 1) * width));
}

TEST_F(TransitionTest, AReducedResolutionDrawsTheQuadSmallerAndStretchesItOverTheScreen)
{
    Run("s = f:create('Shader', 'quad.vs', 'columns.ps') ; t = f:create('Transition') ; "
        "t:set('shader', s:get('this')) ; s:action('enable')");
    ShaderProgram* shader = EffectAt<ShaderProgram>("s");
    ASSERT_NE(shader, nullptr);
    const struct
    {
        const char* set;
        bool reduced;
    } cases[] = {
        {"", false},
        // No more pixels than the window's: the quad is drawn at the window's size.
        {"t:set('resolution', 160, 120)", false},
        // Fewer, but more than half of them: the stretch would cost what the reduction saves.
        {"t:set('resolution', 120, 90)", false},
        // Exactly half.
        {"t:set('resolution', 80, 120)", true},
        {"t:set('resolution', 40, 30)", true},
        // Wider than the window, but fewer pixels.
        {"t:set('resolution', 200, 20)", true},
        {"t:set('resolution', 0, 0)", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.set);
        Clear(Rgb{0, 255, 0});
        Run(std::string(c.set) + "\nt:display(ctx)");
        const std::vector<Rgb> frame = ReadFrame();
        EXPECT_EQ(Count(frame, Rgb{0, 255, 0}), 0) << "the quad covers the whole window";
        // Drawn at the window's size every other column is white; stretched from fewer
        // columns, neighbours are blends of each other.
        const int edges = HardEdges(Row(frame, kWindowWidth, kWindowHeight / 2));
        if (c.reduced)
            EXPECT_EQ(edges, 0);
        else
            EXPECT_EQ(edges, int(kWindowWidth) - 1);
        // The script's program, the window and its viewport are in use again.
        GLint program = 0, framebuffer = -1, viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(program, GLint(shader->GetProgram()));
        EXPECT_EQ(framebuffer, 0);
        EXPECT_EQ(viewport[2], GLint(kWindowWidth));
        EXPECT_EQ(viewport[3], GLint(kWindowHeight));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Into a render target bound now, the stretch lands there and the window stays as it was.
    Clear(Rgb{0, 255, 0});
    Run("r = f:create('OffscreenRender', 64, 64) ; t:set('resolution', 16, 16) ; "
        "r:action('enable', V3(0, 0, 1)) ; t:display(ctx) ; r:action('disable')");
    OffscreenRender* target = EffectAt<OffscreenRender>("r");
    ASSERT_NE(target, nullptr);
    const std::vector<Rgba> texels = ReadTexture(target->GetTexture());
    int blue = 0, hard = 0;
    for (std::size_t i = 0; i < texels.size(); ++i)
    {
        blue += texels[i].b == 255 && texels[i].r == 0 ? 1 : 0;
        if (i % 64 != 63)
            hard += std::abs(texels[i].r - texels[i + 1].r) == 255 ? 1 : 0;
    }
    EXPECT_EQ(blue, 0);
    EXPECT_EQ(hard, 0);
    EXPECT_EQ(Count(ReadFrame(), Rgb{0, 255, 0}), int(kWindowWidth * kWindowHeight));

    // Blended, what is drawn smaller is blended as it is stretched.
    Run("s:action('disable') ; h = f:create('Shader', 'quad.vs', 'halfred.ps') ; "
        "t:set('shader', h:get('this')) ; t:set('resolution', 40, 30) ; h:action('enable')");
    Clear(Rgb{0, 255, 0});
    Run("t:display(ctx, 'blend') ; h:action('disable')");
    const std::vector<Rgb> blended = ReadFrame();
    for (const Rgb& pixel : {At(blended, 1, 1), At(blended, 80, 60), At(blended, 158, 118)})
    {
        EXPECT_NEAR(pixel.r, 128, 2);
        EXPECT_NEAR(pixel.g, 127, 2);
        EXPECT_EQ(pixel.b, 0);
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // Both or neither: one side 0, a negative or a huge one is refused and changes nothing.
    Transition* transition = EffectAt<Transition>("t");
    ASSERT_NE(transition, nullptr);
    for (const char* call : {"t:set('resolution', 0, 30)", "t:set('resolution', 40, -1)",
                             "t:set('resolution', 100000, 30)", "t:set('resolution', 40, 'x')"})
    {
        EXPECT_NE(ScriptError(call).find("bad argument"), std::string::npos) << call;
        ASSERT_NE(transition->GetReducedTarget(), nullptr) << call;
        EXPECT_EQ(transition->GetReducedTarget()->GetWidth(), 40) << call;
    }
}

TEST_F(TransitionTest, AFrontAndABackDrawOnlyThePartOfTheQuadOnTheirSides)
{
    // A red target for the path without a shader, a blue tint for the one with it.
    Run("r = f:create('OffscreenRender', 64, 64) ; r:action('enable', V3(1, 0, 0)) ; "
        "r:action('disable') ; s = f:create('Shader', 'quad.vs', 'tint.ps') ; "
        "s:action('enable') ; s:set('uniform', 'tint', 'Vector3Df', V3(0, 0, 1)) ; "
        "s:set('uniform', 'level', 'float', 1) ; "
        "s:set('uniform', 'extra', 'Vector4Df', V4(0, 0, 0, 0)) ; s:action('disable') ; "
        "t = f:create('Transition')");
    const Rgb clear{0, 255, 0}, red{255, 0, 0}, blue{0, 0, 255};
    // Points in unit coordinates, none near a line below.
    const float points[][2] = {{0.1f, 0.1f}, {0.9f, 0.1f},  {0.1f, 0.9f},
                               {0.9f, 0.9f}, {0.4f, 0.45f}, {0.7f, 0.6f}};
    const struct
    {
        const char* front;
        float a, b, c; // drawn where a x + b y >= c
        const char* back;
        float d, e, f; // and d x + e y <= f
    } cases[] = {
        {"0, 0, 0", 0, 0, 0, "0, 0, 0", 0, 0, 0},
        {"1, 1, 1.1", 1, 1, 1.1f, "0, 0, 0", 0, 0, 0}, // the upper right, past the diagonal
        {"-1, 0, -0.25", -1, 0, -0.25f, "0, 0, 0", 0, 0, 0},
        {"0, 2, 1.6", 0, 2, 1.6f, "0, 0, 0", 0, 0, 0},      // a strip along the top
        {"1, 1, -5", 1, 1, -5, "0, 0, 0", 0, 0, 0},         // the whole quad
        {"0, 0, 1", 0, 0, 1, "0, 0, 0", 0, 0, 0},           // nothing
        {"1, 1, 2.5", 1, 1, 2.5f, "0, 0, 0", 0, 0, 0},      // past the far corner: nothing
        {"0, 0, 0", 0, 0, 0, "0, 1, 0.5", 0, 1, 0.5f},      // the lower half
        {"1, 1, 0.5", 1, 1, 0.5f, "1, 1, 1.5", 1, 1, 1.5f}, // a diagonal band
        {"1, 1, 0.3", 1, 1, 0.3f, "1, 1, 1.7", 1, 1, 1.7f}, // two corners off: six corners
        {"1, 1, 1.5", 1, 1, 1.5f, "1, 1, 0.5", 1, 1, 0.5f}, // crossed: nothing
        {"0, 0, 0", 0, 0, 0, "0, 0, -1", 0, 0, -1},         // nothing
    };
    const struct
    {
        const char* calls;
        Rgb drawn;
    } paths[] = {
        {"t:set('texture', 'any', r:get('texture')) ; t:display(ctx)", red},
        {"t:set('shader', s:get('this')) ; s:action('enable') ; t:display(ctx) ; "
         "s:action('disable') ; t:set('shader')",
         blue},
        // Drawn smaller and stretched: only the front's side is stretched over the screen.
        {"t:set('resolution', 40, 30) ; t:set('texture', 'any', r:get('texture')) ; "
         "t:display(ctx) ; t:set('resolution', 0, 0)",
         red},
    };
    for (const auto& path : paths)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(path.calls) + " / front " + c.front + " / back " + c.back);
            Clear(clear);
            Run(std::string("t:set('front', ") + c.front + ") ; t:set('back', " + c.back + ") ; " +
                path.calls);
            const std::vector<Rgb> frame = ReadFrame();
            int drawn = 0;
            for (const auto& point : points)
            {
                const bool inside = c.a * point[0] + c.b * point[1] >= c.c &&
                                    c.d * point[0] + c.e * point[1] <= c.f;
                drawn += inside ? 1 : 0;
                EXPECT_EQ(
                    At(frame, Int32U(point[0] * kWindowWidth), Int32U(point[1] * kWindowHeight)),
                    inside ? path.drawn : clear)
                    << point[0] << ", " << point[1];
            }
            // Nothing but the two colours, and none of the quad when no point was inside.
            EXPECT_EQ(Count(frame, path.drawn) + Count(frame, clear), int(frame.size()));
            if (drawn == 0)
            {
                EXPECT_EQ(Count(frame, clear), int(frame.size()));
            }
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }

    // Three finite numbers; fewer leave the front as it was.
    Transition* transition = EffectAt<Transition>("t");
    ASSERT_NE(transition, nullptr);
    for (const char* call : {"t:set('front', 0/0, 1, 1)", "t:set('front', 1, 1/0, 1)",
                             "t:set('front', 1, 1, 'x')", "t:set('back', 1, 0/0, 1)"})
        EXPECT_NE(ScriptError(call).find("bad argument"), std::string::npos) << call;
    Run("t:set('back', 0, 0, 0) ; t:set('front', 1, 0, 0.5) ; t:set('front', 0, 0)");
    Clear(clear);
    Run("t:set('texture', 'any', r:get('texture')) ; t:display(ctx)");
    const std::vector<Rgb> half = ReadFrame();
    EXPECT_EQ(At(half, kWindowWidth / 4, kWindowHeight / 2), clear);
    EXPECT_EQ(At(half, 3 * kWindowWidth / 4, kWindowHeight / 2), red);
}

TEST_F(TransitionTest, TrimmingDrawsTheSamePixelsWithThePlainCellsUntextured)
{
    // A clear white target (alpha 0) with a half-opaque red corner (its upper right, past
    // x + y = 1.7): the cells around the corner are textured, the rest is plain.
    Run("r = f:create('OffscreenRender', 64, 64) ; h = f:create('Shader', 'quad.vs', "
        "'halfred.ps') ; c = f:create('Transition') ; c:set('shader', h:get('this')) ; "
        "c:set('front', 1, 1, 1.7) ; r:action('enable', V3(1, 1, 1)) ; h:action('enable') ; "
        "c:display(ctx) ; h:action('disable') ; r:action('disable') ; "
        "s = f:create('Shader', 'quad.vs', 'fade.ps') ; t = f:create('Transition')");
    Transition* transition = EffectAt<Transition>("t");
    ASSERT_NE(transition, nullptr);
    // Cut left of a slanted front (x + y / 2 >= 0.4), whose edge crosses the cells.
    const char* cut = "t:set('front', 1, 0.5, 0.4) ; ";
    const struct
    {
        const char* calls;
        bool trimmed;
    } cases[] = {
        {"t:set('texture', 'any', r:get('texture')) ; t:display(ctx)", true},
        {"t:set('texture', 'any', r:get('texture')) ; t:display(ctx, 'blend')", true},
        // Drawn smaller through a shader, uncut: the reduced target is what is trimmed.
        {"t:set('front', 0, 0, 0) ; t:set('shader', s:get('this')) ; "
         "t:set('resolution', 80, 60) ; s:action('enable') ; "
         "s:set('uniform', 'mixing', 'float', 0) ; t:set('texture', 'first', r:get('texture')) ; "
         "t:set('texture', 'second', r:get('texture')) ; t:display(ctx) ; s:action('disable') ; "
         "t:set('shader') ; t:set('resolution', 0, 0)",
         true},
        // Two textures, or one of more than half the window's pixels: drawn as ever.
        {"t:set('texture', 'a', r:get('texture')) ; t:set('texture', 'b', r:get('texture')) ; "
         "t:display(ctx)",
         false},
        {"big = big or f:create('OffscreenRender', 128, 128) ; big:action('enable', V3(1, 1, 1)) ; "
         "big:action('disable') ; t:set('texture', 'any', big:get('texture')) ; t:display(ctx)",
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.calls);
        Clear(Rgb{0, 255, 0});
        Run(std::string("t:set('trim', false) ; ") + cut + c.calls);
        EXPECT_EQ(transition->GetCells(), 0u);
        const std::vector<Rgb> whole = ReadFrame();
        Clear(Rgb{0, 255, 0});
        Run(std::string("t:set('trim', true) ; ") + cut + c.calls);
        const std::vector<Rgb> trimmed = ReadFrame();
        if (c.trimmed)
        {
            const Rgb corner = At(trimmed, kWindowWidth - 2, kWindowHeight - 2);
            EXPECT_TRUE(corner.r > 100 && corner.b < 60) << "the red corner is drawn";
            EXPECT_GT(transition->GetTexturedCells(), 0u);
            EXPECT_LT(transition->GetTexturedCells(), transition->GetCells());
        }
        else
        {
            EXPECT_EQ(transition->GetCells(), 0u);
        }
        int worst = 0;
        for (std::size_t i = 0; i < whole.size(); ++i)
            worst = std::max({worst, std::abs(whole[i].r - trimmed[i].r),
                              std::abs(whole[i].g - trimmed[i].g),
                              std::abs(whole[i].b - trimmed[i].b)});
        EXPECT_LE(worst, 1);
        // The cut is kept: the green cleared frame shows left of the front.
        if (std::strstr(c.calls, "'front', 0, 0, 0") == nullptr)
        {
            EXPECT_EQ(At(trimmed, 4, 4), (Rgb{0, 255, 0}));
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // A backdrop of the plain colour leaves the plain cells out: on a white screen the same
    // picture, on a green one the green shows through them; another backdrop changes nothing.
    const Rgb white{255, 255, 255}, green{0, 255, 0};
    const struct
    {
        const char* backdrop;
        Rgb screen;
        Rgb plain; // what a plain cell inside the cut shows
    } backdrops[] = {
        {"V3(1, 1, 1)", white, white},
        {"V3(1, 1, 1)", green, green},
        {"V3(1, 0, 0)", green, white},
        {"", green, white},
    };
    for (const auto& b : backdrops)
    {
        SCOPED_TRACE(b.backdrop);
        Clear(b.screen);
        Run(std::string("t:set('trim', true) ; t:set('backdrop'") + (*b.backdrop != 0 ? ", " : "") +
            b.backdrop + ") ; " + cut +
            "t:set('texture', 'any', r:get('texture')) ; t:display(ctx)");
        const std::vector<Rgb> frame = ReadFrame();
        EXPECT_EQ(At(frame, 96, 36), b.plain);
        EXPECT_EQ(At(frame, 4, 4), b.screen) << "the cut is kept";
        const Rgb corner = At(frame, kWindowWidth - 2, kWindowHeight - 2);
        EXPECT_TRUE(corner.r > 200 && corner.g < 60) << "the textured cells are drawn";
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TransitionTest, EffectsAndHandlesOfTheWrongKindAreRefused)
{
    Run("r = f:create('OffscreenRender') ; s = f:create('Shader', 'quad.vs', 'tint.ps') ; "
        "t = f:create('Transition') ; t:set('shader', s:get('this')) ; "
        "for k in pairs(debug.getregistry()) do "
        "  if type(k) == 'userdata' and getmetatable(k) == nil then stranger = k end end");
    lua_getglobal(L, "stranger");
    ASSERT_EQ(lua_type(L, -1), LUA_TLIGHTUSERDATA);
    lua_pop(L, 1);
    const char* const kNoTexture = "(texture (a Texture or OffscreenRender effect";
    const char* const kNoShader = "(shader (a Shader effect";
    Transition* transition = EffectAt<Transition>("t");
    ASSERT_NE(transition, nullptr);
    ASSERT_NE(transition->GetShader(), nullptr);
    const struct
    {
        const char* call;
        const char* error; // a part of the script error; null: none
        Int32U textures;
        bool shader;
    } cases[] = {
        {"t:set('texture', 'x')", nullptr, 0, true},
        {"t:set('texture', 'x', r:get('texture'))", nullptr, 1, true},
        {"t:set('texture', 'x', 5)", kNoTexture, 1, true},
        {"t:set('texture', 'x', nil)", kNoTexture, 1, true},
        {"t:set('texture', 'x', s:get('this'))", kNoTexture, 1, true},
        {"t:set('texture', 'x', s)", kNoTexture, 1, true},
        // A light userdata that is no effect (the host's registry key) is never used.
        {"t:set('texture', 'x', stranger)", kNoTexture, 1, true},
        // The render target itself stands for its texture.
        {"t:set('texture', 'x', r)", nullptr, 2, true},
        {"t:set('texture', {}, r:get('texture'))", "string expected, got table", 2, true},
        {"t:set('shader', r:get('texture'))", kNoShader, 2, true},
        {"t:set('shader', r)", kNoShader, 2, true},
        {"t:set('shader', stranger)", kNoShader, 2, true},
        {"t:set('Shader')", nullptr, 2, true},
        {"t:set('shader', 0)", nullptr, 2, false},
        {"t:set('shader', s)", nullptr, 2, true},
        {"t:set('shader')", nullptr, 2, false},
        {"t:set('shader', s:get('this'))", nullptr, 2, true},
    };
    for (const auto& c : cases)
    {
        const std::string message = ScriptError(c.call);
        if (c.error == nullptr)
            EXPECT_EQ(message, "<no error>") << c.call;
        else
            EXPECT_NE(message.find(c.error), std::string::npos) << c.call << ": " << message;
        EXPECT_EQ(transition->GetTextureCount(), c.textures) << c.call;
        EXPECT_EQ(transition->GetShader() != nullptr, c.shader) << c.call;
    }
}

} // namespace
