// The keys each effect kind declares: complete enough to document every kind, and what
// authoring tools warn about (once per kind and key, with the script's place and the valid
// names) while the intro, which leaves warnings off, says nothing.
#include "EffectsFixture.h"

#include "effects/RibbonEffect.h"
#include "script/EffectFactory.h"
#include "script/EffectParameters.h"

#include <algorithm>
#include <set>

namespace
{
class EffectKeysTest : public ScriptedEffectsFixture
{
protected:
    void TearDown() override
    {
        SetEffectWarnings(false);
        ScriptedEffectsFixture::TearDown();
    }

    // What running the chunk (as the file scene.lua) writes on standard error; script errors
    // are allowed.
    std::string Stderr(const std::string& chunk)
    {
        testing::internal::CaptureStderr();
        host->RunString(chunk.c_str(), "@scene.lua");
        lua_settop(L, 0);
        return testing::internal::GetCapturedStderr();
    }
};

// Each line of the scene and the warning it earns, in order.
const struct
{
    const char* line;
    const char* warning;
} kMistakes[] = {
    {"r:set('colour', s)",
     "scene.lua:3: warning: Ribbon: no key 'colour'; keys: color, path, geo, speed, outlines, "
     "outlineSize, normals, center, text, font"},
    {"f:create('Ribon')",
     "scene.lua:4: warning: EffectFactory: no kind 'Ribon'; kinds: Camera, Texture, Layer, "
     "ColorLayer, Sunburst, Clip, Font, Text, Shader, OffscreenRender, MotionBlur, Glow, Transition, "
     "Ribbon, Grappe, Grappe2"},
    {"c:set('fov')", "scene.lua:5: warning: Camera: key 'fov' does nothing with 0 values; it "
                     "wants 1 (number)"},
    {"r:set('geo', 1, 2)", "scene.lua:6: warning: Ribbon: key 'geo' does nothing with 2 values; "
                           "it wants exactly 1 (integer)"},
    {"t:set('shader', 5)", "scene.lua:7: warning: Transition: key 'shader': shader (a Shader "
                           "effect or its get(\"this\")) expected, got number"},
    {"c:action('go')", "scene.lua:8: warning: Camera: no action 'go'; actions: none"},
    {"c:get('eye')", "scene.lua:9: warning: Camera: no get key 'eye'; get keys: none"},
    {"f:create('Camera', 1, 2)",
     "scene.lua:10: warning: EffectFactory: Camera takes no arguments; 2 arguments after the name "
     "ignored"},
    {"c:set(5, 1)", "scene.lua:11: warning: Camera: set wants a key name first, not a number"},
};

std::string Scene()
{
    std::string scene = "f = EffectFactory() r = f:create('Ribbon') s = ColorScheme()\n"
                        "c = f:create('Camera') t = f:create('Transition') for i = 1, 3 do\n";
    for (const auto& mistake : kMistakes)
        scene += std::string(mistake.line) + "\n";
    return scene + "end\n";
}

TEST_F(EffectKeysTest, TheIntroSaysNothingAboutKeysThatDoNothing)
{
    EXPECT_EQ(Stderr(Scene()), "");
}

TEST_F(EffectKeysTest, ToolsWarnOncePerKindAndKeyWithThePlaceAndTheValidNames)
{
    SetEffectWarnings(true);
    std::string expected;
    for (const auto& mistake : kMistakes)
        expected += std::string(mistake.warning) + "\n";
    EXPECT_EQ(Stderr(Scene()), expected);
    // Said once: the same mistakes again say nothing, and a wrong value still fails as before.
    EXPECT_EQ(Stderr(Scene()), "");
    EXPECT_EQ(Stderr("r:set('speed', 'fast')"),
              "scene.lua:1: warning: Ribbon: key 'speed': number expected, got string\n");
    EXPECT_EQ(EffectAt<RibbonEffect>("r")->GetSpeed(), 20.0f);
}

// A key name is all the bytes of the script's string: a name with a zero byte inside is no key,
// however long (and is not read past the declared name's end); no kind either.
TEST_F(EffectKeysTest, ANameWithAZeroByteInsideIsNoKey)
{
    Run("r = EffectFactory():create('Ribbon')");
    for (const char* chunk : {"r:set('speed\\0', 5)", "r:set('speed\\0' .. string.rep('x', 64), 5)",
                              "r:set('spee\\0d', 5)"})
    {
        Run(chunk);
        EXPECT_EQ(EffectAt<RibbonEffect>("r")->GetSpeed(), 20.0f) << chunk;
    }
    Run("r:set('speed', 5)");
    EXPECT_EQ(EffectAt<RibbonEffect>("r")->GetSpeed(), 5.0f);

    // Tools name such a key whole, its control bytes escaped, a long one cut.
    SetEffectWarnings(true);
    const std::string keys = "; keys: color, path, geo, speed, outlines, outlineSize, normals, "
                             "center, text, font\n";
    EXPECT_EQ(Stderr("r:set('spee\\0d', 5) r:set('spee\\0e', 5) r:set('a\\27[2J', 5)"),
              "scene.lua:1: warning: Ribbon: no key 'spee\\0d'" + keys +
                  "scene.lua:1: warning: Ribbon: no key 'spee\\0e'" + keys +
                  "scene.lua:1: warning: Ribbon: no key 'a\\x1b[2J'" + keys);
    EXPECT_EQ(
        Stderr("EffectFactory():create('Ribbon\\0')"),
        "scene.lua:1: warning: EffectFactory: no kind 'Ribbon\\0'; kinds: Camera, Texture, "
        "Layer, ColorLayer, Sunburst, Clip, Font, Text, Shader, OffscreenRender, MotionBlur, Glow, "
        "Transition, Ribbon, Grappe, Grappe2\n");
    EXPECT_EQ(Stderr("r:set(string.rep('k', 100), 5)"),
              "scene.lua:1: warning: Ribbon: no key '" + std::string(64, 'k') + "...'" + keys);
}

// A script making up a new mistake every frame gets a hundred warnings, then one line saying
// that no more are shown, then silence.
TEST_F(EffectKeysTest, ARunGivesAHundredDifferentWarningsAtMost)
{
    Run("r = EffectFactory():create('Ribbon')");
    SetEffectWarnings(true);
    const std::string said = Stderr("for i = 1, 150 do r:set('k' .. i, 1) end");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 101);
    EXPECT_NE(said.find("no key 'k100'"), std::string::npos);
    EXPECT_EQ(said.find("no key 'k101'"), std::string::npos);
    const std::string last =
        "warning: more than 100 different script warnings; no more are shown\n";
    ASSERT_GT(said.size(), last.size());
    EXPECT_EQ(said.substr(said.size() - last.size()), last);
    EXPECT_EQ(Stderr("r:set('colour', 1) EffectFactory():create('Ribon')"), "");
    // Switching warnings on again starts afresh.
    SetEffectWarnings(true);
    EXPECT_NE(Stderr("r:set('colour', 1)").find("no key 'colour'"), std::string::npos);
}

