// Owns the interpreter state and runs scripts in it. Engine exceptions never unwind through the
// interpreter: a binding that meets one hands it to the host (ScriptBoundary.h), the script
// sees a fatal error that no pcall, xpcall or coroutine.resume can swallow, and the host
// rethrows the exception once control is back in C++. So an engine error inside a script still
// ends the program through the top-level handler with its own message.
#pragma once

#include <exception>

struct lua_State;

class ScriptHost
{
public:
    // Opens the state's libraries and modules.
    typedef void (*OpenFunction)(lua_State*);

    // Creates the state with the standard allocator, then calls open (if any). Throws
    // RunTimeException when no state can be created.
    explicit ScriptHost(OpenFunction open);
    ~ScriptHost();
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
    void CarryCurrentException() { m_pending = std::current_exception(); }
    bool HasPendingException() const { return static_cast<bool>(m_pending); }
    // Rethrows and clears the carried exception, if any.
    void RethrowPending();

private:
    lua_State* m_pState;
    // The stack the accessors read: the main state unless a coroutine's call is running.
    lua_State* m_pActive;
    std::exception_ptr m_pending;
};
