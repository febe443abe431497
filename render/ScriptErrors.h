// Script errors as people read them: the message (file:line: text) and the Lua call stack.
#pragma once

#include <string>

struct lua_State;

// The error value at `index` as text (non-string values named by their type).
std::string ScriptErrorMessage(lua_State* L, int index);

// "stack traceback:" and one line per call frame of L from `level` up, innermost first; empty
// when L has no frame there (a missing function was called from C). Works
// on a thread whose resume failed too: its frames stay until it is reset.
std::string ScriptTraceback(lua_State* L, int level);

// A lua_pcall message handler: turns a string or other plain error into message + traceback.
// Light userdata (the host's carried engine exception) stays as it is, so the host rethrows it,
// and its traceback is kept for TakeCarriedTraceback.
int ScriptTracebackHandler(lua_State* L);

// The traceback the handler kept for a carried engine exception, then forgotten; or "".
std::string TakeCarriedTraceback(lua_State* L);
