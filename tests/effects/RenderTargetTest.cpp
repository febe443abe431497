// Render targets, motion blur and glow: sizes, the framebuffer build loop, what lands in the
// targets and on screen, read back, and the GL state every effect leaves behind.
#include "PostEffectsFixture.h"

#include "effects/GlowEffect.h"
#include "effects/MotionBlur.h"
#include "effects/OffscreenRender.h"
#include "effects/ShaderProgram.h"
#include "effects/Transition.h"
#include "support/GlHook.h"

namespace
{
// While set, framebuffer status checks answer from this list (then "complete"), and every
// depth format asked of a renderbuffer is recorded.
std::vector<GLenum>* g_pScriptedStatus = nullptr;
std::vector<GLenum> g_depthFormats;

GLenum GLAPIENTRY ScriptedFramebufferStatus(GLenum target)
{
    const GLenum real = GlHook<epoxy_glCheckFramebufferStatus>::Call(target);
    GlHook<epoxy_glCheckFramebufferStatus>::Keep(&ScriptedFramebufferStatus);
    if (g_pScriptedStatus == nullptr)
        return real;
    if (g_pScriptedStatus->empty())
        return GL_FRAMEBUFFER_COMPLETE;
    const GLenum status = g_pScriptedStatus->front();
    g_pScriptedStatus->erase(g_pScriptedStatus->begin());
    return status;
}

void GLAPIENTRY RecordedRenderbufferStorage(GLenum target, GLenum format, GLsizei width,
                                            GLsizei height)
{
    g_depthFormats.push_back(format);
    GlHook<epoxy_glRenderbufferStorage>::Call(target, format, width, height);
    GlHook<epoxy_glRenderbufferStorage>::Keep(&RecordedRenderbufferStorage);
}
} // namespace

namespace
{
const Rgb kBlack{0, 0, 0};
const Rgb kWhite{255, 255, 255};

// Under identity matrices: fills the part of the current viewport between the corners
// (clip coordinates), opaque, without depth test.
void FillRect(float x0, float y0, float x1, float y1, const Rgb& colour)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glColor4f(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
    glRectf(x0, y0, x1, y1);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

using RenderTargetTest = PostEffectsFixture;

TEST_F(RenderTargetTest, FactorySizesAreTheWindowsRoundedUpToPowersOfTwoOrTheScriptsTruncated)
{
    const struct
    {
        const char* create;
        Int32 width, height;
        GLenum target;
    } cases[] = {
        // The test window is 160 × 120.
        {"f:create('OffscreenRender')", 256, 128, GL_TEXTURE_2D},
        {"f:create('OffscreenRender', 300.7, 200.2)", 300, 200, GL_TEXTURE_RECTANGLE_ARB},
        {"f:create('OffscreenRender', 64, 32)", 64, 32, GL_TEXTURE_2D},
        {"f:create('OffscreenRender', 1, 1)", 1, 1, GL_TEXTURE_2D},
        {"f:create('OffscreenRender', 512)", 256, 128, GL_TEXTURE_2D},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.create);
        Run(std::string("e = ") + c.create);
        OffscreenRender* target = EffectAt<OffscreenRender>("e");
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetWidth(), c.width);
        EXPECT_EQ(target->GetHeight(), c.height);
        EXPECT_EQ(target->GetTexture().GetWidth(), Int32U(c.width));
        EXPECT_EQ(target->GetTexture().GetHeight(), Int32U(c.height));
        EXPECT_EQ(target->GetTexture().GetTarget(), Int32U(c.target));
        EXPECT_EQ(target->GetTexture().GetFormat(), Int32U(GL_RGBA));
    }
    Run("m = f:create('MotionBlur') ; n = f:create('MotionBlur', 100, 50)");
    EXPECT_EQ(EffectAt<MotionBlur>("m")->GetTarget(1).GetWidth(), 256);
    EXPECT_EQ(EffectAt<MotionBlur>("m")->GetTarget(0).GetHeight(), 128);
    EXPECT_EQ(EffectAt<MotionBlur>("n")->GetTarget(0).GetWidth(), 100);
    EXPECT_EQ(EffectAt<MotionBlur>("n")->GetTarget(1).GetHeight(), 50);

