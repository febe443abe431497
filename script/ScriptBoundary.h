// The one place where engine exceptions meet the interpreter. Every C function the scripts
// can call runs its body through ScriptBoundary: a Lua error passes through untouched, an
// engine exception is carried to the host (fatal, rethrown by the host) or, in a state without
// a host, becomes an ordinary script error carrying the engine's message.
#pragma once

#include "core/Exception.h"

#include <exception>

struct lua_State;

namespace script_detail
{
// Inside a catch block: hands the exception being handled to the state's host, or pushes its
// message when there is no host.
void CaptureException(lua_State* L) noexcept;
// Raises the error prepared by CaptureException. Holds nothing that needs destroying, so a
// longjmp-based interpreter may leave through it.
[[noreturn]] void RaiseCaptured(lua_State* L);
} // namespace script_detail

template <class Body>
inline int ScriptBoundary(lua_State* L, Body&& body)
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
    script_detail::RaiseCaptured(L);
}
