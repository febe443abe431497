/*
 * Collects the colours a script pushes, stored as bytes, and gives them back to effects as packed
 * integers. An effect keeps only a plain pointer to a scheme, so HoldColorScheme also anchors the
 * script object in the Lua registry, in one table keyed by holder.
 */
#include "script/ColorScheme.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>

const char ColorScheme::s_className[] = "ColorScheme";

const ScriptMethod<ColorScheme> ColorScheme::s_methods[] = {
    {"push", &ColorScheme::push},
    {nullptr, nullptr},
};

namespace
{
// Registry key of the table mapping each holder (light userdata) to the scheme it holds.
char g_heldSchemesKey;

static_assert(sizeof(SchemeColor) == sizeof(Int32U), "a scheme colour is four bytes");
} // namespace

Int32U SchemeEntry(const ColorScheme* scheme, Int32U i)
{
    if (scheme == nullptr || scheme->GetCount() == 0)
        return 0;
    // Indices wrap around: with 3 colours, entry 7 is colour 1. The empty case has already
    // returned, as a modulo by 0 is undefined.
    const SchemeColor& c = scheme->GetColor(i % scheme->GetCount());
    Int32U packed;
    std::memcpy(&packed, &c, sizeof packed);
    return packed;
}

const ColorScheme* HoldColorScheme(lua_State* L, int index, const void* holder)
{
    const ColorScheme* scheme = ScriptBinding<ColorScheme>::Check(L, index);
    // Made absolute before the pushes below move the top: with 3 values on the stack, -1 becomes
    // 3.
    if (index < 0)
        index = lua_gettop(L) + index + 1;
    lua_pushlightuserdata(L, &g_heldSchemesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, &g_heldSchemesKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(L, const_cast<void*>(holder));
    lua_pushvalue(L, index);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return scheme;
}

Byte ColorComponentToByte(Float64 value)
{
    // For example, 0.5 gives 127.5 and then 127. The range is tested before the cast because
    // converting an out-of-range double to a byte is undefined.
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