    // Sides the driver cannot allocate are script errors, and nothing is made.
    const char* bad[] = {
        "f:create('OffscreenRender', 0, 16)",    "f:create('OffscreenRender', 16, -3)",
        "f:create('OffscreenRender', 1e12, 16)", "f:create('MotionBlur', 0.5, 16)",
        "f:create('OffscreenRender', 'x', 16)",  "f:create('MotionBlur', 16, 0 / 0)"};
    for (const char* call : bad)
    {
        const Int32U effects = EffectFactory::GetCreatedEffectCount();
        const std::string message = ScriptError(call);
        EXPECT_NE(message.find("bad argument #"), std::string::npos) << call << ": " << message;
        EXPECT_EQ(EffectFactory::GetCreatedEffectCount(), effects) << call;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << call;
    }
}

TEST_F(RenderTargetTest, EnableClearsTheTargetAndDisableRestoresTheWholeWindow)
{
    Run("r = f:create('OffscreenRender', 64, 32)");
    OffscreenRender* target = EffectAt<OffscreenRender>("r");
    ASSERT_NE(target, nullptr);
    const struct
    {
        const char* enable;
        Rgba texel;
    } cases[] = {
        {"r:action('enable', V3(0, 0, 1))", {0, 0, 255, 0}},
        // No colour: the clear colour in effect, here the one the previous case set.
        {"r:action('enable')", {0, 0, 255, 0}},
        {"r:action('enable', V4(0, 1, 0, 1))", {0, 255, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.enable);
        glViewport(10, 10, 20, 20);
        Run(c.enable);
        GLint viewport[4], framebuffer = 0;
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        EXPECT_EQ(GLuint(framebuffer), target->GetFramebuffer());
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[2], 64);
        EXPECT_EQ(viewport[3], 32);
        Run("r:action('disable')");
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        EXPECT_EQ(framebuffer, 0);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], GLint(kWindowWidth));
        EXPECT_EQ(viewport[3], GLint(kWindowHeight));
        int matching = 0;
        for (const Rgba& t : ReadTexture(target->GetTexture()))
            matching +=
                t.r == c.texel.r && t.g == c.texel.g && t.b == c.texel.b && t.a == c.texel.a;
        EXPECT_EQ(matching, 64 * 32);
    }
    // Unknown keys and a colour that is no vector.
    Run("r:action('Enable') ; r:action() ; r:set('enable') ; n = select('#', r:get('Texture'))");
    EXPECT_EQ(Number("n"), 0);
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(EngineError("r:action('enable', 1)"),
              "Verif lua_isuserdata(m_pState, nIndex) failed.");
}

