#include "demo/DemoScripting.h"

#include "demo/LauncherModel.h"
#include "effects/EffectKinds.h"
#include "effects/Texture.h"
#include "script/LuaWrapper.h"

#include <lua.hpp>

#include <cmath>

void OpenDemoLibraries(lua_State* L)
{
    luaL_openlibs(L);
    luaopen_LuaWrapper(L);
    // The show names the site its launcher links to: the same host, from the same setting.
    lua_pushstring(L, launcher::SiteHost().c_str());
    lua_setglobal(L, "SiteHost");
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
    // A 32 x 32 ring in the banner's colours, the same motif as the launcher's logo.
    static Int32U pixels[32 * 32];
    static WindowIcon icon;
    if (icon.pixels == nullptr)
    {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const float dx = x - 15.5f, dy = y - 15.5f;
                const float r = std::sqrt(dx * dx + dy * dy);
                const bool ring = r > 9.0f && r < 15.0f && !(dx > 4.0f && std::fabs(dy) < 5.0f);
                pixels[y * 32 + x] = ring ? 0xFF000000u | (Int32U(40 + 6 * y) << 16) | (0x30u << 8) |
                                                (Int32U(200 - 3 * x))
                                          : 0x00000000u;
            }
        icon.width = 32;
        icon.height = 32;
        icon.pixels = pixels;
    }
    return &icon;
}
