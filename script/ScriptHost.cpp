#include "script/ScriptHost.h"

#include "core/Exception.h"
#include "script/ClosingScope.h"
#include "core/StopRequest.h"
#include "math/MathUtils.h"
#include "script/ScriptBoundary.h"
#include "script/ScriptObject.h"

#include <lua.hpp>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace
{
// Registry key of the owning host, and the error value that stands for a carried exception.
char g_hostKey;
char g_carriedMarker;

void PushMarker(lua_State* L)
{
    lua_pushlightuserdata(L, &g_carriedMarker);
}

// xpcall's message handler as the script gave it (upvalue 1), skipped for a carried exception:
// the carried error is no script error to handle, and one raised by the interruption hook would
// run the handler with hooks off, where an endless handler could never be stopped.
int GuardedMessageHandler(lua_State* L)
{
    auto* host = static_cast<ScriptHost*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (host->HasPendingException())
        return lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// pcall, xpcall and coroutine.resume as scripts see them: the library function (upvalue 1)
// runs as usual, but a carried engine exception is raised again instead of being returned
// as a caught error, so it always reaches the host. Upvalue 3 is true for xpcall, whose
// handler is guarded.
int CarryingProtectedCall(lua_State* L)
{
    if (lua_toboolean(L, lua_upvalueindex(3)) && lua_gettop(L) >= 2)
    {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_pushcclosure(L, GuardedMessageHandler, 2);
        lua_replace(L, 2);
    }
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
    lua_pushboolean(L, std::strcmp(name, "xpcall") == 0);
    lua_pushcclosure(L, CarryingProtectedCall, 3);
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

// Lua instructions between two looks of the interruption hook: a few microseconds of script.
const int kHookInstructions = 1000;
const std::chrono::milliseconds kPollInterval(50);

// Processor time of the calling thread, in seconds: a system call, so it is read only once the
// cheaper wall clock says the limit may have been reached.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The objects noted since the ClosingScope of this thread opened, with how to destroy each.
thread_local std::vector<std::pair<void (*)(void*), void*>>* g_pClosing = nullptr;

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
            {
                ClosingScope closing;
                lua_close(m_pState);
            }
            m_pState = nullptr;
            if (pending)
                std::rethrow_exception(pending);
            throw RunTimeException("Could not open the script libraries: " + message);
        }
    }

    // Coroutines made later inherit the hook of the thread that makes them.
    lua_sethook(m_pState, InterruptHook, LUA_MASKCOUNT, kHookInstructions);

    WrapProtectedCall(m_pState, this, LUA_GLOBALSINDEX, "pcall");
    WrapProtectedCall(m_pState, this, LUA_GLOBALSINDEX, "xpcall");
    lua_getglobal(m_pState, "coroutine");
    if (lua_istable(m_pState, -1))
        WrapProtectedCall(m_pState, this, lua_gettop(m_pState), "resume");
    lua_pop(m_pState, 1);
}

ScriptHost::~ScriptHost()
{
    try
    {
        Close();
    }
    catch (const Exception& e)
    {
        std::fprintf(stderr, "Error while closing the script state: %s\n",
                     e.GetMessage().GetBuffer());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "Error while closing the script state: %s\n", e.what());
    }
}

void ScriptHost::Close()
{
    if (m_pState == nullptr)
        return;
    // Finalizers run inside lua_close, which goes on to the next one when one raises: an engine
    // exception carried by one of them waits in m_pending until the state is gone.
    lua_State* state = m_pState;
    m_pActive = state;
    {
        ClosingScope closing;
        lua_close(state);
    }
    m_pState = nullptr;
    m_pActive = nullptr;
    RethrowPending();
}

int ScriptHost::GetInteger(int nIndex) const
{
    if (!lua_isnumber(m_pActive, nIndex))
        ThrowVerif("lua_isnumber(m_pState, nIndex)");
    // Truncation toward zero; values beyond int saturate instead of being undefined.
    return SaturatingTruncate<int>(lua_tonumber(m_pActive, nIndex));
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
    CallScope scope(*this);
    int status = luaL_loadfile(m_pState, path);
    if (status != 0)
        return status;
    return Call(0, LUA_MULTRET);
}