TEST_F(RenderTargetTest, BuildStepsTheDepthFormatDownOnlyWhileUnsupportedAndElseFails)
{
    const GLenum unsupported = GL_FRAMEBUFFER_UNSUPPORTED;
    const struct
    {
        std::vector<GLenum> statuses;
        std::vector<GLenum> formats;
        const char* error; // null: built
    } cases[] = {
        {{}, {GL_DEPTH_COMPONENT32}, nullptr},
        {{unsupported}, {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24}, nullptr},
        {{unsupported, unsupported},
         {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT16},
         nullptr},
        {{unsupported, unsupported, unsupported},
         {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT16},
         "Render target 32 x 16 cannot be completed: GL_FRAMEBUFFER_UNSUPPORTED"},
        {{GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT},
         {GL_DEPTH_COMPONENT32},
         "Render target 32 x 16 cannot be completed: GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
        {{unsupported, GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT},
         {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24},
         "Render target 32 x 16 cannot be completed: GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"},
    };
    GlHook<epoxy_glCheckFramebufferStatus>::Install(&ScriptedFramebufferStatus);
    GlHook<epoxy_glRenderbufferStorage>::Install(&RecordedRenderbufferStorage);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.statuses.size() << " scripted statuses, "
                                        << (c.error ? c.error : "built"));
        std::vector<GLenum> statuses = c.statuses;
        g_depthFormats.clear();
        g_pScriptedStatus = &statuses;
        std::string message;
        try
        {
            OffscreenRender target(32, 16, true);
            // A cleared target starts transparent black.
            for (const Rgba& t : ReadTexture(target.GetTexture()))
                ASSERT_TRUE(t.r == 0 && t.g == 0 && t.b == 0 && t.a == 0);
        }
        catch (const OpenglException& e)
        {
            message = e.GetMessage().GetBuffer();
        }
        g_pScriptedStatus = nullptr;
        EXPECT_EQ(message, c.error ? c.error : "");
        EXPECT_EQ(g_depthFormats, c.formats);
        GLint framebuffer = -1, renderbuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
        EXPECT_EQ(framebuffer, 0);
        EXPECT_EQ(renderbuffer, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // A size the driver refuses fails the same way, with nothing left pending.
    EXPECT_EQ(MessageOf<OpenglException>([] { OffscreenRender target(0, 16, false); }),
              "Render target 0 x 16 cannot be completed: GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

using MotionBlurTest = PostEffectsFixture;

TEST_F(MotionBlurTest, AmountDecidesHowMuchOfThePreviousFrameTrailsBehindTheNewOne)
{
    // Frame 1 puts a white square in the bottom-left quarter, frame 2 in the top-right one.
    // With amount a the old square shows as white laid at a over the red, alpha-0 clear, and
    // the result (alpha a × a) is blended onto the black screen.
    const struct
    {
        const char* enable;
        Rgb trail;
    } cases[] = {
        {"m:action('enable', 0)", kBlack},
        {"m:action('enable', 0.8)", {163, 131, 131}},
        {"m:action('enable')", {163, 131, 131}},
        {"m:action('enable', 1)", kWhite},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.enable);
        Run("m = f:create('MotionBlur')");
        MotionBlur* blur = EffectAt<MotionBlur>("m");
        ASSERT_NE(blur, nullptr);
        Run(c.enable);
        FillRect(-1.0f, -1.0f, 0.0f, 0.0f, kWhite);
        Run("m:action('disable')");
        Run(c.enable);
        EXPECT_EQ(blur->GetCurrent(), 0);
        FillRect(0.0f, 0.0f, 1.0f, 1.0f, kWhite);
        Run("m:action('disable')");
        Clear(kBlack);
        Run("m:display(ctx)");
        const std::vector<Rgb> frame = ReadFrame();
        const Int32U qx = kWindowWidth / 4, qy = kWindowHeight / 4;
        EXPECT_TRUE(Near(At(frame, qx, qy), c.trail, 2)) << At(frame, qx, qy);
        EXPECT_EQ(At(frame, 3 * qx, 3 * qy), kWhite);
        // Where neither frame drew, the targets hold alpha 0: the screen shows through.
        EXPECT_EQ(At(frame, 3 * qx, qy), kBlack);
        EXPECT_EQ(At(frame, qx, 3 * qy), kBlack);
    }
}

TEST_F(MotionBlurTest, TwoEnablesInARowFlipTwiceAndRectangleTargetsShowWhole)
{
    Run("m = f:create('MotionBlur', 300, 200)");
    MotionBlur* blur = EffectAt<MotionBlur>("m");
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->GetTarget(0).GetTexture().GetTarget(), Int32U(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_EQ(blur->GetCurrent(), 0);
    Run("m:action('enable', 1)");
    EXPECT_EQ(blur->GetCurrent(), 1);
    FillRect(0.0f, -1.0f, 1.0f, 1.0f, Rgb{0, 0, 255});
    // The second start lays the frame just begun (blue right half, red alpha-0 left half).
    Run("m:action('enable', 1)");
    EXPECT_EQ(blur->GetCurrent(), 0);
    FillRect(-1.0f, 0.0f, 1.0f, 1.0f, Rgb{0, 255, 0});
    Run("m:action('disable') ; m:action('ENABLE') ; m:set('enable') ; m:action()");
    EXPECT_EQ(blur->GetCurrent(), 0);
    Clear(kBlack);
    Run("m:display(ctx)");
    const std::vector<Rgb> frame = ReadFrame();
    const Int32U qx = kWindowWidth / 4, qy = kWindowHeight / 4;
    EXPECT_EQ(At(frame, qx, qy), kBlack);
    EXPECT_EQ(At(frame, 3 * qx, qy), (Rgb{0, 0, 255}));
    EXPECT_EQ(At(frame, qx, 3 * qy), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(frame, 3 * qx, 3 * qy), (Rgb{0, 255, 0}));
    EXPECT_NE(ScriptError("m:action('enable', 'much')").find("number expected"), std::string::npos);
    Run("m:action('disable')");
}

using GlowTest = PostEffectsFixture;

TEST_F(GlowTest, CopiesFadeFromTheGivenAlphaAndCropTowardsTheCentre)
{
    Run("g = f:create('Glow')");
    GlowEffect* glow = EffectAt<GlowEffect>("g");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->GetTexture().GetFormat(), Int32U(GL_RGB));
    EXPECT_EQ(glow->GetTexture().GetWidth(), 128u);

    Run("g:set('enable')");
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 128);
    EXPECT_EQ(viewport[3], 128);
    // Black with a white square over the middle fifth, texels 0.4 to 0.6.
    FillRect(-1.0f, -1.0f, 1.0f, 1.0f, kBlack);
    FillRect(-0.2f, -0.2f, 0.2f, 0.2f, kWhite);
    Run("g:set('disable')");
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], GLint(kWindowWidth));

    // Copy i shows texels i × 0.2 to 1 − i × 0.2 over the screen at alpha 0.9, 0.6, 0.3. At
    // the screen fraction x along the diagonal, copy 0 samples x, copy 1 0.2 + 0.6 x and
    // copy 2 0.4 + 0.2 x: white inside the square, black outside, each laid over the last.
    const struct
    {
        float x;
        int grey;
    } along[] = {
        {0.2f, 77},   // black, black, white: 0.3
        {0.37f, 184}, // black, white, white: 0.6 × 0.7 + 0.3
        {0.5f, 248},  // all white: 0.9, then 0.96, then 0.972
        {0.8f, 77},
    };
    Clear(kBlack);
    Run("g:display(ctx, 3, 0.2)");
    const std::vector<Rgb> frame = ReadFrame();
    for (const auto& point : along)
    {
        const Rgb got = At(frame, Int32U(point.x * kWindowWidth), Int32U(point.x * kWindowHeight));
        EXPECT_TRUE(Near(got, Rgb{point.grey, point.grey, point.grey}, 2))
            << point.x << ": " << got;
    }

    // No count, or none left after the clamp: nothing drawn. Alpha 1 with one copy: the
    // uncropped image.
    const struct
    {
        const char* call;
        Rgb centre, corner;
    } cases[] = {
        {"g:display(ctx)", {40, 50, 60}, {40, 50, 60}},
        {"g:display(ctx, 0.9)", {40, 50, 60}, {40, 50, 60}},
        {"g:display(ctx, -4)", {40, 50, 60}, {40, 50, 60}},
        {"g:display(ctx, 1, 0.02, 1)", kWhite, kBlack},
        {"g:display(ctx, 1e300, 0)", kWhite, kBlack},
        // Two uncropped copies at 0.5 and 0.25 over the background, as if each were blended
        // onto it in turn (the copies are layered first: this checks the layering's alpha).
        {"g:display(ctx, 2, 0, 0.5)", {174, 178, 182}, {15, 19, 23}},
    };
    for (const auto& c : cases)
    {
        Clear(Rgb{40, 50, 60});
        Run(c.call);
        const std::vector<Rgb> shown = ReadFrame();
        EXPECT_TRUE(Near(At(shown, kWindowWidth / 2, kWindowHeight / 2), c.centre, 2)) << c.call;
        EXPECT_TRUE(Near(At(shown, 2, 2), c.corner, 2)) << c.call;
    }
    EXPECT_NE(ScriptError("g:display(ctx, 3, 'wide')").find("number expected"), std::string::npos);

    // With a render target bound the halo lands there, over the target's viewport, and the
    // target stays bound.
    Run("r = f:create('OffscreenRender', 64, 64) ; r:action('enable', V3(0, 0, 1))");
    Run("g:display(ctx, 1, 0.02, 1)");
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_NE(bound, 0);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    Run("r:action('disable')");
    const std::vector<Rgba> texels = ReadTexture(EffectAt<OffscreenRender>("r")->GetTexture());
    EXPECT_EQ(texels[32 * 64 + 32].r, 255);
    EXPECT_EQ(texels[2 * 64 + 2].b, 0) << "the corner shows the halo's black, not the clear";
}

