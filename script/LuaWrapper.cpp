// Opening the LuaWrapper module: type metatables, the module table with its variables, the
// globals swig_type and swig_equals, and the helpers the binding templates share.
#include "script/LuaWrapper.h"

#include "math/MathUtils.h"
#include "script/wrap/Binding.h"

#include <lua.hpp>

#include <cstring>

namespace lw
{
namespace
{
const ModuleSection* const g_sections[] = {
    &g_stringSection,     &g_vector2Section, &g_vector3Section,        &g_vector4Section,
    &g_quaternionSection, &g_matrixSection,  &g_referenceSection,      &g_variableSection,
    &g_scalarSection,     &g_timerSection,   &g_displayContextSection,
};

const char* const kTypeTableKey = "swig_runtime_data_type_pointer3";

// Pushes the metatable registered for the type (nil when it has none).
void PushTypeMetatable(lua_State* L, const TypeDescriptor* type)
{
    lua_pushlightuserdata(L, const_cast<TypeDescriptor*>(type));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// A module object at index i, or null for anything else.
ScriptObject* AnyModuleObject(lua_State* L, int i)
{
    if (lua_type(L, i) != LUA_TUSERDATA)
        return nullptr;
    ScriptObject* o = ModuleObjectAt(L, i);
    return o && IsModuleType(o->type) ? o : nullptr;
}

// "__gc": destroys what the script owns, once, and nothing a running call or another script object
// still uses (ObjectHolding.h); the same when a script calls it by hand.
int Collect(lua_State* L)
{
    Release(L, 1, true);
    return 0;
}

// Writing obj[key]: ".set", then "__setitem"; otherwise the write is dropped.
int MemberNewIndex(lua_State* L)
{
    if (!lua_getmetatable(L, 1))
        return 0;
    const int mt = lua_gettop(L);
    lua_getfield(L, mt, ".set");
    if (lua_istable(L, -1))
    {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (lua_isfunction(L, -1))
        {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 3);
            lua_call(L, 2, 0);
            return 0;
        }
    }
    lua_getfield(L, mt, "__setitem");
    if (lua_isfunction(L, -1))
    {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_call(L, 3, 0);
    }
    return 0;
}

// Reading a missing field of the module table: its variable getter, if any.
int ModuleIndex(lua_State* L)
{
    if (!lua_getmetatable(L, 1))
        return 0;
    lua_getfield(L, -1, ".get");
    if (!lua_istable(L, -1))
        return 0;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1))
        return 0;
    lua_call(L, 0, 1);
    return 1;
}

// Writing a missing field of the module table: its setter, if any; no variable has one, so the
// write is dropped.
int ModuleNewIndex(lua_State* L)
{
    if (!lua_getmetatable(L, 1))
        return 0;
    lua_getfield(L, -1, ".set");
    if (!lua_istable(L, -1))
        return 0;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_isfunction(L, -1))
    {
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
    }
    return 0;
}

int SwigType(lua_State* L)
{
    ScriptObject* o = AnyModuleObject(L, 1);
    if (o == nullptr)
        return 0;
    lua_pushstring(L, o->type->mangled);
    return 1;
}

int SwigEquals(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_type(L, 2) != LUA_TUSERDATA)
        return 0;
    ScriptObject* a = AnyModuleObject(L, 1);
    ScriptObject* b = AnyModuleObject(L, 2);
    // Userdata of other bindings hold no address we could read: only identity counts for them.
    if (a == nullptr || b == nullptr)
        lua_pushboolean(L, lua_rawequal(L, 1, 2));
    else
        lua_pushboolean(L, a->object == b->object);
    return 1;
}

// Creates (or finds) a named table field of the table at index t and leaves it on the stack.
void GetOrCreateTable(lua_State* L, int t, const char* name)
{
    lua_getfield(L, t, name);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, t, name);
}

