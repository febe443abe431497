// The templates every LuaWrapper binding is made of. A bound function is a stateless lambda over
// engine types; from its parameter and result types the templates derive the argument tests and
// object conversions (all tests first, then the conversions, in argument order), how the result
// reaches the script, and the exception boundary. Dispatch<> tries overloads in the order given.
//
// The module also runs inside the plain lua5.1 interpreter, whose errors are longjmps: an error is
// only raised from a frame that holds nothing with a destructor (argument errors before any engine
// call, engine errors after the catch block has ended).
#pragma once

#include "core/Exception.h"
#include "core/String.h"
#include "script/ScriptBoundary.h"
#include "script/ScriptObject.h"
#include "script/wrap/Types.h"

#include <lua.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace lw
{
// ---- registration records ------------------------------------------------------------------

// One module function: its name in the module table and, for a method, its name in the class's
// ".fn" table (operators "__x" also go into the class metatable).
struct ModuleFunction
{
    const char* name;
    const char* method;
    lua_CFunction function;
};

// A run of module functions in registration order; the class name is set for a bound class.
struct ModuleSection
{
    const char* className;
    const TypeDescriptor* type;
    const ModuleFunction* functions;
    int count;
};

// The sections, one per file of script/wrap, in registration order.
extern const ModuleSection g_stringSection, g_vector2Section, g_vector3Section, g_vector4Section,
    g_quaternionSection, g_matrixSection, g_referenceSection, g_variableSection, g_scalarSection,
    g_timerSection, g_displayContextSection;

// A function name usable as a template argument, so each binding knows its own name for its
// messages at no cost per call.
template <std::size_t N>
struct Name
{
    char text[N];
    constexpr Name(const char (&s)[N]) { std::copy_n(s, N, text); }
};

// ---- runtime helpers (Runtime.cpp) ---------------------------------------------------------

// Pushes a new script object; it gets its type's metatable when the type has one.
ScriptObject* NewScriptObject(lua_State* L, const TypeDescriptor* type, void* object, bool owned);
// A not owned script object for the address, or nil for a null address.
void PushPointer(lua_State* L, const TypeDescriptor* type, void* object);

enum ArgStatus
{
    ArgOk,
    ArgMissing,   // "argument %d incorrect/missing"
    ArgWrongType, // "Error in %s, expected a %s at argument number %d\n"
};
[[noreturn]] void RaiseArgumentError(lua_State* L, const char* function, int position, ArgStatus status,
                                     const TypeDescriptor* expected);
[[noreturn]] void RaiseNoMatch(lua_State* L, const char* function);
// Raises a script error whose value is a new owned script object for the exception copy.
[[noreturn]] void RaiseObject(lua_State* L, const TypeDescriptor* type, void* exception);

// The module object of the userdata at index i (a full userdata is known to be there), or null
// when the block is not one of ours.
inline ScriptObject* ModuleObjectAt(lua_State* L, int i)
{
    if (lua_objlen(L, i) != sizeof(ScriptObject))
        return nullptr;
    return static_cast<ScriptObject*>(lua_touserdata(L, i));
}

// ---- arguments -----------------------------------------------------------------------------

// A script text with its length, for the engine calls that take a count of characters.
struct Chars
{
    const char* text;
    std::size_t length;
};

template <class T>
inline constexpr bool IsNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;

// Numbers become the parameter's type: truncation toward zero for integers, saturated at the
// type's bounds for signed types (NaN gives 0), so no conversion is ever undefined.
template <class P>
inline P NumberTo(lua_Number v)
{
    if constexpr (std::is_floating_point_v<P>)
        return static_cast<P>(v);
    else
    {
        if (!(v == v))
            return 0;
        using L = std::conditional_t<std::is_signed_v<P>, P, Int64>;
        constexpr lua_Number lo = static_cast<lua_Number>(std::numeric_limits<L>::min());
        constexpr lua_Number hi = static_cast<lua_Number>(std::numeric_limits<L>::max());
        if (v <= lo)
            return static_cast<P>(std::numeric_limits<L>::min());
        if (v >= hi)
            return static_cast<P>(std::numeric_limits<L>::max());
        return static_cast<P>(static_cast<L>(v));
    }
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
    static bool Test(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING && lua_objlen(L, i) == 1; }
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
    static ArgStatus Convert(lua_State* L, int i, Stored& out) { return ConvertObject(L, i, out, false); }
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
    static ArgStatus Convert(lua_State* L, int i, Stored& out) { return ConvertObject(L, i, out, true); }
    static P Get(Stored s) { return s; }
    static const TypeDescriptor* Expected() { return TypeOf<T>::Get(); }
};

// A pointer the object of argument 1 keeps (a frame's parent): argument 1's script object holds
// the argument's script object, so the pointee lives as long as the object that refers to it.
template <class T>
struct Held
{
    T* pointer;
};

void HoldArgument(lua_State* L, int holder, int held);

template <class T>
struct Arg<Held<T>>
{
    using Stored = T*;
    static bool Test(lua_State* L, int i) { return Arg<T*>::Test(L, i); }
    static ArgStatus Convert(lua_State* L, int i, Stored& out) { return ConvertObject(L, i, out, true); }
    static Held<T> Get(Stored s) { return Held<T>{s}; }
    // Once the engine has taken the pointer: a refused one leaves the old holding in place.
    static void AfterCall(lua_State* L, int i) { HoldArgument(L, 1, i); }
    static const TypeDescriptor* Expected() { return TypeOf<T>::Get(); }
};

// ---- results -------------------------------------------------------------------------------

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
// A pointer into the object of argument 1: the result keeps that script object alive, so the
// address stays valid as long as the script holds the result.
template <class T>
struct Interior
{
    T* pointer;
};

void KeepFirstArgumentAlive(lua_State* L);
// The script object argument 1 holds (see Held) when it is the one for object, else a not owned
// script object for it.
void PushHeld(lua_State* L, const TypeDescriptor* type, void* object);
// For delete_<class>: when other script objects hold this one, its object must outlive the call;
// it is then handed to a hidden owned script object that this one keeps. True when deferred.
bool DeferDestruction(lua_State* L, int index, const TypeDescriptor* type, void* object);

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
    static void Push(lua_State* L, TextView v) { lua_pushlstring(L, v.text, static_cast<std::size_t>(v.length)); }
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

// A value result that copies a held pointer of argument 1 (a copy of a frame keeps the parent
// pointer) holds the same script object; specialised beside the class.
template <class R>
struct SharesHold
{
    static constexpr bool any = false;
};

// Makes the script object at index hold what argument 1 holds, when that is the script object
// of object.
void ShareHeld(lua_State* L, int index, const TypeDescriptor* type, void* object);

// ---- exception boundaries ------------------------------------------------------------------

// Every engine exception is carried to the host (or, without one, becomes the message).
struct PlainBoundary
{
    template <class Body>
    static int Guard(lua_State* L, Body&& body)
    {
        return ScriptBoundary(L, body);
    }
};

// The listed exception types become a script error whose value is an owned copy; any other
// engine exception takes the plain way.
template <class... Converted>
struct ConvertingBoundary
{
    template <class E>
    static bool TryCopy(const Exception& e, void*& copy, const TypeDescriptor*& type)
    {
        if (type != nullptr)
            return true;
        const E* p = dynamic_cast<const E*>(&e);
        if (p == nullptr)
            return false;
        copy = new E(*p);
        type = TypeOf<E>::Get();
        return true;
    }

    template <class Body>
    static int Guard(lua_State* L, Body&& body)
    {
        void* copy = nullptr;
        const TypeDescriptor* type = nullptr;
        try
        {
            return body();
        }
        catch (const Exception& e)
        {
            bool converted = false;
            try
            {
                converted = (TryCopy<Converted>(e, copy, type) || ...);
            }
            catch (const std::exception&)
            {
                converted = false;
            }
            if (!converted)
                script_detail::CaptureException(L);
        }
        catch (const std::exception&)
        {
            script_detail::CaptureException(L);
        }
        if (copy != nullptr)
            RaiseObject(L, type, copy);
        script_detail::RaiseCaptured(L);
    }
};

// ---- one bound function --------------------------------------------------------------------

template <class F, class M = decltype(&F::operator())>
struct Bound;

template <class F, class C, class R, class... A>
struct Bound<F, R (C::*)(A...) const>
{
    static constexpr int arity = sizeof...(A);
    using Stored = std::tuple<typename Arg<A>::Stored...>;

    // 0 when every argument fits, else the position of the first that does not.
    static int Check(lua_State* L, Stored& s, ArgStatus& status, const TypeDescriptor*& expected)
    {
        return CheckAll(L, s, status, expected, std::index_sequence_for<A...>{});
    }

    template <class Boundary>
    static int Run(lua_State* L, Stored& s)
    {
        return RunAll<Boundary>(L, s, std::index_sequence_for<A...>{});
    }

private:
    template <std::size_t... I>
    static int CheckAll(lua_State* L, Stored& s, ArgStatus& status, const TypeDescriptor*& expected,
                        std::index_sequence<I...>)
    {
        (void)L;
        int failed = 0;
        status = ArgOk;
        (void)((Arg<A>::Test(L, int(I) + 1) || (failed = int(I) + 1, false)) && ...);
        if (failed)
        {
            status = ArgMissing;
            return failed;
        }
        (void)(((status = Arg<A>::Convert(L, int(I) + 1, std::get<I>(s))) == ArgOk ||
                (failed = int(I) + 1, expected = Arg<A>::Expected(), false)) &&
               ...);
        return failed;
    }

    template <class Boundary, std::size_t... I>
    static int RunAll(lua_State* L, Stored& s, std::index_sequence<I...>)
    {
        (void)s;
        int results;
        if constexpr (std::is_void_v<R>)
        {
            results = Boundary::Guard(L, [&] {
                F{}(Arg<A>::Get(std::get<I>(s))...);
                return 0;
            });
        }
        else if constexpr (IsValueObject<R>)
        {
            // The script object exists before the engine runs, so nothing raised afterwards
            // can leave the new object behind.
            ScriptObject* o = NewScriptObject(L, TypeOf<R>::Get(), nullptr, false);
            results = Boundary::Guard(L, [&] {
                o->object = new R(F{}(Arg<A>::Get(std::get<I>(s))...));
                o->owned = 1;
                return 1;
            });
            if constexpr (SharesHold<R>::any)
                ShareHeld(L, lua_gettop(L), SharesHold<R>::Type(),
                          SharesHold<R>::Pointee(*static_cast<const R*>(o->object)));
        }
        else
        {
            results = Boundary::Guard(L, [&] {
                Result<R>::Push(L, F{}(Arg<A>::Get(std::get<I>(s))...));
                return 1;
            });
        }
        (AfterCall<A>(L, int(I) + 1), ...);
        return results;
    }

    template <class P>
    static void AfterCall(lua_State* L, int i)
    {
        if constexpr (requires { Arg<P>::AfterCall(L, i); })
            Arg<P>::AfterCall(L, i);
    }
};

// A function with one signature: argument errors name the function.
template <Name N, class F, class Boundary = PlainBoundary>
struct Wrap
{
    static int Call(lua_State* L)
    {
        typename Bound<F>::Stored s;
        ArgStatus status;
        const TypeDescriptor* expected = nullptr;
        if (int bad = Bound<F>::Check(L, s, status, expected))
            RaiseArgumentError(L, N.text, bad, status, expected);
        return Bound<F>::template Run<Boundary>(L, s);
    }
};

// An overloaded name: the first candidate with as many parameters as there are arguments whose
// tests and conversions all pass is called.
template <Name N, class... Fs>
struct Dispatch
{
    static int Call(lua_State* L)
    {
        const int argc = lua_gettop(L);
        int results = 0;
        if ((TryOne<Fs>(L, argc, results) || ...))
            return results;
        RaiseNoMatch(L, N.text);
    }

private:
    template <class F>
    static bool TryOne(lua_State* L, int argc, int& results)
    {
        if (Bound<F>::arity != argc)
            return false;
        typename Bound<F>::Stored s;
        ArgStatus status;
        const TypeDescriptor* expected = nullptr;
        if (Bound<F>::Check(L, s, status, expected))
            return false;
        results = Bound<F>::template Run<PlainBoundary>(L, s);
        return true;
    }
};

// delete_<class>: destroys an owned object at once and empties the script object, so neither
// its collection nor a later call through it can reach the destroyed object. An object another
// script object still points into (a parent frame, a vector behind an Address() pointer) is
// destroyed once its last holder is collected instead. A not owned object belongs to someone else
// (the engine, or another script object): only the script object is emptied.
template <Name N, class T>
struct Delete
{
    static int Call(lua_State* L)
    {
        if (lua_type(L, 1) != LUA_TUSERDATA)
            RaiseArgumentError(L, N.text, 1, ArgMissing, nullptr);
        ScriptObject* o = ModuleObjectAt(L, 1);
        if (o == nullptr || o->type != TypeOf<T>::Get())
            RaiseArgumentError(L, N.text, 1, ArgWrongType, TypeOf<T>::Get());
        T* object = static_cast<T*>(o->object);
        const bool owned = o->owned != 0;
        o->object = nullptr;
        o->owned = 0;
        if (owned && object && !DeferDestruction(L, 1, TypeOf<T>::Get(), object))
            delete object;
        return 0;
    }
};
} // namespace lw

