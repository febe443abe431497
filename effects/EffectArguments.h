// Reading effect arguments outside the declared keys (display's modes and colours, a shader's
// uniform): words are exact, case-sensitive strings, and values go through the one reader of
// script/EffectParameters.h, so they fail as the keys' values do.
#pragma once

#include "math/Vector3D.h"
#include "script/EffectParameters.h"

#include <lua.hpp>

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
