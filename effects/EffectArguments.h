// Reading effect arguments: keys are exact, case-sensitive strings; numbers and vectors go
// through the script host's accessors, whose "Verif" failures end the program. A module object
// that holds no vector is an ordinary script error.
#pragma once

#include "math/Vector3D.h"
#include "script/ScriptBinding.h"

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

inline Float GetFloatArgument(lua_State* L, int index)
{
    return HostOf(L).GetFloat(index);
}

// The first three components of the engine vector held by the module object at index.
inline Vector3Df GetVector3Argument(lua_State* L, int index)
{
    const float* components = GetVectorArgument(L, index);
    if (components == nullptr)
        luaL_argerror(L, index, "the object holds no vector");
    return Vector3Df(components[0], components[1], components[2]);
}
