#include "script/ColorScheme.h"

#include <lua.hpp>

#include <cmath>

const char ColorScheme::s_className[] = "ColorScheme";

const ScriptMethod<ColorScheme> ColorScheme::s_methods[] = {
    {"push", &ColorScheme::push},
    {nullptr, nullptr},
};

Byte ColorComponentToByte(Float64 value)
{
    const Float64 scaled = std::trunc(value * 255.0);
    if (!(scaled > 0.0)) // also NaN
        return 0;
    return scaled >= 255.0 ? 255 : static_cast<Byte>(scaled);
}

ColorScheme::ColorScheme(lua_State*)
{
}

int ColorScheme::push(lua_State* L)
{
    if (lua_gettop(L) != 1)
        return 0;
    const float* components = GetVectorArgument(L, 1);
    if (components == nullptr)
    {
        // A module object holding no vector.
        luaL_checknumber(L, 1);
        return 0;
    }
    Push({ColorComponentToByte(components[0]), ColorComponentToByte(components[1]),
          ColorComponentToByte(components[2]), 0});
    return 0;
}
