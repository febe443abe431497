/*
 * Connects the effect names that scripts use with the code that builds the effects.
 * RegisterEffectKinds hands the factory one record per kind, joining the name, a creator function,
 * the class's key table and, where there are any, descriptions of the arguments. A creator reads
 * its arguments from Lua index 2 on, index 1 being the kind's name, and returns the object as a
 * raw pointer. Textures and shader sources come by name through the resource manager, which goes
 * on owning them.
 */
#include "effects/EffectKinds.h"

#include "display/OpenGL.h"
#include "effects/Camera.h"
#include "effects/ColorLayer.h"
#include "effects/Font.h"
#include "effects/GlowEffect.h"
#include "effects/Grappe2Effect.h"
#include "effects/GrappeEffect.h"
#include "effects/Layer.h"
#include "effects/MotionBlur.h"
#include "effects/OffscreenRender.h"
#include "effects/RenderTarget.h"
#include "effects/RibbonEffect.h"
#include "effects/ScreenClip.h"
#include "effects/ShaderProgram.h"
#include "effects/Sunburst.h"
#include "effects/Text.h"
#include "effects/Texture.h"
#include "effects/Transition.h"
#include "math/MathUtils.h"
#include "resources/ResourceManager.h"
#include "script/EffectFactory.h"
#include "script/RunningWindow.h"

#include <lua.hpp>

#include <algorithm>
#include <memory>

