// libFuzzer target: scripts against the LuaWrapper module, inside a ScriptHost as the demo runs
// them. An input is either
//   - a program of calls: each step picks one of LuaWrapper's functions (or a script operation:
//     an operator, a collector called by hand, a finalizer that will call something later, a
//     collection) and its arguments from a pool of values (numbers at the edges, NaN, texts,
//     objects of every class, deleted and collected objects, nil, tables, functions,
//     coroutines); results join the pool; or
//   - "--lua" and a line break, then a Lua chunk run in the same prepared state (the seed corpus
//     holds the module's test scripts in this form).
// A fatal engine error ends an input as it ends a script: that is the specified outcome. A
// sanitizer report or a signal is a finding.
#include "core/Exception.h"
#include "script/LuaWrapper.h"
#include "script/ScriptHost.h"
#include "support/ScriptFuzzing.h"

#include <lua.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Functions that change the process, not the script's objects: floating-point traps turned on
// would make any later NaN a signal.
const char* const kExcluded[] = {"EnableFloatingPointExceptions"};

// The pool, the script operations and the keeper of results; everything that may fail runs
// under pcall. Returns pool, ops, keep.
const char kPrelude[] = R"(
local W = LuaWrapper
local pool = {}
local function add(v) pool[#pool + 1] = v end
local function try(f, ...) local ok, v = pcall(f, ...) if ok then add(v) end return v end
for _, n in ipairs{0, -0.0, 1, -1, 0.5, -2.5, 2, 3, 4, 7, 255, 256, 65535, 65536, 2^31 - 1,
                   2^31, -2^31, 2^32, 2^53, 2^63, -2^63, 1e308, -1e308, 1e-310, 1/0, -1/0} do
  add(n)
end
add(0/0)
for _, s in ipairs{'', 'a', 'A', 'abc', '%s%d%n%%', '12', '-7', ' 3.5', '\0x', string.rep('w', 300)} do
  add(s)
end
add(true) add(false) add({}) add({1, 2, 3}) add(print) add(function(...) return ... end)
add(coroutine.create(function(...) coroutine.yield(...) return ... end))
add(newproxy(true))
local function objects()
  try(W.String, 'text') try(W.String) try(W.Vector2Df, 1, 2) try(W.Vector3Df, 1, 2, 3)
  try(W.Vector3Df) try(W.Vector4Df, 1, 2, 3, 4) try(W.Quaternionf) try(W.Matrix4x4f)
  try(W.Reference3Df) try(W.Timer)
end
objects()
-- Objects deleted, collected by hand, pointed into, parented.
local v = try(W.Vector3Df, 4, 5, 6) try(W.Vector3Df_Address, v)
local a, b = try(W.Reference3Df), try(W.Reference3Df) pcall(W.Reference3Df_SetParent, a, b)
local d = try(W.String, 'deleted') pcall(W.delete_String, d)
local g = try(W.Matrix4x4f) pcall(getmetatable(g).__gc, g)
pcall(W.delete_Reference3Df, b)
local ops = {
  function(a, b) return a + b end, function(a, b) return a - b end,
  function(a, b) return a * b end, function(a, b) return a / b end,
  function(a, b) return a .. b end, function(a, b) return a == b end,
  function(a) return -a end, function(a, b) return a < b end,
  function(a) return tostring(a) end, function(a, ...) return a(...) end,
  function(a, k) return a[k] end, function(a, k, v) a[k] = v end,
  swig_type, swig_equals,
  function(a) local m = getmetatable(a) if type(m) == 'table' and m.__gc then m.__gc(a) end end,
  function() collectgarbage() end, function() collectgarbage('step') end,
  function(n) collectgarbage('setpause', tonumber(n) or 0) end,
  function(f, a, b, c)
    local p = newproxy(true)
    getmetatable(p).__gc = function() f(a, b, c) end
  end,
  function(co, ...) if type(co) == 'thread' then return coroutine.resume(co, ...) end end,
  objects,
}
-- A result joins the pool in a new slot, or over an old one once the pool is full; texts too
-- long to keep (doubling chains would take all memory) are dropped.
local kMaxPool, kMaxText = 160, 65536
local function keep(v, slot)
  if type(v) == 'string' and #v > kMaxText then return end
  if swig_type(v) == '_p_String' then
    local ok, length = pcall(W.String_GetLength, v)
    if ok and type(length) == 'number' and length > kMaxText then return end
  end
  if #pool < kMaxPool then pool[#pool + 1] = v else pool[1 + slot % #pool] = v end
end
return pool, ops, keep
)";

