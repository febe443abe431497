// The engine scripting module LuaWrapper: strings, vectors, quaternions, matrices, reference
// frames, timers, the display context, scalar and curve functions and numeric limits for scripts.
// Linked into the engine and also built as LuaWrapper.so for the plain lua5.1 interpreter.
#pragma once

struct lua_State;

extern "C"
{
    // Open the module into the state (the second is the first's other name); leave the module
    // table on the stack and return 1.
    __attribute__((visibility("default"))) int luaopen_LuaWrapper(lua_State* L);
    __attribute__((visibility("default"))) int Luawrapper_Init(lua_State* L);
}

namespace lw
{
// The module functions in registration order, for tests and tools.
int GetModuleFunctionCount();
const char* GetModuleFunctionName(int index);

} // namespace lw
