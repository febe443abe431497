#include "effects/EffectKinds.h"

#include "effects/Camera.h"
#include "effects/ColorLayer.h"
#include "effects/Font.h"
#include "effects/Layer.h"
#include "effects/Text.h"
#include "effects/Texture.h"
#include "resources/ResourceManager.h"
#include "script/EffectFactory.h"

#include <lua.hpp>

#include <memory>

namespace
{
// The texture the resource manager holds under the name at index 2, loading it first; null
// when no entry of that name exists. The manager keeps it alive to the end of the run.
Texture* LoadTexture(lua_State* L)
{
    String name(luaL_checkstring(L, 2));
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
    return LoadTexture(L);
}

Effect* CreateLayer(lua_State* L, int)
{
    Texture* texture = LoadTexture(L);
    return texture != nullptr ? new Layer(texture) : nullptr;
}

Effect* CreateColorLayer(lua_State*, int)
{
    return new ColorLayer();
}

// create("Font", fontFile, faceName [, depth]): depth 0 when not given.
Effect* CreateFont(lua_State* L, int n)
{
    const String file(luaL_checkstring(L, 2));
    const String face(luaL_checkstring(L, 3));
    const Float depth = n >= 4 ? static_cast<Float>(luaL_checknumber(L, 4)) : 0.0f;
    std::unique_ptr<Font> font(new Font());
    font->BuildGlyphs(file, face, depth);
    return font.release();
}

Effect* CreateText(lua_State*, int)
{
    return new Text();
}
} // namespace

void RegisterEffectKinds()
{
    EffectFactory::RegisterKind("Camera", CreateCamera);
    // The resource manager owns loaded textures.
    EffectFactory::RegisterKind("Texture", CreateTexture, true);
    EffectFactory::RegisterKind("Layer", CreateLayer);
    EffectFactory::RegisterKind("ColorLayer", CreateColorLayer);
    EffectFactory::RegisterKind("Font", CreateFont);
    EffectFactory::RegisterKind("Text", CreateText);
}
