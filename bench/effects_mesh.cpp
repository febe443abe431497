// The processor's share of the mesh effects, without drawing: a grape cluster built from
// scratch (42 spheres, 16 128 vertices), and ribbons scrolled, their spines grown and framed
// and their templates bent, per frame at 60 fps. No GL context is needed.
#include "effects/GrappeEffect.h"
#include "effects/IndexedMesh.h"
#include "effects/MovementIterator.h"
#include "effects/RibbonEffect.h"

#include <benchmark/benchmark.h>

#include <initializer_list>

namespace
{
void GrappeBuild(benchmark::State& state)
{
    GrappeEffect grappe;
    double t = 0.0;
    for (auto _ : state)
    {
        grappe.Build(t);
        benchmark::DoNotOptimize(grappe.GetMesh().Vertices().Data());
        t += 1.0 / 60.0;
    }
    state.counters["vertices"] = grappe.GetMesh().Vertices().GetSize();
}
BENCHMARK(GrappeBuild)->Unit(benchmark::kMicrosecond);

// A ribbon on a Lissajous curve with the presets given, built into one template.
void RibbonFrame(benchmark::State& state, std::initializer_list<int> presets, bool normals)
{
    RibbonEffect ribbon;
    ribbon.SetPathKind(1);
    ribbon.SetNormals(normals ? 1 : 0);
    for (int geo : presets)
    {
        ribbon.SetGeo(geo);
        ribbon.Update(0.0, 0.0);
    }
    double t = 0.0;
    for (auto _ : state)
    {
        ribbon.Update(1.0 / 60.0, t);
        benchmark::DoNotOptimize(ribbon.GetOutput().Vertices().Data());
        t += 1.0 / 60.0;
    }
    state.counters["vertices"] = ribbon.GetOutput().Vertices().GetSize();
}
BENCHMARK_CAPTURE(RibbonFrame, preset0, {0}, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RibbonFrame, preset3, {3}, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RibbonFrame, preset3_normals, {3}, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RibbonFrame, spiral, {100}, false)->Unit(benchmark::kMicrosecond);
// The size of a grape cluster, as bench/scene_ribbon_large.lua builds it.
BENCHMARK_CAPTURE(RibbonFrame, large, {3, 0, 3, 0, 3, 0}, false)->Unit(benchmark::kMicrosecond);
} // namespace
