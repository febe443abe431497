// The interface of everything a script draws. Scripts hold effects as "Effect" objects and
// drive them through four methods; each becomes one virtual call that reads its arguments from
// the stack (the effect itself already removed, so the first argument is at index 1) and
// returns how many values it pushed. action, set and get go through the keys the kind declares
// (GetKeys, EffectParameters.h); display is each kind's own.
#pragma once

#include "script/EffectParameters.h"
#include "script/ScriptBinding.h"

struct lua_State;

class Effect
{
public:
    Effect();
    Effect(const Effect& other);
    Effect& operator=(const Effect&) = default;
    virtual ~Effect();

    // The key at index 1 looked up in GetKeys(); nothing for a kind without keys.
    virtual int action(lua_State* L);
    virtual int set(lua_State* L);
    virtual int get(lua_State* L);
    virtual int display(lua_State* L) = 0;

    // The keys of this effect's kind, or null.
    virtual const EffectKeys* GetKeys() const;

    // The effect alive now at address, or null. Scripts hand effects to one another as bare
    // addresses (get("this")); an address is used only when it is a live effect's. Main thread.
    static Effect* FindLive(const void* address);

    static const char s_className[];
    static const ScriptMethod<Effect> s_methods[];
    static constexpr bool s_bScriptConstructible = false;
};
