// Exception boundaries of bound functions: how an engine exception leaves a call, either carried to
// the host (PlainBoundary) or, for the listed types, raised as a script error whose value is an
// owned copy of the exception (ConvertingBoundary).
#pragma once

#include "core/Exception.h"
#include "script/ScriptBoundary.h"
#include "script/wrap/ObjectHolding.h"
#include "script/wrap/TypeDescriptors.h"

#include <lua.hpp>

#include <exception>

namespace lw
{
// Raises a script error whose value is a new owned script object for the exception copy.
[[noreturn]] void RaiseObject(lua_State* L, const TypeDescriptor* type, void* exception);

// Every engine exception is carried to the host (or, without one, becomes the message).
struct PlainBoundary
{
    template <class Body>
    static int Guard(lua_State* L, CallScope& scope, Body&& body)
    {
        try
        {
            return body();
        }
        catch (const Exception&)
        {
            script_detail::CaptureException(L);
        }
        catch (const std::exception&)
        {
            script_detail::CaptureException(L);
        }
        scope.Leave();
        script_detail::RaiseCaptured(L);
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
    static int Guard(lua_State* L, CallScope& scope, Body&& body)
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
        scope.Leave();
        if (copy != nullptr)
            RaiseObject(L, type, copy);
        script_detail::RaiseCaptured(L);
    }
};
} // namespace lw
