// The clip: 3D drawing after enable stays on the line's side of the screen, whatever the camera.
#include "PostEffectsFixture.h"

#include "effects/GLState.h"
#include "effects/ScreenClip.h"

namespace
{
using ScreenClipTest = PostEffectsFixture;

// A red quad far larger than the view, on the plane z = 0, facing +z.
void DrawWall()
{
    glColor3ub(255, 0, 0);
    glBegin(GL_QUADS);
    glVertex3f(-100.0f, -100.0f, 0.0f);
    glVertex3f(100.0f, -100.0f, 0.0f);
    glVertex3f(100.0f, 100.0f, 0.0f);
    glVertex3f(-100.0f, 100.0f, 0.0f);
    glEnd();
    glColor3ub(255, 255, 255);
}

TEST_F(ScreenClipTest, ThreeDDrawingAfterEnableStaysOnTheLinesSide)
{
    Run("cam = f:create('Camera') ; cam:set('eye', V3(1.5, 0.7, 6)) ; "
        "cam:set('target', V3(0.3, -0.2, 0)) ; cam:set('fov', 60) ; clip = f:create('Clip')");
    const Rgb clear{0, 255, 0}, red{255, 0, 0};
    // Points in unit coordinates of the window, none near a line below.
    const float points[][2] = {{0.1f, 0.1f}, {0.9f, 0.1f},  {0.1f, 0.9f},
                               {0.9f, 0.9f}, {0.4f, 0.45f}, {0.7f, 0.6f}};
    const struct
    {
        const char* line;
        float a, b, c;
    } cases[] = {
        {"1, 1, 1.1", 1, 1, 1.1f},      {"-1, 0, -0.25", -1, 0, -0.25f}, {"0, 2, 1.6", 0, 2, 1.6f},
        {"1, 0.5, 0.4", 1, 0.5f, 0.4f}, {"-1, -1, -1.2", -1, -1, -1.2f}, {"0, 0, 0", 0, 0, 0},
        {"0, 0, 1", 0, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        Clear(clear);
        Run(std::string("clip:set('line', ") + c.line +
            ") ; cam:display(ctx) ; clip:action('enable')");
        DrawWall();
        Run("clip:action('disable')");
        const std::vector<Rgb> frame = ReadFrame();
        for (const auto& point : points)
        {
            const bool kept = c.a * point[0] + c.b * point[1] >= c.c;
            EXPECT_EQ(At(frame, Int32U(point[0] * kWindowWidth), Int32U(point[1] * kWindowHeight)),
                      kept ? red : clear)
                << point[0] << ", " << point[1];
        }
        EXPECT_EQ(Count(frame, red) + Count(frame, clear), int(frame.size()));
        EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Disabled, nothing is cut; a clip left on ends with the frame.
    Clear(clear);
    Run("cam:display(ctx)");
    DrawWall();
    EXPECT_EQ(Count(ReadFrame(), red), int(kWindowWidth * kWindowHeight));
    Run("clip:set('line', 0, 0, 1) ; cam:display(ctx) ; clip:action('enable')");
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
    SetFrameBaseline();
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));

    for (const char* call : {"clip:set('line', 0/0, 1, 1)", "clip:set('line', 1, 1/0, 1)",
                             "clip:set('line', 1, 1, 'x')"})
        EXPECT_NE(ScriptError(call).find("bad argument"), std::string::npos) << call;
}
} // namespace