const int kMaxSteps = 400;
// Per call into the script, and for a whole input (then the rest of a program is skipped).
const double kCallSeconds = 0.25;
const double kInputSeconds = 4.0;
const std::size_t kMemoryLimit = std::size_t(256) << 20;

void Open(lua_State* L)
{
    luaL_openlibs(L);
    luaopen_LuaWrapper(L);
    lua_settop(L, 0);
    fuzzing::FitForFuzzing(L);
}

// Stack: pool, ops, keep at 1, 2, 3 (the prelude's results).
void RunProgram(ScriptHost& host, fuzzing::Reader& in)
{
    lua_State* L = host.GetState();
    const int pool = 1, ops = 2, keep = 3;
    // The callables: every module function, then the script operations.
    lua_getglobal(L, "LuaWrapper");
    const int module = lua_gettop(L);
    lua_newtable(L);
    const int callables = lua_gettop(L);
    int count = 0;
    for (int i = 0; i < lw::GetModuleFunctionCount(); ++i)
    {
        const char* name = lw::GetModuleFunctionName(i);
        bool excluded = false;
        for (const char* e : kExcluded)
            excluded = excluded || std::strcmp(name, e) == 0;
        if (excluded)
            continue;
        lua_pushstring(L, name);
        lua_rawget(L, module);
        if (!lua_isfunction(L, -1))
        {
            // Variables answer through the module's metatable.
            lua_pop(L, 1);
            continue;
        }
        lua_rawseti(L, callables, ++count);
    }
    for (int i = 1, n = int(lua_objlen(L, ops)); i <= n; ++i)
    {
        lua_rawgeti(L, ops, i);
        lua_rawseti(L, callables, ++count);
    }

    lua_getglobal(L, "collectgarbage");
    lua_pushliteral(L, "setpause");
    lua_pushinteger(L, lua_Integer(in.Byte() % 4) * 50);
    host.Call(2, 0);

    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < kMaxSteps && in.More(); ++step)
    {
        if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(kInputSeconds))
            break;
        const int base = lua_gettop(L);
        const int poolSize = int(lua_objlen(L, pool));
        const unsigned header = in.Byte();
        const int callable = 1 + int(in.Word() % unsigned(count));
        const int arguments = int(header % 6);
        lua_rawgeti(L, callables, callable);
        for (int a = 0; a < arguments; ++a)
        {
            const unsigned pick = in.Byte();
            if (pick == 255 || poolSize == 0)
                lua_pushnil(L);
            else
                lua_rawgeti(L, pool, 1 + int(pick % unsigned(poolSize)));
        }
        fuzzing::Trace(L, arguments);
        const int status = host.Call(arguments, LUA_MULTRET);
        fuzzing::Report(L, status, "step");
        if (status == 0)
        {
            // Up to two results join the pool.
            const int results = lua_gettop(L) - base;
            for (int r = 1; r <= results && r <= 2; ++r)
            {
                lua_pushvalue(L, keep);
                lua_pushvalue(L, base + r);
                lua_pushinteger(L, lua_Integer(header >> 3) + r);
                fuzzing::Report(L, host.Call(2, 0), "keep");
            }
        }
        lua_settop(L, base);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try
    {
        ScriptHost host(Open);
        lua_State* L = host.GetState();
        fuzzing::MemoryCeiling::Apply(L, kMemoryLimit);
        host.SetTimeLimit(kCallSeconds);
        if (luaL_loadbuffer(L, kPrelude, sizeof kPrelude - 1, "=prelude") != 0 ||
            host.Call(0, 3) != 0)
        {
            std::fprintf(stderr, "the prelude failed: %s\n", lua_tostring(L, -1));
            std::abort();
        }
        static const char kText[] = "--lua\n";
        if (size >= sizeof kText - 1 && std::memcmp(data, kText, sizeof kText - 1) == 0)
        {
            int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "=input");
            if (status == 0)
                status = host.Call(0, 0);
            fuzzing::Report(L, status, "input");
        }
        else
        {
            fuzzing::Reader in{data, size};
            RunProgram(host, in);
        }
        host.Close();
    }
    catch (const Exception& e)
    {
        // A fatal engine error: the end the program would take.
        if (fuzzing::Verbose())
            std::fprintf(stderr, "engine error: %s\n", e.GetMessage().GetBuffer());
    }
    catch (const std::exception& e)
    {
        if (fuzzing::Verbose())
            std::fprintf(stderr, "engine error: %s\n", e.what());
    }
    return 0;
}
