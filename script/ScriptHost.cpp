#include "script/ScriptHost.h"

#include "core/Exception.h"
#include "script/ScriptBoundary.h"
#include "script/ScriptObject.h"

#include <lua.hpp>

#include <cmath>
#include <climits>

namespace
{
// Registry key of the owning host, and the error value that stands for a carried exception.
char g_hostKey;
char g_carriedMarker;

void PushMarker(lua_State* L) { lua_pushlightuserdata(L, &g_carriedMarker); }

// pcall, xpcall and coroutine.resume as scripts see them: the library function (upvalue 1)
// runs as usual, but a carried engine exception is raised again instead of being returned
// as a caught error, so it always reaches the host.
int CarryingProtectedCall(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    auto* host = static_cast<ScriptHost*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (host->HasPendingException())
    {
        lua_settop(L, 0);
        PushMarker(L);
        lua_error(L);
    }
    return lua_gettop(L);
}

void WrapProtectedCall(lua_State* L, ScriptHost* host, int table, const char* name)
{
    lua_getfield(L, table, name);
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, 1);
        return;
    }
    lua_pushlightuserdata(L, host);
    lua_pushcclosure(L, CarryingProtectedCall, 2);
    lua_setfield(L, table, name);
}

struct OpenCall
{
    ScriptHost::OpenFunction open;
};

int RunOpen(lua_State* L)
{
    auto* call = static_cast<OpenCall*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    return ScriptBoundary(L, [&] {
        call->open(L);
        return 0;
    });
}

[[noreturn]] void ThrowVerif(const char* test)
{
    throw RunTimeException(String("Verif ") + test + " failed.");
}
} // namespace

ScriptHost::ScriptHost(OpenFunction open) : m_pState(luaL_newstate()), m_pActive(m_pState)
{
    if (m_pState == nullptr)
        throw RunTimeException("Could not create the script state");
    lua_pushlightuserdata(m_pState, &g_hostKey);
    lua_pushlightuserdata(m_pState, this);
    lua_rawset(m_pState, LUA_REGISTRYINDEX);

    if (open != nullptr)
    {
        OpenCall call{open};
        int status = lua_cpcall(m_pState, RunOpen, &call);
        if (status != 0)
        {
            std::exception_ptr pending = m_pending;
            String message = lua_isstring(m_pState, -1) ? lua_tostring(m_pState, -1) : "?";
            lua_close(m_pState);
            m_pState = nullptr;
            if (pending)
                std::rethrow_exception(pending);
            throw RunTimeException("Could not open the script libraries: " + message);
        }
    }

    WrapProtectedCall(m_pState, this, LUA_GLOBALSINDEX, "pcall");
    WrapProtectedCall(m_pState, this, LUA_GLOBALSINDEX, "xpcall");
    lua_getglobal(m_pState, "coroutine");
    if (lua_istable(m_pState, -1))
        WrapProtectedCall(m_pState, this, lua_gettop(m_pState), "resume");
    lua_pop(m_pState, 1);
}

ScriptHost::~ScriptHost()
{
    if (m_pState != nullptr)
        lua_close(m_pState);
}

int ScriptHost::GetInteger(int nIndex) const
{
    if (!lua_isnumber(m_pActive, nIndex))
        ThrowVerif("lua_isnumber(m_pState, nIndex)");
    // Truncation toward zero; values beyond int saturate instead of being undefined.
    double value = lua_tonumber(m_pActive, nIndex);
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

float ScriptHost::GetFloat(int nIndex) const
{
    if (!lua_isnumber(m_pActive, nIndex))
        ThrowVerif("lua_isnumber(m_pState, nIndex)");
    return static_cast<float>(lua_tonumber(m_pActive, nIndex));
}

void* ScriptHost::GetUserdata(int nIndex) const
{
    if (lua_type(m_pActive, nIndex) != LUA_TUSERDATA ||
        lua_objlen(m_pActive, nIndex) < sizeof(ScriptObject))
        ThrowVerif("lua_isuserdata(m_pState, nIndex)");
    return static_cast<ScriptObject*>(lua_touserdata(m_pActive, nIndex))->object;
}

int ScriptHost::RunFile(const char* path)
{
    int status = luaL_loadfile(m_pState, path);
    if (status != 0)
        return status;
    return Call(0, LUA_MULTRET);
}

int ScriptHost::RunString(const char* chunk, const char* name)
{
    int status = luaL_loadbuffer(m_pState, chunk, String::GetLength(chunk), name);
    if (status != 0)
        return status;
    return Call(0, LUA_MULTRET);
}

int ScriptHost::Call(int nArguments, int nResults)
{
    int status = lua_pcall(m_pState, nArguments, nResults, 0);
    RethrowPending();
    return status;
}

int ScriptHost::Resume(int nArguments)
{
    int status = lua_resume(m_pState, nArguments);
    RethrowPending();
    return status;
}

ScriptHost* ScriptHost::FromState(lua_State* L)
{
    lua_pushlightuserdata(L, &g_hostKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    void* host = lua_touserdata(L, -1);
    lua_pop(L, 1);
    return static_cast<ScriptHost*>(host);
}

void ScriptHost::RethrowPending()
{
    if (!m_pending)
        return;
    std::exception_ptr pending = m_pending;
    m_pending = nullptr;
    std::rethrow_exception(pending);
}

bool IsCarriedExceptionMarker(lua_State* L, int index)
{
    return lua_touserdata(L, index) == &g_carriedMarker && lua_islightuserdata(L, index);
}

namespace script_detail
{
void CaptureException(lua_State* L) noexcept
{
    if (ScriptHost* host = ScriptHost::FromState(L))
    {
        host->CarryCurrentException();
        PushMarker(L);
        return;
    }
    // No host to rethrow it: the engine's message becomes an ordinary script error.
    try
    {
        throw;
    }
    catch (const Exception& e)
    {
        lua_pushstring(L, e.GetMessage().GetBuffer());
    }
    catch (const std::exception& e)
    {
        lua_pushstring(L, e.what());
    }
    catch (...)
    {
        lua_pushstring(L, "Unknown exception");
    }
}

void RaiseCaptured(lua_State* L)
{
    lua_error(L);
    __builtin_unreachable();
}
} // namespace script_detail