int ScriptHost::RunString(const char* chunk, const char* name)
{
    CallScope scope(*this);
    int status = luaL_loadbuffer(m_pState, chunk, String::GetLength(chunk), name);
    if (status != 0)
        return status;
    return Call(0, LUA_MULTRET);
}

int ScriptHost::Call(int nArguments, int nResults)
{
    CallScope scope(*this);
    int status = lua_pcall(m_pState, nArguments, nResults, 0);
    RethrowPending();
    return status;
}

int ScriptHost::Resume(int nArguments)
{
    CallScope scope(*this);
    int status = lua_resume(m_pState, nArguments);
    RethrowPending();
    return status;
}

void ScriptHost::SetInterruptPoll(InterruptPoll poll, void* data)
{
    m_poll = poll;
    m_pPollData = data;
    m_nextPoll = Clock::now() + kPollInterval;
}

void ScriptHost::SetTimeLimit(double seconds)
{
    m_timeLimit = seconds > 0.0 ? seconds : 0.0;
}

ScriptHost::CallScope::CallScope(ScriptHost& host) : m_host(host)
{
    if (m_host.m_nCallDepth++ > 0)
        return;
    m_host.m_interruption = Interruption::None;
    m_host.m_bTimed = m_host.m_timeLimit > 0.0;
    if (m_host.m_bTimed)
    {
        m_host.m_callStartCpu = ThreadCpuSeconds();
        m_host.m_deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(m_host.m_timeLimit));
    }
}

ScriptHost::CallScope::~CallScope()
{
    if (--m_host.m_nCallDepth > 0)
        return;
    m_host.m_interruption = Interruption::None;
    m_host.m_bTimed = false;
}

void ScriptHost::InterruptHook(lua_State* L, lua_Debug*)
{
    if (ScriptHost* host = FromState(L))
        host->CheckInterruption(L);
}

void ScriptHost::CheckInterruption(lua_State* L)
{
    if (m_interruption == Interruption::None)
    {
        if (IsStopRequested())
            m_interruption = Interruption::Stop;
        else if (m_bTimed || m_poll)
        {
            const Clock::time_point now = Clock::now();
            if (m_bTimed && now >= m_deadline)
            {
                // The thread cannot have used more processor time than wall time has passed;
                // look again once the time it has left could have run out.
                const double left = m_timeLimit - (ThreadCpuSeconds() - m_callStartCpu);
                if (left <= 0.0)
                    m_interruption = Interruption::TimeLimit;
                else
                    m_deadline = now + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(left));
            }
            else if (m_poll && now >= m_nextPoll)
            {
                m_nextPoll = now + kPollInterval;
                if (m_poll(m_pPollData))
                    m_interruption = Interruption::Stop;
            }
        }
        if (m_interruption == Interruption::None)
            return;
    }
    // Raised again at every look until the outermost call returns: a script that caught it
    // somewhere the carrying cannot reach (an error handler) still cannot go on.
    if (!m_pending)
    {
        if (m_interruption == Interruption::Stop)
            m_pending = std::make_exception_ptr(ScriptStoppedException());
        else
            m_pending = std::make_exception_ptr(ScriptTimeLimitException(String::Format(
                "the script ran longer than %g s in one call (endless loop?)", m_timeLimit)));
    }
    PushMarker(L);
    lua_error(L);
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

// A scope opened inside another (a state closed by a finalizer of one closing) leaves the objects
// to the outer one.
ClosingScope::ClosingScope() : m_bOuter(g_pClosing == nullptr)
{
    if (m_bOuter)
        g_pClosing = new std::vector<std::pair<void (*)(void*), void*>>();
}

ClosingScope::~ClosingScope()
{
    if (!m_bOuter)
        return;
    auto* left = g_pClosing;
    g_pClosing = nullptr;
    for (const auto& [destroy, object] : *left)
        if (destroy != nullptr)
            destroy(object);
    delete left;
}

void NoteOwned(void (*destroy)(void*), void* object)
{
    if (g_pClosing == nullptr || object == nullptr)
        return;
    for (const auto& entry : *g_pClosing)
        if (entry.second == object)
            return;
    g_pClosing->emplace_back(destroy, object);
}

void ForgetOwned(void* object)
{
    if (g_pClosing == nullptr)
        return;
    for (auto it = g_pClosing->begin(); it != g_pClosing->end(); ++it)
        if (it->second == object)
        {
            g_pClosing->erase(it);
            return;
        }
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
