// The holding rules of ObjectHolding.h: environment tables that keep script objects alive, the
// registry set of held script objects, and deferred destruction.
#include "script/wrap/ObjectHolding.h"

#include "script/wrap/BindingArguments.h"
#include "script/wrap/BindingResults.h"

#include <lua.hpp>

namespace lw
{
namespace
{
// Registry table (weak keys) of the script objects that other script objects hold: a parent frame
// held by its child, a vector whose Address() a pointer object holds. Deleting one of them must not
// free memory the holder still points into.
char g_heldKey;

void MarkHeld(lua_State* L, int index)
{
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_pushlightuserdata(L, &g_heldKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "k");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushlightuserdata(L, &g_heldKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushvalue(L, index);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

bool IsHeld(lua_State* L, int index)
{
    lua_pushlightuserdata(L, &g_heldKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    const bool held = lua_toboolean(L, -1) != 0;
    lua_pop(L, 2);
    return held;
}
} // namespace

void KeepFirstArgumentAlive(lua_State* L)
{
    MarkHeld(L, 1);
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, -2);
}

void HoldArgument(lua_State* L, int holder, int held)
{
    lua_createtable(L, 1, 0);
    if (!lua_isnil(L, held))
    {
        MarkHeld(L, held);
        lua_pushvalue(L, held);
        lua_rawseti(L, -2, 1);
    }
    lua_setfenv(L, holder);
}

namespace
{
// Pushes the script object argument 1 holds when it is the one for object; false (nothing pushed)
// otherwise.
bool PushHeldBy1(lua_State* L, const TypeDescriptor* type, void* object)
{
    if (object == nullptr || lua_type(L, 1) != LUA_TUSERDATA)
        return false;
    lua_getfenv(L, 1);
    if (lua_istable(L, -1))
    {
        lua_rawgeti(L, -1, 1);
        if (lua_type(L, -1) == LUA_TUSERDATA)
        {
            ScriptObject* o = ModuleObjectAt(L, -1);
            if (o && o->type == type && o->object == object)
            {
                lua_remove(L, -2);
                return true;
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return false;
}
} // namespace

void PushHeld(lua_State* L, const TypeDescriptor* type, void* object)
{
    if (!PushHeldBy1(L, type, object))
        PushPointer(L, type, object);
}

void ShareHeld(lua_State* L, int index, const TypeDescriptor* type, void* object)
{
    if (!PushHeldBy1(L, type, object))
        return;
    lua_createtable(L, 1, 0);
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, index);
}

bool DeferDestruction(lua_State* L, int index, const TypeDescriptor* type, void* object)
{
    if (!IsHeld(L, index))
        return false;
    // The object lives on in a hidden owned script object that this one keeps, collected with
    // the last holder; what this script object held itself (its own parent) stays held.
    lua_createtable(L, 2, 0);
    lua_getfenv(L, index);
    if (lua_istable(L, -1))
    {
        lua_rawgeti(L, -1, 1);
        lua_rawseti(L, -3, 1);
    }
    lua_pop(L, 1);
    NewScriptObject(L, type, object, true);
    lua_rawseti(L, -2, 2);
    lua_setfenv(L, index);
    return true;
}
} // namespace lw
