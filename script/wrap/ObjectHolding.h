// Who keeps an engine object alive. A script object owns its engine object when the script made
// it (a constructor, a value result): collecting it, or delete_<class>, destroys the object.
// Other script objects may come to depend on that memory: a frame on its parent (Held), a pointer
// from Address() (Interior), a copy of a frame that keeps its source's parent (SharesHold). At the
// first such dependence the ownership passes to a keeper, a hidden owned script object that the
// script never sees; the original script object and every dependant keep the keeper alive through
// their environment tables, so the memory goes with the last of them. Scripts can then only empty
// their own script object (delete_, or a collector called by hand): nothing still in use is freed.
// The same hand-over happens when delete_ or the collector meets an object that a running call
// still uses: a finalizer run by an allocation in the middle of a call may delete its arguments.
#pragma once

#include "script/ClosingScope.h"
#include "script/ScriptObject.h"
#include "script/wrap/TypeDescriptors.h"

struct lua_State;

namespace lw
{
// A pointer the object of argument 1 keeps (a frame's parent): argument 1's script object holds
// the argument's script object, so the pointee lives as long as the object that refers to it.
template <class T>
struct Held
{
    T* pointer;
};

// After the engine took the pointer: the script object at holder keeps the one at held (or nothing
// for nil), and held's object passes to a keeper.
void HoldArgument(lua_State* L, int holder, int held);

// A pointer into the object of argument 1: the result keeps that object's keeper alive, so the
// address stays valid as long as the script holds the result.
template <class T>
struct Interior
{
    T* pointer;
};

// Makes the script object on top of the stack keep argument 1's object alive.
void KeepFirstArgumentAlive(lua_State* L);
// What argument 1 holds (see Held), read back: the script object given when it still holds object;
// a not owned script object keeping object's keeper alive when that script object was emptied; a
// plain not owned script object for anything else.
void PushHeld(lua_State* L, const TypeDescriptor* type, void* object);
// delete_<class> (collector false) and the collector "__gc" (collector true) on the script object
// at index: an owned object is destroyed, or handed to a keeper when a running call still uses it;
// the script object is emptied. delete_ empties a not owned script object too; the collector
// leaves it as it is.
void Release(lua_State* L, int index, bool collector);

// Marks a bound call as running from after its argument checks to its return, so Release can tell
// whether an object it was given may still be used by it. In the plain interpreter, whose errors
// are longjmps, the scope is left by hand before every error the binding raises.
class CallScope
{
public:
    explicit CallScope(lua_State* L);
    void Leave()
    {
        if (m_bEntered)
        {
            m_bEntered = false;
            LeaveCall(m_pPrevious);
        }
    }
#ifndef CORVALIS_LUA_LONGJMP
    ~CallScope()
    {
        Leave();
    }
#endif
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    static void LeaveCall(lua_State* previous);
    lua_State* m_pPrevious;
    bool m_bEntered;
};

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
} // namespace lw
