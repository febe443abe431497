// 3D text driven from scripts as the demo drives it: fonts and texts from the factory, the font
// handed over by its address, plain, scroll and jackpot modes read back as pixels, and the
// script errors of wrong arguments.
#include "FontFixture.h"

#include "effects/Text.h"

namespace
{
class TextTest : public FontFixtureOf<ScriptedEffectsFixture>
{
protected:
    void SetUp() override
    {
        FontFixtureOf<ScriptedEffectsFixture>::SetUp();
        lua_pushstring(L, kFontFile);
        lua_setglobal(L, "FONT");
        Run(R"(
            factory = EffectFactory()
            font = factory:create("Font", FONT, "DejaVu Sans", 0.2)
            text = factory:create("Text")
            text:set("font", font:get("this"))
            text:set("color", LuaWrapper.Vector3Df(1, 1, 1))
        )");
        font = EffectAt<Font>("font");
        ASSERT_NE(font, nullptr);
    }

    // Draws the chunk under the view with the demo time set, and reads the frame back.
    std::vector<Rgb> Frame(const View& view, const std::string& chunk, double seconds = 0.0)
    {
        context.SetElapsedTime(seconds);
        Begin(view);
        Run(chunk);
        return ReadFrame();
    }

    Text* text() { return EffectAt<Text>("text"); }