namespace
{
// A constructor argument, read as the keys' values are.
ParameterValue Argument(lua_State* L, int index, ValueType type)
{
    ParameterValue value;
    ReadValue(L, index, type, value);
    return value;
}

// The texture the resource manager holds under the name at index 2, loading it first; null
// when no entry of that name exists. The manager keeps it alive to the end of the run.
Texture* LoadTexture(lua_State* L)
{
    String name(Argument(L, 2, ValueType::Text).text);
    ResourceManagerContent& manager = ResourceManager::Instance();
    manager.LoadResource(name);
    return manager.GetTexture(name).Get();
}

Effect* CreateCamera(lua_State*, int)
{
    return new Camera();
}

Effect* CreateTexture(lua_State* L, int)
{
    // This is the manager's own object and not a new one, which is why the kind is registered with
    // sharedObjects true.
    return LoadTexture(L);
}

Effect* CreateLayer(lua_State* L, int)
{
    Texture* texture = LoadTexture(L);
    // A missing texture gives a null effect here, so no Layer is ever built around a null texture.
    return texture != nullptr ? new Layer(texture) : nullptr;
}

Effect* CreateSunburst(lua_State*, int)
{
    return new Sunburst();
}

Effect* CreateScreenClip(lua_State*, int)
{
    return new ScreenClip();
}

Effect* CreateColorLayer(lua_State*, int)
{
    return new ColorLayer();
}

// create("Font", fontFile, faceName [, depth]): depth 0 when not given.
Effect* CreateFont(lua_State* L, int n)
{
    const String file(Argument(L, 2, ValueType::Text).text);
    const String face(Argument(L, 3, ValueType::Text).text);
    // The count includes the kind's name, so a depth at index 4 is there only when n is at least
    // 4.
    const Float depth = n >= 4 ? Float(Argument(L, 4, ValueType::Number).number) : 0.0f;
    // The smart pointer frees the font when BuildGlyphs throws; release then passes the finished
    // one to the caller.
    std::unique_ptr<Font> font(new Font());
    font->BuildGlyphs(file, face, depth);
    return font.release();
}

Effect* CreateText(lua_State*, int)
{
    return new Text();
}

// The text of a shader source the resource manager holds under the name at index, loading it
// first.
const String& LoadShaderSource(lua_State* L, int index)
{
    String name(Argument(L, index, ValueType::Text).text);
    ResourceManagerContent& manager = ResourceManager::Instance();
    manager.LoadResource(name);
    Handle<String> text = manager.GetString(name);
    // A missing source throws, unlike a missing texture, which its creators report by returning
    // null.
    if (text.IsNull())
        throw RunTimeException("Shader source not found: " + name);
    // The manager keeps the handle's object alive to the end of the run.
    return *text.Get();
}

Effect* CreateShader(lua_State* L, int)
{
    // Both names are checked before anything is allocated or loaded, so a wrong fragment argument
    // fails before the vertex source is fetched.
    Argument(L, 2, ValueType::Text);
    Argument(L, 3, ValueType::Text);
    std::unique_ptr<ShaderProgram> shader(new ShaderProgram());
    const String& vertex = LoadShaderSource(L, 2);
    const String& fragment = LoadShaderSource(L, 3);
    shader->Build(vertex, fragment);
    return shader.release();
}

// A side of a render target given by the script, truncated toward zero, within what the
// driver can allocate.
Int32 TargetSideArgument(lua_State* L, int index, GLint largest)
{
    const lua_Number side = Argument(L, index, ValueType::Number).number;
    // The bound is the limit plus one because the fraction is cut off afterwards: with a limit of
    // 4096, 4096.9 passes and gives 4096, while 4097 and 0.5 are refused. The negated form also
    // refuses NaN.
    if (!(side >= 1.0 && side < lua_Number(largest) + 1.0))
    {
        // The message is built on the Lua stack, so Lua owns it and nothing is left to free when
        // luaL_argerror leaves without returning.
        lua_pushfstring(L, "render target sides go from 1 to %d", int(largest));
        luaL_argerror(L, index, lua_tostring(L, -1));
    }
    return Int32(side);
}

// Width and height at indices 2 and 3 when the script gives them, else the window's client
// size rounded up to powers of two (the viewport's size in a process without a window).
void TargetSize(lua_State* L, int nArguments, Int32& width, Int32& height)
{
    const GLint largest = RenderTarget::GetLargestSide();
    // More than two arguments means that a height came with the width. A width alone is ignored
    // and the window's size is used.
    if (nArguments > 2)
    {
        width = TargetSideArgument(L, 2, largest);
        height = TargetSideArgument(L, 3, largest);
        return;
    }
    Int32U w = 0, h = 0;
    if (!GetRunningWindowSize(w, h))
    {
        // The zeros and the later max with 1 give a 1 x 1 size if the query writes nothing.
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        w = Int32U(std::max(viewport[2], 1));
        h = Int32U(std::max(viewport[3], 1));
    }
    // A 1280 x 720 window gives 2048 x 1024. A side of 0 is raised to 1 before rounding, and a
    // result over the driver's limit is lowered to it, where a size given by the script would
    // raise an error.
    width = Int32(std::min(CeilPowerOfTwo(std::max(w, 1u)), Int32U(largest)));
    height = Int32(std::min(CeilPowerOfTwo(std::max(h, 1u)), Int32U(largest)));
}

Effect* CreateOffscreenRender(lua_State* L, int nArguments)
{
    Int32 width = 0, height = 0;
    TargetSize(L, nArguments, width, height);
    return new OffscreenRender(width, height, false);
}

Effect* CreateMotionBlur(lua_State* L, int nArguments)
{
    Int32 width = 0, height = 0;
    TargetSize(L, nArguments, width, height);
    return new MotionBlur(width, height);
}

Effect* CreateGlow(lua_State*, int)
{
    return new GlowEffect();
}

Effect* CreateTransition(lua_State*, int)
{
    return new Transition();
}

Effect* CreateRibbon(lua_State*, int)
{
    return new RibbonEffect();
}

Effect* CreateGrappe(lua_State*, int)
{
    return new GrappeEffect();
}

Effect* CreateGrappe2(lua_State*, int)
{
    return new Grappe2Effect();
}

const KindArgument kTextureArguments[] = {
    {"name", ValueType::Text, nullptr, "the PNG's name in the data archive (a pattern over it)"},
};
// The entries follow the order in which the creator reads its arguments, the first being Lua index
// 2, so the two must change together. A null third field goes with an argument the creator
// demands; a string there tells what is used when it is left out.
const KindArgument kFontArguments[] = {
    {"file", ValueType::Text, nullptr,
     "the font file (a path); when it cannot be read, fontconfig's best match for the face"},
    {"face", ValueType::Text, nullptr, "the face's name"},
    {"depth", ValueType::Number, "0", "extrusion of the glyphs; 0 gives flat ones"},
};
const KindArgument kShaderArguments[] = {
    {"vertex", ValueType::Text, nullptr, "the vertex shader's name in the data archive (.vs)"},
    {"fragment", ValueType::Text, nullptr, "the fragment shader's name in the data archive (.ps)"},
};
const KindArgument kTargetArguments[] = {
    {"width", ValueType::Integer, "the window's width rounded up to a power of two",
     "in pixels; used only with a height"},
    {"height", ValueType::Integer, "the window's height rounded up to a power of two", "in pixels"},
};

// The argument count is deduced from the array, so it cannot drift from the table. The record
// keeps the address of the keys, which must therefore have static storage, as the s_keys members
// do.
template <size_t N>
EffectKind Kind(const char* name, EffectCreator creator, const EffectKeys& keys,
                const KindArgument (&arguments)[N], bool sharedObjects = false)
{
    return EffectKind{name, creator, sharedObjects, &keys, arguments, Int32U(N)};
}

// C++ has no arrays of length zero, so kinds without arguments need this overload, which passes
// null and 0. Their objects are not shared: each call of the creator makes a new one.
EffectKind Kind(const char* name, EffectCreator creator, const EffectKeys& keys)
{
    return EffectKind{name, creator, false, &keys, nullptr, 0};
}
} // namespace