// Class metatable in the "SWIG" registry table (registration step 6), also keyed by its descriptor so that
// creating an object needs one registry lookup.
void RegisterClass(lua_State* L, int module, int swig, const ModuleSection& section)
{
    // The section names this copy's descriptor; objects carry the shared table's.
    const TypeDescriptor* type = g_pModuleTypes + (section.type - g_moduleTypes);
    for (int i = 0; i < section.count; ++i)
    {
        const ModuleFunction& f = section.functions[i];
        if (f.method == nullptr && std::strncmp(f.name, "new_", 4) == 0)
        {
            lua_pushstring(L, section.className);
            lua_pushcfunction(L, f.function);
            lua_rawset(L, module);
        }
    }

    // A copy of the module opened earlier in this state made the metatable: its collector and
    // methods stay, since that copy's objects and functions outlive this one (a second
    // LuaWrapper.so is unloaded first when the state closes).
    PushTypeMetatable(L, type);
    const bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    if (known)
        return;

    GetOrCreateTable(L, swig, section.className);
    const int mt = lua_gettop(L);
    lua_pushstring(L, section.className);
    lua_setfield(L, mt, ".type");
    lua_newtable(L);
    lua_setfield(L, mt, ".get");
    lua_newtable(L);
    lua_setfield(L, mt, ".set");
    lua_newtable(L);
    const int fn = lua_gettop(L);
    for (int i = 0; i < section.count; ++i)
    {
        const ModuleFunction& f = section.functions[i];
        if (f.method == nullptr)
            continue;
        lua_pushcfunction(L, f.function);
        lua_pushvalue(L, -1);
        lua_setfield(L, fn, f.method);
        if (f.method[0] == '_' && f.method[1] == '_')
            lua_setfield(L, mt, f.method);
        else
            lua_pop(L, 1);
    }
    lua_pushvalue(L, fn);
    lua_setfield(L, mt, ".fn");
    // Member reads go straight to ".fn": with no attributes and no "__getitem" this is what
    // the lookup through ".get", ".fn" and "__getitem" gives, at one C call less per method.
    lua_setfield(L, mt, "__index");
    lua_pushcfunction(L, MemberNewIndex);
    lua_setfield(L, mt, "__newindex");
    lua_pushcfunction(L, Collect);
    lua_setfield(L, mt, "__gc");

    lua_pushlightuserdata(L, const_cast<TypeDescriptor*>(type));
    lua_pushvalue(L, mt);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
}

// Types without methods that scripts may own (the timer's Time and the converted exceptions) get
// a metatable holding only the collector, so owning one never leaks it.
void RegisterOwnedOpaqueTypes(lua_State* L)
{
    for (int i = 0; i < static_cast<int>(TypeId::Count); ++i)
    {
        const TypeDescriptor& type = g_pModuleTypes[i];
        if (type.className != nullptr || type.destroy == nullptr)
            continue;
        PushTypeMetatable(L, &type);
        const bool known = lua_istable(L, -1);
        lua_pop(L, 1);
        if (known)
            continue;
        lua_pushlightuserdata(L, const_cast<TypeDescriptor*>(&type));
        lua_newtable(L);
        lua_pushcfunction(L, Collect);
        lua_setfield(L, -2, "__gc");
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
}

void SetConstant(lua_State* L, int module, const char* name, Float value)
{
    lua_pushstring(L, name);
    lua_pushnumber(L, value);
    lua_rawset(L, module);
}
} // namespace

int GetModuleFunctionCount()
{
    int n = 0;
    for (const ModuleSection* s : g_sections)
        n += s->count;
    return n;
}

const char* GetModuleFunctionName(int index)
{
    for (const ModuleSection* s : g_sections)
    {
        if (index < s->count)
            return index >= 0 ? s->functions[index].name : nullptr;
        index -= s->count;
    }
    return nullptr;
}

// ---- helpers of the binding templates ------------------------------------------------------

ScriptObject* NewScriptObject(lua_State* L, const TypeDescriptor* type, void* object, bool owned)
{
    auto* o = static_cast<ScriptObject*>(lua_newuserdata(L, sizeof(ScriptObject)));
    o->type = type;
    o->owned = owned ? 1 : 0;
    o->object = object;
    if (owned)
        NoteOwned(type->destroy, object);
    PushTypeMetatable(L, type);
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
    return o;
}

void PushPointer(lua_State* L, const TypeDescriptor* type, void* object)
{
    if (object == nullptr)
        lua_pushnil(L);
    else
        NewScriptObject(L, type, object, false);
}

void RaiseArgumentError(lua_State* L, const char* function, int position, ArgStatus status,
                        const TypeDescriptor* expected)
{
    if (status == ArgWrongType)
        lua_pushfstring(L, "Error in %s, expected a %s at argument number %d\n", function,
                        PrettyTypeName(expected), position);
    else
        lua_pushfstring(L, "argument %d incorrect/missing", position);
    lua_error(L);
    __builtin_unreachable();
}