// Every kind the factory knows declares its keys, each once and described, so --list-kinds
// documents all of them.
TEST_F(EffectKeysTest, EveryKindDeclaresDescribedKeys)
{
    ASSERT_EQ(EffectFactory::GetKindCount(), 16u);
    for (Int32U i = 0; i < EffectFactory::GetKindCount(); ++i)
    {
        const EffectKind& kind = EffectFactory::GetKind(i);
        SCOPED_TRACE(kind.name);
        ASSERT_NE(kind.keys, nullptr);
        EXPECT_STREQ(kind.keys->kind, kind.name);
        EXPECT_GT(std::strlen(kind.keys->summary), 20u);
        for (const KeyList* list : {&kind.keys->action, &kind.keys->set, &kind.keys->get})
        {
            std::set<std::string> names;
            for (Int32U k = 0; k < list->count; ++k)
            {
                const EffectKey& key = list->keys[k];
                EXPECT_TRUE(names.insert(key.name).second) << key.name;
                EXPECT_GT(std::strlen(key.description), 5u) << key.name;
                EXPECT_NE(key.handler, nullptr) << key.name;
            }
        }
        for (Int32U a = 0; a < kind.argumentCount; ++a)
            EXPECT_GT(std::strlen(kind.arguments[a].description), 5u) << kind.arguments[a].name;
    }
}
} // namespace