    Font* font = nullptr;
};

const View kView{-2.0f, 2.0f, -1.5f, 1.5f};
const View kWideView{-8.0f, 8.0f, -6.0f, 6.0f};

TEST_F(TextTest, FactoryFontsTakeTheirDepthAndStayBuiltWithoutTheirFile)
{
    Run(R"(
        flat = factory:create("Font", FONT, "DejaVu Sans")
        deep = factory:create("Font", FONT, "DejaVu Sans", 0.25)
        substituted = factory:create("Font", "no/such/file.ttf", "No Such Face At All")
    )");
    EXPECT_EQ(EffectAt<Font>("flat")->GetDepth(), 0.0f);
    EXPECT_EQ(EffectAt<Font>("deep")->GetDepth(), 0.25f);
    Font* substituted = EffectAt<Font>("substituted");
    ASSERT_NE(substituted, nullptr);
    EXPECT_TRUE(substituted->HasGlyphs());
    EXPECT_GT(substituted->Advance('M'), 0.0f);
}

TEST_F(TextTest, WithoutAFontNothingIsDrawnInAnyMode)
{
    Run(R"(
        bare = factory:create("Text")
        bare:set("text", "Corvalis")
    )");
    for (const char* call :
         {"bare:display(ctx)", "bare:display(ctx, 'plain')", "bare:display(ctx, 'scroll', 0, 0)",
          "bare:display(ctx, 'jackpot', 0, 0)"})
    {
        SCOPED_TRACE(call);
        EXPECT_EQ(Ink(Frame(kView, call, 3.0)).pixels, 0);
    }
}

// A centred text is shifted left by half its width times scale.x; after "begin" it starts at
// its position.
TEST_F(TextTest, PlainTextIsCentredUntilBegin)
{
    Run(R"(
        text:set("text", "HiM")
        text:set("scale", LuaWrapper.Vector3Df(0.8, 1.2, 1))
    )");
    const float shift = font->Width("HiM") * 0.5f * 0.8f;
    const std::vector<Rgb> centred = Frame(kView, R"(
        text:set("position", LuaWrapper.Vector3Df(0.3, -0.2, 0))
        text:display(ctx)
    )");
    ASSERT_GT(Ink(centred).pixels, 100);
    const std::vector<Rgb> begun = Frame(kView, "text:set('begin')\n"
                                                "text:set('position', LuaWrapper.Vector3Df(" +
                                                    std::to_string(0.3f - shift) +
                                                    ", -0.2, 0))\n"
                                                    "text:display(ctx)");
    EXPECT_LE(Differences(centred, begun), 2);

    // From its position on: ink starts where the first glyph's box does.
    const std::vector<Rgb> atPosition = Frame(kView, R"(
        text:set("position", LuaWrapper.Vector3Df(0.3, -0.2, 0))
        text:display(ctx, "any other mode")
    )");
    EXPECT_NEAR(Ink(atPosition).minX, kView.PixelX(0.3f + font->GetMetrics('H').originX * 0.8f),
                1.5);
}

TEST_F(TextTest, ScrollSettlesAtZeroAndDrawsNothingBeyondFour)
{
    // At param 0 the first character sits at the position undisturbed, as plain text would.
    Run("text:set('text', 'H')");
    const std::vector<Rgb> scrolled = Frame(kView, "text:display(ctx, 'scroll', 0, 0)", 7.0);
    const std::vector<Rgb> plain = Frame(kView, "text:set('begin') text:display(ctx)");
    ASSERT_GT(Ink(plain).pixels, 100);
    EXPECT_LE(Differences(scrolled, plain), 2);

    // Param 1 moves the whole text one text-width to the left.
    const InkBox home = Ink(scrolled);
    const InkBox moved = Ink(Frame(kView, "text:display(ctx, 'scroll', 0, 1)", 7.0));
    const float width = font->Width("H") * kView.PixelsPerUnitX();
    EXPECT_NEAR(moved.minX, home.minX - width, 1.5);
    EXPECT_NEAR(moved.maxX, home.maxX - width, 1.5);

    // A long row: characters placed at x >= 4 are left out, while all the others fly about
    // within the view.
    Run("text:set('text', 'HHHHHHHHHHHH')");
    for (double seconds : {0.0, 1.3, 4.1})
    {
        SCOPED_TRACE(seconds);
        const InkBox row = Ink(Frame(kWideView, "text:display(ctx, 'scroll', 0, 0)", seconds));
        EXPECT_NEAR(row.minX, kWideView.PixelX(font->GetMetrics('H').originX), 1.5);
        EXPECT_LT(row.maxX, kWideView.PixelX(4.0f + font->Advance('H')));
        EXPECT_GT(row.maxX, kWideView.PixelX(3.0f));
    }
    // Pushed half a width to the left, the row's head leaves past x = -4 as well.
    const InkBox left = Ink(Frame(kWideView, "text:display(ctx, 'scroll', 0, 0.5)"));
    EXPECT_GT(left.minX, kWideView.PixelX(-4.0f - 0.2f));
}

TEST_F(TextTest, JackpotSettledAtZeroAndSpacesKeepTheirCode)
{
    // At param 0 a lone character neither squashes, tumbles nor changes its code: it stays
    // put over time, centred like plain text.
    Run("text:set('text', 'H')");
    const std::vector<Rgb> early = Frame(kView, "text:display(ctx, 'jackpot', 0, 0)", 0.0);
    const std::vector<Rgb> late = Frame(kView, "text:display(ctx, 'jackpot', 0, 0)", 12.34);
    const std::vector<Rgb> plain = Frame(kView, "text:display(ctx)");
    ASSERT_GT(Ink(plain).pixels, 100);
    EXPECT_LE(Differences(early, late), 2);
    EXPECT_LE(Differences(early, plain), 2);

    // Far from settled the codes jitter with time; a digit shows it, spaces never change.
    Run("text:set('text', '5')");
    const std::vector<Rgb> still = Frame(kView, "text:display(ctx, 'jackpot', 0, -10)", 0.0);
    ASSERT_GT(Ink(still).pixels, 50);
    const double times[] = {0.1, 0.37, 1.3, 2.9};
    int changed = 0;
    for (double seconds : times)
        changed +=
            Differences(still, Frame(kView, "text:display(ctx, 'jackpot', 0, -10)", seconds)) > 20;
    EXPECT_GT(changed, 0);
    Run("text:set('text', '     ')");
    for (double seconds : times)
        EXPECT_EQ(Ink(Frame(kView, "text:display(ctx, 'jackpot', 0, -10)", seconds)).pixels, 0)
            << seconds;
}

// 270 degrees about +z is drawn as 90 degrees about -z: a row along +x turns to point down.
TEST_F(TextTest, AnOrientationBeyondPiTurnsTheShortWay)
{
    Run("text:set('text', 'HHH') text:set('begin')");
    const std::vector<Rgb> beyond = Frame(kView, R"(
        text:set("orientation", LuaWrapper.Quaternionf(0, 0, 0.70710677, -0.70710677))
        text:display(ctx)
    )");
    const std::vector<Rgb> shortWay = Frame(kView, R"(
        text:set("orientation", LuaWrapper.Quaternionf(0, 0, -0.70710677, 0.70710677))
        text:display(ctx)
    )");
    const InkBox ink = Ink(beyond);
    ASSERT_GT(ink.pixels, 100);
    EXPECT_LE(Differences(beyond, shortWay), 2);
    EXPECT_LT(ink.maxY, kView.PixelY(0.05f));
    EXPECT_LT(ink.minY, kView.PixelY(-1.0f));
    EXPECT_LT(ink.maxX - ink.minX, ink.maxY - ink.minY);
}

// A font is handed over as the font itself or as its get("this"), and only while it lives.
TEST_F(TextTest, FontsAreTakenAsEffectsOrHandlesOfLiveFonts)
{
    Run("text:set('text', 'H') text:set('font', font)");
    EXPECT_EQ(text()->GetFont(), font);
    EXPECT_GT(Ink(Frame(kView, "text:display(ctx)")).pixels, 100);

    Font* gone = new Font();
    lua_pushlightuserdata(L, static_cast<Effect*>(gone));
    lua_setglobal(L, "gone");
    Run("text:set('font', gone)");
    EXPECT_EQ(text()->GetFont(), gone);
    delete gone;
    Run("ok, message = pcall(text.set, text, 'font', gone)");
    lua_getglobal(L, "message");
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("Font effect (or its get(\"this\")) expected"),
              std::string::npos);
    lua_pop(L, 1);
    // The text forgot nothing else and draws nothing with the font it lost.
    EXPECT_EQ(Ink(Frame(kView, "text:display(ctx)")).pixels, 0);
}

