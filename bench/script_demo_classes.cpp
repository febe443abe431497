// What one script call on a demo class costs per frame: a method through the binding's
// dispatcher, an effect's virtual call with a vector argument, and handing an engine object
// the script already holds back to it (the per-frame DemoContext push).
#include "script/DemoClasses.h"
#include "script/DemoContext.h"
#include "script/Effect.h"
#include "script/EffectFactory.h"
#include "script/LuaWrapper.h"
#include "script/ScriptHost.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

namespace
{
const int kCallsPerRun = 1000;

// An effect that reads a vector and a number the way effects read their keys.
class ReadingEffect : public Effect
{
public:
    int set(lua_State* L) override
    {
        const float* v = GetVectorArgument(L, 2);
        m_sum += v[0] + HostOf(L).GetFloat(3);
        return 0;
    }
    int display(lua_State*) override { return 0; }
    float m_sum = 0.0f;
};

void Open(lua_State* L)
{
    luaL_openlibs(L);
    luaopen_LuaWrapper(L);
    lua_settop(L, 0);
    RegisterDemoClasses(L);
}

struct Bench
{
    ScriptHost host{Open};
    lua_State* L = host.GetState();
    DemoContext context;
    ReadingEffect effect;

    explicit Bench(const char* loop)
    {
        ScriptBinding<DemoContext>::Push(L, &context, false);
        lua_setglobal(L, "ctx");
        ScriptBinding<Effect>::Push(L, &effect, false);
        lua_setglobal(L, "effect");
        host.RunString(loop, "bench");
    }

    void Run()
    {
        lua_getglobal(L, "run");
        lua_pushnumber(L, kCallsPerRun);
        host.Call(1, 0);
    }
};

void LoopBaseline(benchmark::State& state)
{
    Bench bench("function run(n) local x = 0 for i = 1, n do x = x + i end return x end");
    for (auto _ : state)
        bench.Run();
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(LoopBaseline);

void ContextGetter(benchmark::State& state)
{
    Bench bench("function run(n) for i = 1, n do ctx:getElapsedTime() end end");
    for (auto _ : state)
        bench.Run();
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(ContextGetter);

void EffectSetWithVector(benchmark::State& state)
{
    Bench bench("local v = LuaWrapper.Vector3Df(1, 2, 3)\n"
                "function run(n) for i = 1, n do effect:set('position', v, 0.5) end end");
    for (auto _ : state)
        bench.Run();
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(EffectSetWithVector);

void PushKnownObject(benchmark::State& state)
{
    Bench bench("function run() end");
    for (auto _ : state)
    {
        ScriptBinding<DemoContext>::Push(bench.L, &bench.context, false);
        lua_pop(bench.L, 1);
    }
}
BENCHMARK(PushKnownObject);
} // namespace
