// How an engine class appears to scripts: a global method table named after the class, a
// registry metatable of the same name, and one small userdata per engine object holding its
// address. A class T taking part provides
//   static const char s_className[];                  global name and registry key
//   static const ScriptMethod<T> s_methods[];          ended by an entry with a null name
//   static constexpr bool s_bScriptConstructible;      scripts may call T(...) / T.new(...)
// and, when constructible, a constructor T(lua_State*).
//
// Script objects are cached per class in a weak table, so one engine object always maps to one
// userdata while the script holds it, and objects pushed as not owned are listed in a weak-keyed
// "do not trash" table that the collector consults before deleting anything.
#pragma once

#include "core/Exception.h"
#include "script/ClosingScope.h"
#include "script/ScriptBoundary.h"
#include "script/ScriptHost.h"

#include <lua.hpp>

#include <cstdio>

template <class T>
struct ScriptMethod
{
    const char* name;
    int (T::*method)(lua_State*);
};

// The host that owns the state; bindings read their arguments through its accessors. A state
// made without a host cannot drive the demo classes: that is a script error, not a crash.
inline ScriptHost& HostOf(lua_State* L)
{
    ScriptHost* host = ScriptHost::FromState(L);
    if (host == nullptr)
        throw LogicException("the demo classes need a script host");
    return *host;
}

// The components of the engine vector (Vector3Df or Vector4Df) held by the module object at
// index, read through the host's GetUserdata, whose "Verif" error ends the program when the
// value is no module object. Null when the object holds no address. Any other module object
// is refused with a script argument error instead of having floats read out of it.
// components, when given, receives 3 or 4.
const float* GetVectorArgument(lua_State* L, int index, int* components = nullptr);

template <class T>
class ScriptBinding
{
public:
    // Creates the method table (global T::s_className) and the class metatable; leaves the
    // stack as it was.
    static void Register(lua_State* L)
    {
        lua_newtable(L);
        const int methods = lua_gettop(L);
        luaL_newmetatable(L, T::s_className);
        const int metatable = lua_gettop(L);

        lua_pushvalue(L, methods);
        lua_setglobal(L, T::s_className);

        lua_pushvalue(L, methods);
        lua_setfield(L, metatable, "__metatable");
        lua_pushvalue(L, methods);
        lua_setfield(L, metatable, "__index");
        lua_pushcfunction(L, ToString);
        lua_setfield(L, metatable, "__tostring");
        lua_pushcfunction(L, Collect);
        lua_setfield(L, metatable, "__gc");

        lua_newtable(L);
        if constexpr (T::s_bScriptConstructible)
        {
            lua_pushcfunction(L, Construct);
            lua_pushvalue(L, -1);
            lua_setfield(L, methods, "new");
            lua_setfield(L, -2, "__call");
        }
        lua_setmetatable(L, methods);

        // The host goes with each closure, so a call needs no lookup to find it.
        ScriptHost* host = ScriptHost::FromState(L);
        for (const ScriptMethod<T>* entry = T::s_methods; entry->name != nullptr; ++entry)
        {
            lua_pushlightuserdata(L, const_cast<ScriptMethod<T>*>(entry));
            lua_pushlightuserdata(L, host);
            lua_pushcclosure(L, Dispatch, 2);
            lua_setfield(L, methods, entry->name);
        }
        lua_pop(L, 2);
    }

    // Pushes the script object of object (nil for null) and returns its stack index (0 for
    // nil). An object already known to the script keeps its userdata and its ownership.
    static int Push(lua_State* L, T* object, bool owned)
    {
        if (object == nullptr)
        {
            lua_pushnil(L);
            return 0;
        }
        luaL_getmetatable(L, T::s_className);
        if (lua_isnil(L, -1))
            luaL_error(L, "%s missing metatable", T::s_className);
        const int metatable = lua_gettop(L);

        SubTable(L, metatable, "userdata", "v");
        lua_pushlightuserdata(L, object);
        lua_rawget(L, -2);
        if (lua_isnil(L, -1))
        {
            lua_pop(L, 1);
            T** block = static_cast<T**>(lua_newuserdata(L, sizeof(T*)));
            *block = object;
            lua_pushvalue(L, metatable);
            lua_setmetatable(L, -2);
            lua_pushlightuserdata(L, object);
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
            if (!owned)
            {
                SubTable(L, metatable, "do not trash", "k");
                lua_pushvalue(L, -2);
                lua_pushboolean(L, 1);
                lua_rawset(L, -3);
                lua_pop(L, 1);
            }
        }
        lua_replace(L, metatable);
        lua_settop(L, metatable);
        return metatable;
    }

    // The object of the userdata at index; the standard "bad argument" error naming the class
    // when the value is anything else.
    static T* Check(lua_State* L, int index)
    {
        T** block = static_cast<T**>(luaL_checkudata(L, index, T::s_className));
        if (*block == nullptr)
            luaL_argerror(L, index, "object already deleted");
        return *block;
    }

private:
    // The sub-table name of the metatable at index, created with the given weak mode on first
    // use; left on the stack.
    static void SubTable(lua_State* L, int metatable, const char* name, const char* mode)
    {
        lua_getfield(L, metatable, name);
        if (!lua_isnil(L, -1))
            return;
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setmetatable(L, -2);
        lua_pushstring(L, mode);
        lua_setfield(L, -2, "__mode");
        lua_pushvalue(L, -1);
        lua_setfield(L, metatable, name);
    }

    static int Dispatch(lua_State* L)
    {
        return ScriptBoundary(L, [L]() -> int {
            T* object = Check(L, 1);
            lua_remove(L, 1);
            // The method reads its arguments through the host, from this thread's stack.
            ScriptHost::ActiveThread active(
                static_cast<ScriptHost*>(lua_touserdata(L, lua_upvalueindex(2))), L);
            auto* entry =
                static_cast<const ScriptMethod<T>*>(lua_touserdata(L, lua_upvalueindex(1)));
            return (object->*(entry->method))(L);
        });
    }

    static int Construct(lua_State* L)
    {
        return ScriptBoundary(L, [L]() -> int {
            // The class table for T(...), the first argument for T.new(...).
            if (lua_gettop(L) > 0)
                lua_remove(L, 1);
            if constexpr (T::s_bScriptConstructible)
            {
                T* object = new T(L);
                Push(L, object, true);
                NoteOwned([](void* p) { delete static_cast<T*>(p); }, object);
            }
            return 1;
        });
    }

    static int Collect(lua_State* L)
    {
        return ScriptBoundary(L, [L]() -> int {
            T** block = static_cast<T**>(luaL_checkudata(L, 1, T::s_className));
            luaL_getmetatable(L, T::s_className);
            lua_getfield(L, -1, "do not trash");
            if (lua_istable(L, -1))
            {
                lua_pushvalue(L, 1);
                lua_rawget(L, -2);
                if (lua_toboolean(L, -1))
                    return 0;
            }
            T* object = *block;
            *block = nullptr;
            ForgetOwned(object);
            delete object;
            return 0;
        });
    }

    static int ToString(lua_State* L)
    {
        return ScriptBoundary(L, [L]() -> int {
            T** block = static_cast<T**>(luaL_checkudata(L, 1, T::s_className));
            char address[32];
            std::snprintf(address, sizeof address, "%p", static_cast<void*>(*block));
            lua_pushfstring(L, "%s (%s)", T::s_className, address);
            return 1;
        });
    }
};
