// What one script call on a demo class costs per frame: a method through the binding's
// dispatcher, an effect's virtual call with a vector argument, and handing an engine object
// the script already holds back to it (the per-frame DemoContext push); and set on real effects,
// whose keys are looked up by name on every call.
#include "effects/Camera.h"
#include "effects/RibbonEffect.h"
#include "effects/Text.h"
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

// set on the engine's own effects (none of these keys touches GL): a number key at the end of a
// short list, a number key in the middle of a long one, a vector key, and a key no effect has.
struct RealEffectBench : Bench
{
    Camera camera;
    RibbonEffect ribbon;
    Text text;

    explicit RealEffectBench(const char* loop) : Bench(loop)
    {
        ScriptBinding<Effect>::Push(L, &camera, false);
        lua_setglobal(L, "camera");
        ScriptBinding<Effect>::Push(L, &ribbon, false);
        lua_setglobal(L, "ribbon");
        ScriptBinding<Effect>::Push(L, &text, false);
        lua_setglobal(L, "text");
    }
};

void RealEffectSet(benchmark::State& state, const char* loop)
{
    RealEffectBench bench(loop);
    for (auto _ : state)
        bench.Run();
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK_CAPTURE(RealEffectSet, CameraFov,
                  "function run(n) for i = 1, n do camera:set('fov', 45) end end");
BENCHMARK_CAPTURE(RealEffectSet, RibbonOutlineSize,
                  "function run(n) for i = 1, n do ribbon:set('outlineSize', 2) end end");
BENCHMARK_CAPTURE(RealEffectSet, TextColor,
                  "local v = LuaWrapper.Vector3Df(1, 0.5, 0)\n"
                  "function run(n) for i = 1, n do text:set('color', v) end end");
BENCHMARK_CAPTURE(RealEffectSet, RibbonUnknownKey,
                  "function run(n) for i = 1, n do ribbon:set('colour', 1) end end");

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
