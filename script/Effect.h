// The interface of everything a script draws. Scripts hold effects as "Effect" objects and
// drive them through four methods; each becomes one virtual call that reads its arguments from
// the stack (the effect itself already removed, so the first argument is at index 1) and
// returns how many values it pushed.
#pragma once

#include "script/ScriptBinding.h"

struct lua_State;

class Effect
{
public:
    virtual ~Effect();

    virtual int action(lua_State* L);
    virtual int set(lua_State* L);
    virtual int get(lua_State* L);
    virtual int display(lua_State* L) = 0;

    static const char s_className[];
    static const ScriptMethod<Effect> s_methods[];
    static constexpr bool s_bScriptConstructible = false;
};
