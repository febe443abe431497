/*
 * Thin adapters that the application passes to or calls on the layers below. Only the icon keeps
 * state here, in static storage filled on the first request.
 */
#include "demo/DemoScripting.h"

#include "demo/LauncherModel.h"
#include "demo/ProgramIcon.h"
#include "effects/EffectKinds.h"
#include "effects/Texture.h"
#include "script/LuaWrapper.h"

#include <lua.hpp>

void OpenDemoLibraries(lua_State* L)
{
    luaL_openlibs(L);
    luaopen_LuaWrapper(L);
    // The show names the site its launcher links to: the same host, from the same setting.
    lua_pushstring(L, launcher::SiteHost().c_str());
    lua_setglobal(L, "SiteHost");
    // Drops whatever opening the libraries left, so the caller gets an empty stack.
    lua_settop(L, 0);
}

void RegisterDemoEffectKinds()
{
    RegisterEffectKinds();
}

TextureFactory GetDemoTextureFactory()
{
    return MakeLoadedTexture;
}

const WindowIcon* GetProgramIcon()
{
    static Int32U pixels[32 * 32];
    static WindowIcon icon;
    // The pixel pointer doubles as the "already drawn" mark.
    if (icon.pixels == nullptr)
    {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                pixels[y * 32 + x] = ProgramIconPixel(32, x, y);
        icon.width = 32;
        icon.height = 32;
        icon.pixels = pixels;
    }
    return &icon;
}