// One line per bound function. Lambdas name the engine call; their parameter and result types
// say how arguments are checked and results pushed.
#define LW_FN(...) decltype(__VA_ARGS__)
#define LW_METHOD(cls, m, ...) {#cls "_" #m, #m, &lw::Wrap<#cls "_" #m, LW_FN(__VA_ARGS__)>::Call}
#define LW_METHOD_OVERLOADED(cls, m, ...) {#cls "_" #m, #m, &lw::Dispatch<#cls "_" #m, __VA_ARGS__>::Call}
#define LW_METHOD_CONVERTING(cls, m, boundary, ...)                                                 \
    {#cls "_" #m, #m, &lw::Wrap<#cls "_" #m, LW_FN(__VA_ARGS__), boundary>::Call}
#define LW_STATIC(name, ...) {#name, nullptr, &lw::Wrap<#name, LW_FN(__VA_ARGS__)>::Call}
#define LW_STATIC_OVERLOADED(name, ...) {#name, nullptr, &lw::Dispatch<#name, __VA_ARGS__>::Call}
#define LW_STATIC_CONVERTING(name, boundary, ...)                                                  \
    {#name, nullptr, &lw::Wrap<#name, LW_FN(__VA_ARGS__), boundary>::Call}
#define LW_NEW(cls, ...) {"new_" #cls, nullptr, &lw::Wrap<"new_" #cls, LW_FN(__VA_ARGS__)>::Call}
#define LW_NEW_OVERLOADED(cls, ...) {"new_" #cls, nullptr, &lw::Dispatch<"new_" #cls, __VA_ARGS__>::Call}
#define LW_DELETE(cls, type) {"delete_" #cls, nullptr, &lw::Delete<"delete_" #cls, type>::Call}
#define LW_SECTION(var, cls, type, table)                                                          \
    const lw::ModuleSection var = {cls, type, table, static_cast<int>(sizeof(table) / sizeof(table[0]))}
