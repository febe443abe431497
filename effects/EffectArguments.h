// Reading effect arguments outside the declared keys (display's modes and colours, a shader's
// uniform): words are exact, case-sensitive strings, and values go through the one reader of
// script/EffectParameters.h, so they fail as the keys' values do.
#pragma once

#include "math/Vector3D.h"
#include "script/EffectParameters.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>

// True when the value at index is a string equal to key (numbers never match).
inline bool IsKey(lua_State* L, int index, const char* key)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return false;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return length == std::strlen(key) && std::memcmp(text, key, length) == 0;
}

// The first three components of the engine vector held by the module object at index.
inline Vector3Df GetVector3Argument(lua_State* L, int index)
{
    ParameterValue value;
    ReadValue(L, index, ValueType::Vector3, value);
    return value.vector3;
}

// A key taking a line a x + b y = c of unit screen coordinates (a Transition's front and back,
// a Clip's line): three finite numbers, handed to Set of T; anything else is an argument error.
template <class T, void (T::*Set)(Float, Float, Float)>
int SetLineKey(Effect& effect, lua_State* L, const ParameterValue& value)
{
    const Float a = Float(value.number), b = Float(luaL_checknumber(L, 3)),
                c = Float(luaL_checknumber(L, 4));
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        luaL_argerror(L, 2, "a, b, c: finite numbers");
    (static_cast<T&>(effect).*Set)(a, b, c);
    return 0;
}
