// Cost of calling into LuaWrapper from a script loop, against a raw C function that only checks
// one userdata with luaL_checkudata: a method call v:Norm() (member lookup through the class
// metatable's "__index" table) and the operator a + b on Vector3Df (a new owned vector each time). Prints the per-call times and the
// ratios to the raw call at the end.
#include "script/LuaWrapper.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <map>
#include <string>

namespace
{
const int kCallsPerLoop = 1000;

int RawCheck(lua_State* L)
{
    luaL_checkudata(L, 1, "BenchRaw");
    return 0;
}

// A state with the module, the raw function, the objects and the loop functions as globals.
struct BenchState
{
    lua_State* L = luaL_newstate();

    BenchState()
    {
        luaL_openlibs(L);
        luaopen_LuaWrapper(L);
        lua_pop(L, 1);
        lua_register(L, "raw", RawCheck);
        lua_newuserdata(L, sizeof(void*));
        luaL_newmetatable(L, "BenchRaw");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "u");
        luaL_dostring(L,
                      "local W = LuaWrapper\n"
                      "v, a, b = W.Vector3Df(1, 2, 3), W.Vector3Df(1, 2, 3), W.Vector3Df(4, 5, 6)\n"
                      "function methodLoop(n, v) for i = 1, n do v:Norm() end end\n"
                      "function operatorLoop(n, a, b) for i = 1, n do local c = a + b end end\n"
                      "function rawLoop(n, f, u) for i = 1, n do f(u) end end\n");
    }
    ~BenchState() { lua_close(L); }

    void Loop(const char* function, const char* a1, const char* a2 = nullptr)
    {
        lua_getglobal(L, function);
        lua_pushinteger(L, kCallsPerLoop);
        lua_getglobal(L, a1);
        int n = 2;
        if (a2)
        {
            lua_getglobal(L, a2);
            ++n;
        }
        lua_call(L, n, 0);
    }
};

void BM_RawCheckUdata(benchmark::State& state)
{
    BenchState s;
    for (auto _ : state)
        s.Loop("rawLoop", "raw", "u");
}
BENCHMARK(BM_RawCheckUdata);

void BM_MethodNorm(benchmark::State& state)
{
    BenchState s;
    for (auto _ : state)
        s.Loop("methodLoop", "v");
}
BENCHMARK(BM_MethodNorm);

void BM_OperatorAdd(benchmark::State& state)
{
    BenchState s;
    for (auto _ : state)
        s.Loop("operatorLoop", "a", "b");
}
BENCHMARK(BM_OperatorAdd);

// Keeps the time per call of every benchmark while printing the usual table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> nsPerCall;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            nsPerCall[run.benchmark_name()] =
                run.GetAdjustedRealTime() *
                benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                benchmark::GetTimeUnitMultiplier(run.time_unit) / kCallsPerLoop;
    }
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nsPerCall;
    const double raw = t["BM_RawCheckUdata"];
    if (raw <= 0)
        return 0;
    std::printf("\nper call from a Lua loop:\n");
    std::printf("  raw luaL_checkudata call  %7.1f ns\n", raw);
    std::printf("  v:Norm()                  %7.1f ns  ratio %.2f (limit 1.30)\n",
                t["BM_MethodNorm"], t["BM_MethodNorm"] / raw);
    std::printf("  a + b (Vector3Df)         %7.1f ns  ratio %.2f\n", t["BM_OperatorAdd"],
                t["BM_OperatorAdd"] / raw);
    return 0;
}
