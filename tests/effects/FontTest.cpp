// Extruded outline fonts: metrics against FreeType's own figures, strings laid out by their
// advances, open holes, faces and walls wound and lit the right way, the face found by name
// when the file fails, and nothing at all when no glyphs could be built.
#include "FontFixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace
{
using FontTest = FontFixtureOf<EffectsFixture>;

const Float kDepth = 0.2f;

TEST_F(FontTest, MetricsAreFreeTypesScaledToTheEmSquare)
{
    Font font;
    font.BuildGlyphs(kFontFile, "DejaVu Sans", kDepth);
    ASSERT_TRUE(font.HasGlyphs());

    // FreeType's unhinted figures at 1000 pixels per em, in em units.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kFontFile, 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 1000), 0);
    for (char c : {'A', 'g', 'o', 'M', 'i', '.', ' ', '~'})
    {
        SCOPED_TRACE(std::string("character '") + c + "'");
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_HINTING), 0);
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        const double em = 64.0 * 1000.0;
        const GlyphMetrics& g = font.GetMetrics(c);
        EXPECT_NEAR(g.blackBoxX, m.width / em, 0.002);
        EXPECT_NEAR(g.blackBoxY, m.height / em, 0.002);
        EXPECT_NEAR(g.originX, m.horiBearingX / em, 0.002);
        EXPECT_NEAR(g.originY, m.horiBearingY / em, 0.002);
        EXPECT_NEAR(g.cellIncX, face->glyph->linearHoriAdvance / 65536.0 / 1000.0, 0.002);
        EXPECT_EQ(g.cellIncY, 0.0f);
        EXPECT_EQ(font.Advance(c), g.cellIncX);
        EXPECT_EQ(font.Height(c), g.blackBoxY);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // About one unit high; 'g' hangs below the baseline.
    EXPECT_GT(font.Height('M'), 0.6f);
    EXPECT_LT(font.Height('M'), 1.0f);
    EXPECT_LT(font.GetMetrics('g').originY - font.Height('g'), -0.1f);
    EXPECT_FLOAT_EQ(font.Width("Mig"), font.Advance('M') + font.Advance('i') + font.Advance('g'));
    // Codes above 127 have nothing, read through the unsigned code.
    for (char c : {'\x80', '\xe9', '\xff'})
    {
        EXPECT_EQ(font.Advance(c), 0.0f);
        EXPECT_EQ(font.Height(c), 0.0f);
    }
}

TEST_F(FontTest, DrawStringIsAsWideAsWidthSays)
{
    Font font;
    font.BuildGlyphs(kFontFile, "DejaVu Sans", kDepth);
    const View view{-0.5f, 3.5f, -1.0f, 2.0f};
    Begin(view);
    glColor3f(1.0f, 1.0f, 1.0f);
    const String text("HiM\xe9");
    font.DrawString(text);

    // The lists moved the current position by the whole width; the code above 127 by nothing.
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_NEAR(modelview[12], font.Width(text), 1e-5);
    EXPECT_NEAR(font.Width(text), font.Width("HiM"), 1e-6);
    glLoadIdentity();

    // Ink runs from the first glyph's box to the last glyph's box, placed by the advances.
    const InkBox ink = Ink(ReadFrame());
    const GlyphMetrics& first = font.GetMetrics('H');
    const GlyphMetrics& last = font.GetMetrics('M');
    const float left = first.originX;
    const float right = font.Width("Hi") + last.originX + last.blackBoxX;
    EXPECT_NEAR(ink.minX, view.PixelX(left), 1.5);
    EXPECT_NEAR(ink.maxX + 1, view.PixelX(right), 1.5);
    EXPECT_NEAR(ink.maxY + 1, view.PixelY(first.originY), 1.5);
    EXPECT_NEAR(ink.minY, view.PixelY(0.0f), 1.5);
    CheckOpenGLError();
}

TEST_F(FontTest, HolesShowTheBackground)
{
    Font font;
    font.BuildGlyphs(kFontFile, "DejaVu Sans", kDepth);
    for (char c : {'O', 'o', 'D', 'Q'})
    {
        SCOPED_TRACE(std::string("character '") + c + "'");
        const GlyphMetrics& g = font.GetMetrics(c);
        // The glyph's box fills most of the window.
        const float margin = 0.1f;
        const View view{g.originX - margin, g.originX + g.blackBoxX + margin,
                        g.originY - g.blackBoxY - margin, g.originY + margin};
        Begin(view);
        glColor3f(1.0f, 1.0f, 1.0f);
        font.DrawChar(c);
        const std::vector<Rgb> frame = ReadFrame();
        const float midY = g.originY - g.blackBoxY * 0.5f;
        const Rgb centre = At(frame, Int32U(view.PixelX(g.originX + g.blackBoxX * 0.5f)),
                              Int32U(view.PixelY(midY)));
        const Rgb stroke = At(frame, Int32U(view.PixelX(g.originX + g.blackBoxX * 0.06f)),
                              Int32U(view.PixelY(midY)));
        EXPECT_TRUE(Near(centre, kBackground, 8)) << centre;
        EXPECT_TRUE(Near(stroke, Rgb{255, 255, 255}, 8)) << stroke;
    }
}