TEST_F(TextTest, WrongArgumentsAreScriptErrors)
{
    struct Case
    {
        const char* call;
        const char* message;
    } cases[] = {
        {"text:display(ctx, 'scroll')", "bad argument"},
        {"text:display(ctx, 'jackpot', 0)", "bad argument"},
        {"text:display(ctx, 'scroll', 'x', 1)", "bad argument"},
        {"text:display(ctx, {})", "bad argument"},
        {"text:display(1)", "DemoContext expected"},
        {"text:set('font', 5)", "Font effect (or its get(\"this\")) expected"},
        {"text:set('font', ctx)", "Font effect (or its get(\"this\")) expected"},
        {"text:set('font', factory:create('Camera'))",
         "Font effect (or its get(\"this\")) expected"},
        {"text:set('orientation', LuaWrapper.Vector3Df(1, 2, 3))", "Quaternionf expected"},
        {"text:set('text', {})", "bad argument"},
        {"factory:create('Font', {}, 'DejaVu Sans')", "bad argument"},
        {"factory:create('Font', FONT, 'DejaVu Sans', 'deep')", "bad argument"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        Run(std::string("ok, message = pcall(function() ") + c.call + " end)");
        lua_getglobal(L, "message");
        const std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // Numbers that are no numbers draw nothing sensible, but fail nothing either.
    Run("text:set('text', 'Hi') text:display(ctx, 'jackpot', 0, 0/0) text:display(ctx, 'scroll', 0, 0/0)");
    Run("text:display(ctx, 'jackpot', 0, 1e30) text:display(ctx, 'scroll', 0, -1e30)");
    // The text kept its font and draws as before.
    Run("text:set('text', 'H')");
    EXPECT_GT(Ink(Frame(kView, "text:display(ctx)")).pixels, 100);
    // A number where a vector belongs ends the run with the host's verification error.
    EXPECT_EQ(EngineError("text:set('orientation', 3)"),
              "Verif lua_isuserdata(m_pState, nIndex) failed.");
    // Too few arguments or unknown keys change nothing.
    Run("text:set('text') text:set('Text', 'x') text:set() text:set('font')");
    EXPECT_STREQ(EffectAt<Text>("text")->GetText().GetBuffer(), "H");
    EXPECT_EQ(EffectAt<Text>("text")->GetFont(), font);
}
} // namespace
