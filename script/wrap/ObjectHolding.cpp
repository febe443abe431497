// The holding rules of ObjectHolding.h. Every script object of the module may carry an environment
// table of its own (marked as ours in slot kMark with the shared type table, so that every copy of
// the module in a state knows it; a new userdata starts with the globals as its environment,
// which must never be written): slot kHeld is the script object it holds (a frame's
// parent), slot kKeeper the keeper that owns its object since ownership was handed over.
//
// Any allocation may run finalizers, that is script code, which may call delete_ or a collector on
// anything it reaches. So each step reads the script objects again after allocating, and nothing
// is pushed between taking a pointer and storing it.
#include "script/wrap/ObjectHolding.h"

#include "script/wrap/BindingArguments.h"
#include "script/wrap/BindingResults.h"

#include <lua.hpp>

namespace lw
{
namespace
{

enum EnvironmentSlot
{
    kHeld = 1,
    kKeeper = 2,
    kMark = 3,
};

void* EnvironmentMark()
{
    return const_cast<TypeDescriptor*>(g_pModuleTypes);
}

// The bound calls running on this thread of the program, and the interpreter thread of the
// innermost one.
thread_local int g_nCalls = 0;
thread_local lua_State* g_pCallThread = nullptr;

int Absolute(lua_State* L, int index)
{
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// The module object at index, or null for anything else.
ScriptObject* ObjectAt(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA)
        return nullptr;
    ScriptObject* o = ModuleObjectAt(L, index);
    return o && IsModuleType(o->type) ? o : nullptr;
}

// Pushes the environment table of the script object at index when it is one of ours.
bool PushOwnEnvironment(lua_State* L, int index)
{
    lua_getfenv(L, index);
    if (lua_istable(L, -1))
    {
        lua_rawgeti(L, -1, kMark);
        const bool ours = lua_touserdata(L, -1) == EnvironmentMark();
        lua_pop(L, 1);
        if (ours)
            return true;
    }
    lua_pop(L, 1);
    return false;
}

// Pushes slot of the script object's environment, nil when it has none.
void GetSlot(lua_State* L, int index, int slot)
{
    if (!PushOwnEnvironment(L, index))
    {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, -1, slot);
    lua_remove(L, -2);
}

// Pops the value on top into slot of the script object's environment, made when missing.
void SetSlot(lua_State* L, int index, int slot)
{
    index = Absolute(L, index);
    if (!PushOwnEnvironment(L, index))
    {
        lua_createtable(L, 3, 0);
        lua_pushlightuserdata(L, EnvironmentMark());
        lua_rawseti(L, -2, kMark);
        lua_pushvalue(L, -1);
        lua_setfenv(L, index);
    }
    lua_insert(L, -2);
    lua_rawseti(L, -2, slot);
    lua_pop(L, 1);
}

// Pushes the script object whose collection destroys the object of the script object at index:
// a new keeper when that one owns its object (the ownership passes to the keeper), its keeper
// when it has one, itself when it holds an object it does not own (the engine's), else nil.
void PushKeeper(lua_State* L, int index)
{
    index = Absolute(L, index);
    ScriptObject* o = ObjectAt(L, index);
    if (o == nullptr)
    {
        lua_pushnil(L);
        return;
    }
    if (o->owned && o->object)
    {
        ScriptObject* keeper = NewScriptObject(L, o->type, nullptr, false);
        // The allocation may have run a finalizer that released o meanwhile.
        if (o->owned && o->object)
        {
            keeper->object = o->object;
            keeper->owned = 1;
            NoteOwned(keeper->type->destroy, keeper->object);
            o->owned = 0;
            lua_pushvalue(L, -1);
            SetSlot(L, index, kKeeper);
            return;
        }
        lua_pop(L, 1);
    }
    GetSlot(L, index, kKeeper);
    if (lua_isnil(L, -1) && o->object)
    {
        lua_pop(L, 1);
        lua_pushvalue(L, index);
    }
}

// True when a running call other than the current function may still use the value at index: it
// lies among the arguments and temporaries of a C function further down this thread's stack (a
// finalizer run by an allocation of that call), or a call runs on another thread, whose stack
// cannot be read from here.
bool UsedByRunningCall(lua_State* L, int index)
{
    if (g_nCalls == 0)
        return false;
    if (L != g_pCallThread)
        return true;
    index = Absolute(L, index);
    lua_Debug ar;
    for (int level = 1; lua_getstack(L, level, &ar); ++level)
    {
        if (!lua_getinfo(L, "S", &ar) || ar.what[0] != 'C')
            continue;
        for (int n = 1;; ++n)
        {
            if (lua_getlocal(L, &ar, n) == nullptr)
                break;
            const bool same = lua_rawequal(L, -1, index) != 0;
            lua_pop(L, 1);
            if (same)
                return true;
        }
    }
    return false;
}

// The object of the script object at index, when it is one of type, or the one of its keeper.
bool HoldsOrKeeps(lua_State* L, int index, const TypeDescriptor* type, void* object)
{
    ScriptObject* o = ObjectAt(L, index);
    if (o == nullptr || o->type != type)
        return false;
    if (o->object == object)
        return true;
    GetSlot(L, index, kKeeper);
    ScriptObject* keeper = ObjectAt(L, -1);
    const bool kept = keeper && keeper->type == type && keeper->object == object;
    lua_pop(L, 1);
    return kept;
}
} // namespace

CallScope::CallScope(lua_State* L) : m_pPrevious(g_pCallThread), m_bEntered(true)
{
    ++g_nCalls;
    g_pCallThread = L;
}

void CallScope::LeaveCall(lua_State* previous)
{
    --g_nCalls;
    g_pCallThread = previous;
}

void KeepFirstArgumentAlive(lua_State* L)
{
    const int result = lua_gettop(L);
    PushKeeper(L, 1);
    SetSlot(L, result, kKeeper);
}

void HoldArgument(lua_State* L, int holder, int held)
{
    holder = Absolute(L, holder);
    held = Absolute(L, held);
    if (ObjectAt(L, held) != nullptr)
    {
        PushKeeper(L, held);
        lua_pop(L, 1);
        lua_pushvalue(L, held);
    }
    else
    {
        lua_pushnil(L);
    }
    SetSlot(L, holder, kHeld);
}

void PushHeld(lua_State* L, const TypeDescriptor* type, void* object)
{
    if (object == nullptr)
    {
        lua_pushnil(L);
        return;
    }
    if (lua_type(L, 1) == LUA_TUSERDATA)
    {
        GetSlot(L, 1, kHeld);
        const int held = lua_gettop(L);
        ScriptObject* o = ObjectAt(L, held);
        if (o && o->type == type && o->object == object)
            return;
        if (o && HoldsOrKeeps(L, held, type, object))
        {
            // The given script object was emptied (delete_): a new one that keeps the keeper.
            GetSlot(L, held, kKeeper);
            NewScriptObject(L, type, nullptr, false);
            lua_insert(L, -2);
            SetSlot(L, -2, kKeeper);
            ScriptObject* alias = ModuleObjectAt(L, -1);
            alias->object = object;
            lua_remove(L, held);
            return;
        }
        lua_pop(L, 1);
    }
    PushPointer(L, type, object);
}

void ShareHeld(lua_State* L, int index, const TypeDescriptor* type, void* object)
{
    if (object == nullptr || lua_type(L, 1) != LUA_TUSERDATA)
        return;
    index = Absolute(L, index);
    GetSlot(L, 1, kHeld);
    if (HoldsOrKeeps(L, -1, type, object))
        SetSlot(L, index, kHeld);
    else
        lua_pop(L, 1);
}

void Release(lua_State* L, int index, bool collector)
{
    index = Absolute(L, index);
    ScriptObject* o = ObjectAt(L, index);
    if (o == nullptr)
        return;
    if (!o->owned || o->object == nullptr)
    {
        if (!collector)
            o->object = nullptr;
        return;
    }
    if (UsedByRunningCall(L, index))
    {
        // The call goes on with the object; it goes with this script object, which that call
        // keeps on its stack.
        PushKeeper(L, index);
        lua_pop(L, 1);
        o->object = nullptr;
        return;
    }
    void* object = o->object;
    o->object = nullptr;
    o->owned = 0;
    ForgetOwned(object);
    if (o->type->destroy)
        o->type->destroy(object);
}
} // namespace lw
