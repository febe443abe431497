// One bound function: all argument tests first, then the conversions in argument order, the engine
// call inside its boundary, the result and what the arguments keep afterwards. Wrap binds one
// signature, Dispatch tries overloads in the order given, Delete is delete_<class>.
#pragma once

#include "script/wrap/BindingArguments.h"
#include "script/wrap/BindingBoundaries.h"
#include "script/wrap/BindingResults.h"
#include "script/wrap/ObjectHolding.h"

#include <lua.hpp>

#include <algorithm>
#include <cstddef>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace lw
{
// A function name usable as a template argument, so each binding knows its own name for its
// messages at no cost per call.
template <std::size_t N>
struct Name
{
    char text[N];
    constexpr Name(const char (&s)[N]) { std::copy_n(s, N, text); }
};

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
        // From here on an allocation may run finalizers that delete or collect the arguments.
        CallScope scope(L);
        int results;
        if constexpr (std::is_void_v<R>)
        {
            results = Boundary::Guard(L, scope, [&] {
                F{}(Arg<A>::Get(std::get<I>(s))...);
                return 0;
            });
        }
        else if constexpr (IsValueObject<R>)
        {
            // The script object exists before the engine runs, so nothing raised afterwards
            // can leave the new object behind.
            ScriptObject* o = NewScriptObject(L, TypeOf<R>::Get(), nullptr, false);
            results = Boundary::Guard(L, scope, [&] {
                o->object = new R(F{}(Arg<A>::Get(std::get<I>(s))...));
                o->owned = 1;
                NoteOwned(o->type->destroy, o->object);
                return 1;
            });
            if constexpr (SharesHold<R>::any)
                ShareHeld(L, lua_gettop(L), SharesHold<R>::Type(),
                          SharesHold<R>::Pointee(*static_cast<const R*>(o->object)));
        }
        else
        {
            results = Boundary::Guard(L, scope, [&] {
                Result<R>::Push(L, F{}(Arg<A>::Get(std::get<I>(s))...));
                return 1;
            });
        }
        (AfterCall<A>(L, int(I) + 1), ...);
        scope.Leave();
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
// its collection nor a later call through it can reach the destroyed object. An object that other
// script objects depend on, or that a running call still uses, lives on with its keeper instead
// (ObjectHolding.h). A not owned object belongs to someone else (the engine, or a keeper): only
// the script object is emptied.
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
        Release(L, 1, false);
        return 0;
    }
};
} // namespace lw