// Seen from the front, the back, and either side with back faces culled (as the frame step
// draws) and a light shining from the eye: every visible face is wound towards the eye and its
// normal points out, so all ink is fully lit.
TEST_F(FontTest, ExtrudedFacesAndWallsFaceOutwards)
{
    Font font;
    font.BuildGlyphs(kFontFile, "DejaVu Sans", kDepth);
    const GlyphMetrics& g = font.GetMetrics('H');
    const float cx = g.originX + g.blackBoxX * 0.5f, cy = g.originY - g.blackBoxY * 0.5f;
    const View view{-1.0f, 1.0f, -0.75f, 0.75f};

    struct Case
    {
        float degrees;
        bool side;
    } cases[] = {{0.0f, false}, {180.0f, false}, {90.0f, true}, {-90.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("turned by " + std::to_string(c.degrees));
        Begin(view);
        const GLfloat towardsEye[] = {0.0f, 0.0f, 1.0f, 0.0f};
        const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
        const GLfloat none[] = {0.0f, 0.0f, 0.0f, 1.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, towardsEye);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glShadeModel(GL_FLAT);
        glColor3f(1.0f, 1.0f, 1.0f);

        glRotatef(c.degrees, 0.0f, 1.0f, 0.0f);
        glTranslatef(-cx, -cy, kDepth * 0.5f);
        font.DrawChar('H');

        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_CULL_FACE);
        glShadeModel(GL_SMOOTH);
        CheckOpenGLError();

        const std::vector<Rgb> frame = ReadFrame();
        const InkBox ink = Ink(frame);
        const int lit = Count(frame, Rgb{255, 255, 255});
        ASSERT_GT(ink.pixels, 40);
        EXPECT_GT(lit, ink.pixels * 9 / 10);
        if (c.side)
            EXPECT_NEAR(ink.maxX + 1 - ink.minX, kDepth * view.PixelsPerUnitX(), 2.0);
        else
            EXPECT_NEAR(ink.maxX + 1 - ink.minX, g.blackBoxX * view.PixelsPerUnitX(), 2.0);
    }
}

// A file that cannot be read as a font falls back to the face fontconfig finds for the name;
// a negative depth builds nothing, silently, and such a font draws nothing.
TEST_F(FontTest, FaceFoundByNameOrNothingBuilt)
{
    const std::string broken =
        testing::TempDir() + "corvalis-broken-font-" + std::to_string(getpid()) + ".ttf";
    {
        std::ofstream out(broken, std::ios::binary);
        out << "not a font at all, only some bytes";
    }
    const char regular[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    Font reference;
    reference.BuildGlyphs(regular, "", 0.0f);
    ASSERT_TRUE(reference.HasGlyphs());
    ASSERT_NE(reference.Advance('M'), Font().Advance('M'));

    struct Case
    {
        const char* label;
        std::string file;
        const char* face;
        Float depth;
        bool built;
    } cases[] = {
        {"missing file", "/nonexistent/font.ttf", "DejaVu Sans", 0.1f, true},
        {"broken file", broken, "DejaVu Sans", 0.0f, true},
        {"negative depth", kFontFile, "DejaVu Sans", -0.5f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Font font;
        font.BuildGlyphs(c.file.c_str(), c.face, c.depth);
        EXPECT_EQ(font.HasGlyphs(), c.built);
        Begin(View{-0.5f, 3.5f, -1.0f, 2.0f});
        glColor3f(1.0f, 1.0f, 1.0f);
        font.DrawString("DejaVu");
        glLoadIdentity();
        const InkBox ink = Ink(ReadFrame());
        CheckOpenGLError();
        if (c.built)
        {
            EXPECT_GT(ink.pixels, 100);
            for (char ch : {'M', 'a', 'W'})
                EXPECT_FLOAT_EQ(font.Advance(ch), reference.Advance(ch)) << ch;
        }
        else
        {
            EXPECT_EQ(ink.pixels, 0);
            EXPECT_EQ(font.Width("DejaVu"), 0.0f);
        }
    }
    std::filesystem::remove(broken);

    // A font never built draws nothing either, and touches no one else's lists.
    Font unbuilt;
    EXPECT_EQ(unbuilt.GetListBase(), 0u);
    Begin(View{-0.5f, 3.5f, -1.0f, 2.0f});
    unbuilt.DrawString("DejaVu");
    unbuilt.DrawChar('D');
    EXPECT_EQ(Ink(ReadFrame()).pixels, 0);
}
} // namespace
