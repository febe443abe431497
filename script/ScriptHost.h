// Owns the interpreter state and runs scripts in it. Engine exceptions never unwind through the
// interpreter: a binding that meets one hands it to the host (ScriptBoundary.h), the script
// sees a fatal error that no pcall, xpcall or coroutine.resume can swallow, and the host
// rethrows the exception once control is back in C++. So an engine error inside a script still
// ends the program through the top-level handler with its own message.
#pragma once

#include "core/Exception.h"

#include <chrono>
#include <exception>

struct lua_State;
struct lua_Debug;

// A script call ended by a request to stop (SIGINT, SIGTERM, Escape, the window's close).
class ScriptStoppedException : public RunTimeException
{
public:
    ScriptStoppedException() : RunTimeException("the script was stopped") {}
};

// A script call that ran longer than its host's time limit: a script error.
class ScriptTimeLimitException : public RunTimeException
{
public:
    explicit ScriptTimeLimitException(const String& message) : RunTimeException(message) {}
};

class ScriptHost
{
public:
    // Opens the state's libraries and modules.
    typedef void (*OpenFunction)(lua_State*);

    // Creates the state with the standard allocator, then calls open (if any). Throws
    // RunTimeException when no state can be created.
    explicit ScriptHost(OpenFunction open);
    // Closes the state if Close did not; an engine error raised by a finalizer then can only be
    // written to standard error (a destructor cannot throw).
    ~ScriptHost();
    // Closes the state, running the finalizers of every remaining script object; the first
    // engine exception one of them raised is rethrown once the state is gone. Idempotent.
    void Close();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    lua_State* GetState() const { return m_pState; }

    // The value at nIndex as a number truncated toward zero; RunTimeException
    // "Verif lua_isnumber(m_pState, nIndex) failed." when it is no number.
    int GetInteger(int nIndex) const;
    // The same test and message; the number as a 32-bit float.
    float GetFloat(int nIndex) const;
    // The engine object held by the LuaWrapper object at nIndex, unchecked as to its type;
    // RunTimeException "Verif lua_isuserdata(m_pState, nIndex) failed." when the value is no
    // userdata, or a userdata too small to be a module object (reading past it would read
    // another allocation).
    void* GetUserdata(int nIndex) const;

    // Loads a file (source or precompiled) with the standard loader and calls the chunk with
    // no arguments, keeping all its results. Returns 0, or the interpreter's error status with
    // the error value on the stack. An engine exception carried out of the script is rethrown.
    int RunFile(const char* path);
    // The same for a chunk held in memory; name is what error messages call it.
    int RunString(const char* chunk, const char* name);
    // lua_pcall on the state (function and arguments pushed by the caller); rethrows a carried
    // engine exception.
    int Call(int nArguments, int nResults);
    // lua_resume on the state; rethrows a carried engine exception.
    int Resume(int nArguments);

    // Interruption. A count hook watches the Lua code running in the state (coroutines
    // included): it ends the running call with ScriptStoppedException once the process's stop
    // request is made (core/StopRequest.h) or the poll answers true, and with
    // ScriptTimeLimitException once the outermost call made through the host (Call, Resume,
    // RunFile, RunString) has run longer than the time limit. The limit counts the processor
    // time of the thread running the call, not the wall clock: a busy machine that leaves the
    // thread waiting, or a long wait for the GL driver, does not turn a sound frame into an
    // error; an endless loop burns the thread's time and is cut. Both are carried out like engine
    // exceptions, so no pcall in the script can swallow them, and the interruption holds until
    // that outermost call has returned. Time spent inside one C function (a long engine call)
    // is not cut short: the hook looks again as soon as Lua code runs.
    typedef bool (*InterruptPoll)(void* data);
    // Asked from the hook on the thread running the script, at most every 50 ms of it: true
    // stops the call. Null: none.
    void SetInterruptPoll(InterruptPoll poll, void* data);
    // Seconds a call made through the host may run; 0 (the default): no limit.
    void SetTimeLimit(double seconds);

    // The host that owns the state (or a thread of it); null for a state made elsewhere, such
    // as a plain interpreter that loaded the module.
    static ScriptHost* FromState(lua_State* L);

    // While alive, the accessors read the stack of L, the thread (main state or coroutine) whose
    // call into the engine is running. Bindings open one around every call they dispatch.
    class ActiveThread
    {
    public:
        ActiveThread(ScriptHost* host, lua_State* L)
            : m_pHost(host), m_pPrevious(host ? host->m_pActive : nullptr)
        {
            if (m_pHost)
                m_pHost->m_pActive = L;
        }
        ~ActiveThread()
        {
            if (m_pHost)
                m_pHost->m_pActive = m_pPrevious;
        }
        ActiveThread(const ActiveThread&) = delete;
        ActiveThread& operator=(const ActiveThread&) = delete;

    private:
        ScriptHost* m_pHost;
        lua_State* m_pPrevious;
    };

    // Bindings: keep the exception being handled for RethrowPending. Call inside a catch block.
    void CarryCurrentException()
    {
        if (!m_pending)
            m_pending = std::current_exception();
    }
    bool HasPendingException() const { return static_cast<bool>(m_pending); }
    // Rethrows and clears the carried exception, if any.
    void RethrowPending();

private:
    typedef std::chrono::steady_clock Clock;
    enum class Interruption
    {
        None,
        Stop,
        TimeLimit
    };
    // Counts the host's nested calls: the outermost one starts the time limit and ends the
    // interruption.
    class CallScope
    {
    public:
        explicit CallScope(ScriptHost& host);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        ScriptHost& m_host;
    };
    static void InterruptHook(lua_State* L, lua_Debug* debug);
    // Raises the interruption in L when there is one to raise.
    void CheckInterruption(lua_State* L);

    lua_State* m_pState;
    // The stack the accessors read: the main state unless a coroutine's call is running.
    lua_State* m_pActive;
    std::exception_ptr m_pending;

    InterruptPoll m_poll = nullptr;
    void* m_pPollData = nullptr;
    Clock::time_point m_nextPoll;
    double m_timeLimit = 0.0;
    Clock::time_point m_deadline; // wall-clock time before which the limit cannot be reached
    double m_callStartCpu = 0.0;  // the thread's processor time when the call began
    bool m_bTimed = false;        // a call with a deadline is running
    int m_nCallDepth = 0;
    Interruption m_interruption = Interruption::None;
};