void RaiseNoMatch(lua_State* L, const char* function)
{
    lua_pushfstring(L, "No matching function for overloaded '%s'", function);
    lua_error(L);
    __builtin_unreachable();
}

void RaiseObject(lua_State* L, const TypeDescriptor* type, void* exception)
{
    NewScriptObject(L, type, exception, true);
    lua_error(L);
    __builtin_unreachable();
}
} // namespace lw

extern "C" int Luawrapper_Init(lua_State* L)
{
    using namespace lw;

    // 1. The type table, shared with a module opened later in the same state: a second copy of the
    // module (another LuaWrapper.so, or the engine's own beside it) works with the first one's.
    lua_getfield(L, LUA_REGISTRYINDEX, kTypeTableKey);
    if (lua_islightuserdata(L, -1))
    {
        g_pModuleTypes = static_cast<const TypeDescriptor*>(lua_touserdata(L, -1));
    }
    else
    {
        g_pModuleTypes = g_moduleTypes;
        lua_pushlightuserdata(L, const_cast<TypeDescriptor*>(g_moduleTypes));
        lua_setfield(L, LUA_REGISTRYINDEX, kTypeTableKey);
    }
    lua_pop(L, 1);

    // 2. Globals.
    lua_pushcfunction(L, SwigType);
    lua_setglobal(L, "swig_type");
    lua_pushcfunction(L, SwigEquals);
    lua_setglobal(L, "swig_equals");

    // 3. The module table and its metatable.
    lua_getglobal(L, "LuaWrapper");
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "LuaWrapper");
    }
    const int module = lua_gettop(L);
    if (!lua_getmetatable(L, module))
    {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setmetatable(L, module);
    }
    const int moduleMt = lua_gettop(L);
    GetOrCreateTable(L, moduleMt, ".get");
    const int getters = lua_gettop(L);
    GetOrCreateTable(L, moduleMt, ".set");
    lua_pop(L, 1);
    lua_pushcfunction(L, ModuleIndex);
    lua_setfield(L, moduleMt, "__index");
    lua_pushcfunction(L, ModuleNewIndex);
    lua_setfield(L, moduleMt, "__newindex");

    // 4. Every module function, in order.
    for (const ModuleSection* s : g_sections)
        for (int i = 0; i < s->count; ++i)
        {
            lua_pushstring(L, s->functions[i].name);
            lua_pushcfunction(L, s->functions[i].function);
            lua_rawset(L, module);
        }

    // 5. Variables: "<name>_get" answers reads of "<name>".
    for (int i = 0; i < g_variableSection.count; ++i)
    {
        const char* getter = g_variableSection.functions[i].name;
        const std::size_t length = std::strlen(getter) - 4; // "_get"
        lua_pushlstring(L, getter, length);
        lua_pushcfunction(L, g_variableSection.functions[i].function);
        lua_rawset(L, getters);
    }

    // 6. Classes.
    GetOrCreateTable(L, LUA_REGISTRYINDEX, "SWIG");
    const int swig = lua_gettop(L);
    for (const ModuleSection* s : g_sections)
        if (s->className != nullptr)
            RegisterClass(L, module, swig, *s);
    RegisterOwnedOpaqueTypes(L);
    lua_pop(L, 1);

    // 7. Constants.
    SetConstant(L, module, "_2PI_", g_fTwoPi);
    SetConstant(L, module, "_PI_", g_fPi);
    SetConstant(L, module, "_PI2_", g_fHalfPi);
    SetConstant(L, module, "_PI3_", g_fThirdPi);
    SetConstant(L, module, "_PI4_", g_fQuarterPi);
    SetConstant(L, module, "_INV_PI_", g_fInvPi);

    // require "LuaWrapper" in a state that opened the module directly finds this table, rather
    // than loading a second copy of the engine from LuaWrapper.so.
    lua_getglobal(L, "package");
    if (lua_istable(L, -1))
    {
        lua_getfield(L, -1, "loaded");
        if (lua_istable(L, -1))
        {
            lua_pushvalue(L, module);
            lua_setfield(L, -2, "LuaWrapper");
        }
        lua_pop(L, 1);
    }
    lua_settop(L, module);
    return 1;
}

extern "C" int luaopen_LuaWrapper(lua_State* L)
{
    return Luawrapper_Init(L);
}
