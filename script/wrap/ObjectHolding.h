// Which script object keeps an engine object alive. A script object owns its engine object when
// the script made it (a constructor, a value result); collecting it, or delete_<class>, destroys
// the object. Other script objects may point into that memory: a frame's parent (Held), a pointer
// from Address() (Interior), a copy of a frame that keeps its source's parent (SharesHold). Each
// of those keeps the script object it depends on alive through its environment table, and an
// object that others depend on is marked as held: deleting it hands the engine object to a hidden
// owned script object that lives as long as its holders, so nothing is freed while still in use.
#pragma once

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

void HoldArgument(lua_State* L, int holder, int held);

// A pointer into the object of argument 1: the result keeps that script object alive, so the
// address stays valid as long as the script holds the result.
template <class T>
struct Interior
{
    T* pointer;
};

// Makes the script object on top of the stack keep argument 1 alive.
void KeepFirstArgumentAlive(lua_State* L);
// The script object argument 1 holds (see Held) when it is the one for object, else a not owned
// script object for it.
void PushHeld(lua_State* L, const TypeDescriptor* type, void* object);
// For delete_<class>: when other script objects hold this one, its object must outlive the call;
// it is then handed to a hidden owned script object that this one keeps. True when deferred.
bool DeferDestruction(lua_State* L, int index, const TypeDescriptor* type, void* object);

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
