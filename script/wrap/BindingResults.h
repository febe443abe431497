// Results of bound functions: how an engine call's result reaches the script (numbers, booleans,
// characters, texts, pointers and references as not owned script objects, interior and held
// pointers).
#pragma once

#include "core/String.h"
#include "script/ScriptObject.h"
#include "script/wrap/BindingArguments.h"
#include "script/wrap/ObjectHolding.h"
#include "script/wrap/TypeDescriptors.h"

#include <lua.hpp>

#include <cstddef>
#include <type_traits>

namespace lw
{
// Pushes a new script object; it gets its type's metatable when the type has one.
ScriptObject* NewScriptObject(lua_State* L, const TypeDescriptor* type, void* object, bool owned);
// A not owned script object for the address, or nil for a null address.
void PushPointer(lua_State* L, const TypeDescriptor* type, void* object);

// A text handed to the script as a plain string, pointing into an object that outlives the push.
struct TextView
{
    const char* text;
    int length;
};
// A text handed to the script as a plain string, made for the call.
struct Text
{
    String value;
};
template <class R, class Enable = void>
struct Result;

template <class R>
struct Result<R, std::enable_if_t<IsNumber<R> && !std::is_same_v<R, signed char>>>
{
    static void Push(lua_State* L, R v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};
template <>
struct Result<bool>
{
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
};
// Characters reach scripts as one-character strings.
template <>
struct Result<char>
{
    static void Push(lua_State* L, char v) { lua_pushlstring(L, &v, 1); }
};
template <>
struct Result<const char*>
{
    static void Push(lua_State* L, const char* v)
    {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
};
template <>
struct Result<TextView>
{
    static void Push(lua_State* L, TextView v)
    {
        lua_pushlstring(L, v.text, static_cast<std::size_t>(v.length));
    }
};
template <>
struct Result<Text>
{
    static void Push(lua_State* L, const Text& v)
    {
        lua_pushlstring(L, v.value.GetBuffer(), static_cast<std::size_t>(v.value.GetLength()));
    }
};
// Pointers: not owned by the script.
template <class T>
struct Result<T*, std::enable_if_t<TypeOf<std::remove_cv_t<T>>::known>>
{
    static void Push(lua_State* L, T* v)
    {
        PushPointer(L, TypeOf<std::remove_cv_t<T>>::Get(), const_cast<std::remove_cv_t<T>*>(v));
    }
};
// References: a method returning its own object gives back the script object it was called on,
// so the result shares that object's ownership (a not owned alias would dangle once the owner
// is collected); any other reference is a not owned pointer.
template <class T>
struct Result<T&, std::enable_if_t<TypeOf<std::remove_cv_t<T>>::known>>
{
    static void Push(lua_State* L, T& v)
    {
        using U = std::remove_cv_t<T>;
        U* address = const_cast<U*>(&v);
        if (lua_type(L, 1) == LUA_TUSERDATA)
        {
            ScriptObject* self = ModuleObjectAt(L, 1);
            if (self && self->type == TypeOf<U>::Get() && self->object == address)
            {
                lua_pushvalue(L, 1);
                return;
            }
        }
        PushPointer(L, TypeOf<U>::Get(), address);
    }
};
template <class T>
struct Result<Interior<T>>
{
    static void Push(lua_State* L, Interior<T> v)
    {
        PushPointer(L, TypeOf<T>::Get(), v.pointer);
        if (v.pointer)
            KeepFirstArgumentAlive(L);
    }
};

// A held pointer read back (a frame's parent): the script object that was given is returned, so
// the result keeps the parent alive like the frame does.
template <class T>
struct Result<Held<T>>
{
    static void Push(lua_State* L, Held<T> v) { PushHeld(L, TypeOf<T>::Get(), v.pointer); }
};

// Results by value of a known type: a new heap copy owned by the script.
template <class R>
inline constexpr bool IsValueObject = TypeOf<R>::known && !IsNumber<R> && !std::is_same_v<R, bool>;
} // namespace lw
