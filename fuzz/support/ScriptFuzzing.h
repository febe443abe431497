// What the script fuzz targets share: reading the input as a program, a ceiling on the script
// state's memory, and the state made fit for fuzzing (nothing that reaches the file system or
// the process, no output unless asked for).
//
// CORVALIS_FUZZ_VERBOSE=1 in the environment writes every script error and print to standard
// error: for looking at what a seed or a found input does.
#pragma once

#include "script/ScriptHost.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzzing
{

// Input bytes, read as the program needs them; zero once spent.
struct Reader
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool More() const { return at < size; }
    unsigned Byte() { return at < size ? data[at++] : 0u; }
    unsigned Word() { return Byte() | (Byte() << 8); }
};

inline bool Verbose()
{
    static const bool verbose = std::getenv("CORVALIS_FUZZ_VERBOSE") != nullptr;
    return verbose;
}

// The script state's memory, counted from when the ceiling is put on; past the ceiling an
// allocation fails, which the script sees as its "not enough memory" error. Without it one
// doubling loop takes gigabytes, which libFuzzer reports as a finding of its own. One state at a
// time: the target puts it on each new state.
class MemoryCeiling
{
public:
    static void Apply(lua_State* L, std::size_t limit)
    {
        State& state = Instance();
        state.allocate = lua_getallocf(L, &state.data);
        state.used = 0;
        state.limit = std::ptrdiff_t(limit);
        lua_setallocf(L, Allocate, &state);
    }

private:
    struct State
    {
        lua_Alloc allocate = nullptr;
        void* data = nullptr;
        std::ptrdiff_t used = 0; // blocks made before Apply go negative when freed
        std::ptrdiff_t limit = 0;
    };

    static State& Instance()
    {
        static State state;
        return state;
    }

    static void* Allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize)
    {
        State& state = *static_cast<State*>(ud);
        const std::ptrdiff_t before = block != nullptr ? std::ptrdiff_t(oldSize) : 0;
        if (std::ptrdiff_t(newSize) > before &&
            state.used + std::ptrdiff_t(newSize) - before > state.limit)
            return nullptr;
        void* result = state.allocate(state.data, block, oldSize, newSize);
        if (result != nullptr || newSize == 0)
            state.used += std::ptrdiff_t(newSize) - before;
        return result;
    }
};

inline int QuietPrint(lua_State* L)
{
    if (Verbose())
    {
        for (int i = 1, n = lua_gettop(L); i <= n; ++i)
        {
            const char* text = lua_tostring(L, i);
            std::fprintf(stderr, "%s%s", i > 1 ? "\t" : "", text ? text : luaL_typename(L, i));
        }
        std::fprintf(stderr, "\n");
    }
    return 0;
}

// Takes away what reaches the file system or the process, and quiets print.
inline void FitForFuzzing(lua_State* L)
{
    for (const char* name :
         {"os", "io", "debug", "package", "require", "dofile", "loadfile", "module"})
    {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_pushcfunction(L, QuietPrint);
    lua_setglobal(L, "print");
}

// Before a call: the function's arguments (the count above it), one line, when verbose.
inline void Trace(lua_State* L, int arguments)
{
    if (!Verbose())
        return;
    std::fprintf(stderr, "call(");
    for (int i = lua_gettop(L) - arguments + 1; i <= lua_gettop(L); ++i)
    {
        const int type = lua_type(L, i);
        if (type == LUA_TSTRING)
        {
            const char* text = lua_tostring(L, i);
            std::fprintf(stderr, "%s'%.40s'", i > lua_gettop(L) - arguments + 1 ? ", " : "", text);
        }
        else if (type == LUA_TNUMBER)
            std::fprintf(stderr, "%s%.17g", i > lua_gettop(L) - arguments + 1 ? ", " : "",
                         lua_tonumber(L, i));
        else
            std::fprintf(stderr, "%s%s", i > lua_gettop(L) - arguments + 1 ? ", " : "",
                         luaL_typename(L, i));
    }
    std::fprintf(stderr, ")\n");
}

// After a call through the host: the script error on top, written out when verbose.
inline void Report(lua_State* L, int status, const char* where)
{
    if (status != 0 && Verbose())
    {
        const char* message = lua_tostring(L, -1);
        std::fprintf(stderr, "%s: %s\n", where, message ? message : luaL_typename(L, -1));
    }
}

} // namespace fuzzing
