// Arguments of bound functions: how a script value is tested and converted to each parameter type
// of an engine call (numbers, booleans, texts, characters, object references and pointers, held
// pointers), and the argument errors.
#pragma once

#include "math/MathUtils.h"
#include "script/ScriptObject.h"
#include "script/wrap/ObjectHolding.h"
#include "script/wrap/TypeDescriptors.h"

#include <lua.hpp>

#include <cstddef>
#include <type_traits>

namespace lw
{
enum ArgStatus
{
    ArgOk,
    ArgMissing,   // "argument %d incorrect/missing"
    ArgWrongType, // "Error in %s, expected a %s at argument number %d\n"
};
[[noreturn]] void RaiseArgumentError(lua_State* L, const char* function, int position,
                                     ArgStatus status, const TypeDescriptor* expected);
[[noreturn]] void RaiseNoMatch(lua_State* L, const char* function);
// The module object of the userdata at index i (a full userdata is known to be there), or null
// when the block is not one of ours.
inline ScriptObject* ModuleObjectAt(lua_State* L, int i)
{
    if (lua_objlen(L, i) != sizeof(ScriptObject))
        return nullptr;
    return static_cast<ScriptObject*>(lua_touserdata(L, i));
}

// A script text with its length, for the engine calls that take a count of characters.
struct Chars
{
    const char* text;
    std::size_t length;
};

template <class T>
inline constexpr bool IsNumber =
    std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;

// Numbers become the parameter's type: truncation toward zero for integers, saturated at the
// type's bounds for signed types (NaN gives 0), so no conversion is ever undefined.
template <class P>
inline P NumberTo(lua_Number v)
{
    if constexpr (std::is_floating_point_v<P>)
        return static_cast<P>(v);
    else // unsigned types wrap from the 64-bit signed value, as a C cast of a negative would
        return static_cast<P>(
            SaturatingTruncate<std::conditional_t<std::is_signed_v<P>, P, Int64>>(v));
}

template <class P, class Enable = void>
struct Arg;

template <class P>
struct Arg<P, std::enable_if_t<IsNumber<P>>>
{
    using Stored = P;
    static bool Test(lua_State* L, int i) { return lua_isnumber(L, i) != 0; }
    static ArgStatus Convert(lua_State* L, int i, Stored& out)
    {
        out = NumberTo<P>(lua_tonumber(L, i));
        return ArgOk;
    }
    static P Get(Stored s) { return s; }
    static const TypeDescriptor* Expected() { return nullptr; }
};

template <>
struct Arg<bool>
{
    using Stored = bool;
    static bool Test(lua_State* L, int i) { return lua_isboolean(L, i); }
    static ArgStatus Convert(lua_State* L, int i, Stored& out)
    {
        out = lua_toboolean(L, i) != 0;
        return ArgOk;
    }
    static bool Get(Stored s) { return s; }
    static const TypeDescriptor* Expected() { return nullptr; }
};

template <>
struct Arg<const char*>
{
    using Stored = const char*;
    static bool Test(lua_State* L, int i) { return lua_isstring(L, i) != 0; }
    static ArgStatus Convert(lua_State* L, int i, Stored& out)
    {
        out = lua_tostring(L, i);
        return ArgOk;
    }
    static const char* Get(Stored s) { return s; }
    static const TypeDescriptor* Expected() { return nullptr; }
};

template <>
struct Arg<Chars>
{
    using Stored = Chars;
    static bool Test(lua_State* L, int i) { return lua_isstring(L, i) != 0; }
    static ArgStatus Convert(lua_State* L, int i, Stored& out)
    {
        out.text = lua_tolstring(L, i, &out.length);
        return ArgOk;
    }
    static Chars Get(Stored s) { return s; }
    static const TypeDescriptor* Expected() { return nullptr; }
};

// A character is a script string of exactly one character.
template <>
struct Arg<char>
{
    using Stored = char;
    static bool Test(lua_State* L, int i)
    {
        return lua_type(L, i) == LUA_TSTRING && lua_objlen(L, i) == 1;
    }
    static ArgStatus Convert(lua_State* L, int i, Stored& out)
    {
        out = lua_tostring(L, i)[0];
        return ArgOk;
    }
    static char Get(Stored s) { return s; }
    static const TypeDescriptor* Expected() { return nullptr; }
};

template <class T>
inline ArgStatus ConvertObject(lua_State* L, int i, T*& out, bool nullable)
{
    if (lua_isnil(L, i))
    {
        out = nullptr;
        return nullable ? ArgOk : ArgMissing;
    }
    ScriptObject* o = ModuleObjectAt(L, i);
    if (o == nullptr || o->type != TypeOf<T>::Get())
        return ArgWrongType;
    out = static_cast<T*>(o->object);
    // A reference needs an object: nil, or a script object whose object was deleted, is refused
    // instead of handing the engine a null reference.
    return out != nullptr || nullable ? ArgOk : ArgMissing;
}

// References to engine objects: a script object of exactly that type.
template <class R>
struct Arg<R, std::enable_if_t<std::is_reference_v<R>>>
{
    using T = std::remove_cv_t<std::remove_reference_t<R>>;
    static_assert(TypeOf<T>::known, "reference to a type the module does not know");
    using Stored = T*;
    static bool Test(lua_State* L, int i) { return lua_type(L, i) == LUA_TUSERDATA; }
    static ArgStatus Convert(lua_State* L, int i, Stored& out)
    {
        return ConvertObject(L, i, out, false);
    }
    static R Get(Stored s) { return *s; }
    static const TypeDescriptor* Expected() { return TypeOf<T>::Get(); }
};

// Pointers to engine objects: the same, or nil for a null pointer.
template <class P>
struct Arg<P, std::enable_if_t<std::is_pointer_v<P> && !std::is_same_v<P, const char*>>>
{
    using T = std::remove_cv_t<std::remove_pointer_t<P>>;
    static_assert(TypeOf<T>::known, "pointer to a type the module does not know");
    using Stored = T*;
    static bool Test(lua_State* L, int i)
    {
        return lua_type(L, i) == LUA_TUSERDATA || lua_isnil(L, i);
    }
    static ArgStatus Convert(lua_State* L, int i, Stored& out)
    {
        return ConvertObject(L, i, out, true);
    }
    static P Get(Stored s) { return s; }
    static const TypeDescriptor* Expected() { return TypeOf<T>::Get(); }
};

template <class T>
struct Arg<Held<T>>
{
    using Stored = T*;
    static bool Test(lua_State* L, int i) { return Arg<T*>::Test(L, i); }
    static ArgStatus Convert(lua_State* L, int i, Stored& out)
    {
        return ConvertObject(L, i, out, true);
    }
    static Held<T> Get(Stored s) { return Held<T>{s}; }
    // Once the engine has taken the pointer: a refused one leaves the old holding in place.
    static void AfterCall(lua_State* L, int i) { HoldArgument(L, 1, i); }
    static const TypeDescriptor* Expected() { return TypeOf<T>::Get(); }
};
} // namespace lw