void RegisterEffectKinds()
{
    // The strings are the names scripts pass to create and need not match the class: "Clip" makes
    // a ScreenClip. Renaming one breaks the scripts that use it.
    EffectFactory::RegisterKind(Kind("Camera", CreateCamera, Camera::s_keys));
    // The resource manager owns loaded textures.
    EffectFactory::RegisterKind(
        Kind("Texture", CreateTexture, Texture::s_keys, kTextureArguments, true));
    // Takes the same argument as Texture but is not marked as shared, since CreateLayer makes a
    // new Layer each time, even over the same texture.
    EffectFactory::RegisterKind(Kind("Layer", CreateLayer, Layer::s_keys, kTextureArguments));
    EffectFactory::RegisterKind(Kind("ColorLayer", CreateColorLayer, ColorLayer::s_keys));
    EffectFactory::RegisterKind(Kind("Sunburst", CreateSunburst, Sunburst::s_keys));
    EffectFactory::RegisterKind(Kind("Clip", CreateScreenClip, ScreenClip::s_keys));
    EffectFactory::RegisterKind(Kind("Font", CreateFont, Font::s_keys, kFontArguments));
    EffectFactory::RegisterKind(Kind("Text", CreateText, Text::s_keys));
    EffectFactory::RegisterKind(
        Kind("Shader", CreateShader, ShaderProgram::s_keys, kShaderArguments));
    EffectFactory::RegisterKind(
        Kind("OffscreenRender", CreateOffscreenRender, OffscreenRender::s_keys, kTargetArguments));
    EffectFactory::RegisterKind(
        Kind("MotionBlur", CreateMotionBlur, MotionBlur::s_keys, kTargetArguments));
    EffectFactory::RegisterKind(Kind("Glow", CreateGlow, GlowEffect::s_keys));
    EffectFactory::RegisterKind(Kind("Transition", CreateTransition, Transition::s_keys));
    EffectFactory::RegisterKind(Kind("Ribbon", CreateRibbon, RibbonEffect::s_keys));
    EffectFactory::RegisterKind(Kind("Grappe", CreateGrappe, GrappeEffect::s_keys));
    EffectFactory::RegisterKind(Kind("Grappe2", CreateGrappe2, Grappe2Effect::s_keys));
}