// The halo is laid over the screen textured only where the copies hold something; around that
// the layers are one colour and go over as such. Either way the screen must show what laying the
// whole layer texture over it gives.
TEST_F(GlowTest, OnlyTheHaloIsTexturedAndTheRestMatchesTheLayersExactly)
{
    Run("g = f:create('Glow')");
    GlowEffect* glow = EffectAt<GlowEffect>("g");
    ASSERT_NE(glow, nullptr);
    // A background that is not white, so a wrong wash would show.
    const auto background = [] {
        Clear(Rgb{40, 90, 160});
        FillRect(-1.0f, -1.0f, -0.3f, 1.0f, Rgb{200, 30, 20});
    };
    const struct
    {
        const char* what;
        float x0, y0, x1, y1; // a red rectangle drawn into the white target, clip coordinates
        const char* display;
        bool split;
    } cases[] = {
        {"nothing drawn", 0, 0, 0, 0, "g:display(ctx, 3, 0.012, 0.6)", true},
        {"off-centre square", 0.3f, 0.1f, 0.5f, 0.4f, "g:display(ctx, 3, 0.012, 0.6)", true},
        // The last copy is cropped to its middle two fifths: the square is blown up past the
        // box of the first copy.
        {"strongly cropped copies", 0.3f, 0.1f, 0.5f, 0.4f, "g:display(ctx, 3, 0.15, 0.8)", true},
        {"one copy", -0.6f, -0.5f, -0.4f, -0.2f, "g:display(ctx, 1, 0, 0.5)", true},
        // The texture repeats: a square on the edge bleeds into the opposite one.
        {"square on the edge", 0.8f, -0.2f, 1.0f, 0.2f, "g:display(ctx, 3, 0.012, 0.6)", false},
        {"copies growing", 0.3f, 0.1f, 0.5f, 0.4f, "g:display(ctx, 3, -0.05, 0.6)", false},
        {"most of the target", -0.95f, -0.95f, 0.95f, 0.95f, "g:display(ctx, 3, 0.012, 0.6)",
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Run("g:set('enable')");
        if (c.x1 > c.x0)
            FillRect(c.x0, c.y0, c.x1, c.y1, Rgb{255, 0, 0});
        Run("g:set('disable')");
        background();
        Run(c.display);
        const std::vector<Rgb> shown = ReadFrame();
        EXPECT_EQ(glow->GetTexturedBox() != nullptr, c.split);

        // The reference: the whole layer texture over the same background.
        background();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const Texture& layers = glow->GetLayerTexture();
        layers.Bind();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(1, 0);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(0, 1);
        glEnd();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        layers.Unbind();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const std::vector<Rgb> reference = ReadFrame();

        int off = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            off += Near(shown[i], reference[i], 1) ? 0 : 1;
        EXPECT_EQ(off, 0) << "pixels off the reference by more than one level";
    }
}

// Told the colour under it, the glow leaves out its flat surround where that would give the
// colour back, and draws it as before where it would not.
TEST_F(GlowTest, ABackdropTheFlatSurroundWouldLeaveAsItIsIsNotDrawnOver)
{
    Run("g = f:create('Glow')");
    GlowEffect* glow = EffectAt<GlowEffect>("g");
    ASSERT_NE(glow, nullptr);
    const struct
    {
        const char* backdrop;
        Rgb screen;
        bool left; // the surround is left out: the screen shows there as it was
    } cases[] = {
        {"V3(1, 1, 1)", Rgb{255, 255, 255}, true},
        // Told white over green: the surround is left out, so the green shows (the script is
        // trusted).
        {"V3(1, 1, 1)", Rgb{0, 255, 0}, true},
        // Over black the white surround washes it: drawn.
        {"V3(0, 0, 0)", Rgb{0, 0, 0}, false},
        {"", Rgb{255, 255, 255}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.backdrop) + " over " + std::to_string(c.screen.g));
        const auto draw = [&](const std::string& backdrop) {
            Run("g:set('enable')");
            FillRect(0.3f, 0.1f, 0.5f, 0.4f, Rgb{255, 0, 0});
            Run("g:set('disable') ; g:set('backdrop'" + backdrop + ")");
            Clear(c.screen);
            Run("g:display(ctx, 3, 0.012, 0.6)");
            return ReadFrame();
        };
        const std::vector<Rgb> unknown = draw("");
        const std::vector<Rgb> told = draw(*c.backdrop != 0 ? std::string(", ") + c.backdrop : "");
        ASSERT_NE(glow->GetTexturedBox(), nullptr) << "the halo is split from its surround";
        // Far from the halo: the screen as it was when the surround is left out.
        const Rgb far = At(told, 4, 4);
        if (c.left)
        {
            EXPECT_EQ(far, c.screen);
        }
        else
        {
            EXPECT_TRUE(Near(far, At(unknown, 4, 4), 1));
        }
        // Where the screen is what it was told, nothing changes beyond a level.
        if (c.screen == Rgb{255, 255, 255} || !c.left)
        {
            int off = 0;
            for (std::size_t i = 0; i < told.size(); ++i)
                off += Near(told[i], unknown[i], 1) ? 0 : 1;
            EXPECT_EQ(off, 0);
        }
        // The halo itself is drawn either way.
        EXPECT_NE(At(told, kWindowWidth * 7 / 10, kWindowHeight * 6 / 10), c.screen);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// Every call leaves the baseline: nothing bound or enabled, matrices and viewport as before.
TEST_F(RenderTargetTest, EveryEffectLeavesTheCommonStateBehind)
{
    Run(R"(
        r = f:create('OffscreenRender') ; rr = f:create('OffscreenRender', 100, 60)
        m = f:create('MotionBlur') ; mr = f:create('MotionBlur', 100, 60)
        g = f:create('Glow') ; t = f:create('Transition')
        s = f:create('Shader', 'quad.vs', 'fade.ps')
        r:action('enable', V3(1, 1, 0)) ; r:action('disable')
    )");
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.25f, 0.0f, 0.0f);
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    const char* calls[] = {
        "r:action('enable') ; r:action('disable')",
        "m:action('enable') ; m:action('disable') ; m:display(ctx)",
        "mr:action('enable', 0.5) ; mr:action('disable') ; mr:display(ctx)",
        "g:set('enable') ; g:set('disable') ; g:display(ctx, 20)",
        "g:display(ctx)",
        "t:set('texture', 'a', r:get('texture')) ; t:set('texture', 'b', rr:get('texture')) ; "
        "t:set('texture', 'c', r:get('texture')) ; t:display(ctx)",
        "t:set('texture', 'a', rr:get('texture')) ; t:display(ctx, 'blend')",
        "t:set('shader', s:get('this')) ; s:action('enable') ; "
        "t:set('texture', 'first', r:get('texture')) ; t:set('texture', 'second', rr:get('texture')) ; "
        "t:display(ctx, 'blend') ; s:action('disable') ; t:set('shader')",
        "t:display(ctx)",
    };
    for (const char* call : calls)
    {
        SCOPED_TRACE(call);
        Run(call);
        ExpectBaseline(projection, modelview);
    }
}

} // namespace
