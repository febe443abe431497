// Per-operation cost of the math types used in per-frame effect code.
#include "math/Math.h"

#include <benchmark/benchmark.h>

namespace
{

void MatrixTimesVector(benchmark::State& state)
{
    Matrix4x4f m = Matrix4x4f::PYR(0.3f, -0.7f, 1.1f);
    m.SetTrans(Vector3Df(1, 2, 3));
    Vector4Df v(0.5f, -1, 2, 1);
    for (auto _ : state)
    {
        // Marking the inputs as possibly changed makes the compiler redo the product on each pass;
        // with constants in view it could compute it once and reuse it.
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(v);
        Vector4Df r = m * v;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(MatrixTimesVector);

void MatrixTimesMatrix(benchmark::State& state)
{
    Matrix4x4f a = Matrix4x4f::PYR(0.3f, -0.7f, 1.1f), b = Matrix4x4f::ROT_Y(0.4f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        Matrix4x4f r = a * b;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(MatrixTimesMatrix);

void MatrixInvert(benchmark::State& state)
{
    const Matrix4x4f a = Matrix4x4f::PYR(0.3f, -0.7f, 1.1f);
    for (auto _ : state)
    {
        // Invert works in place, so each pass starts from a fresh copy; otherwise the loop would
        // alternate between the matrix and its inverse and pile up rounding. The copy is part of
        // the measured time.
        Matrix4x4f r = a;
        benchmark::DoNotOptimize(r);
        r.Invert();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(MatrixInvert);

void QuaternionRotate(benchmark::State& state)
{
    Quaternionf q(Vector3Df(1, 2, 3), 0.8f);
    Vector3Df v(0.5f, -1, 2);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(v);
        Vector3Df r = q.Rotate(v);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(QuaternionRotate);

void QuaternionSlerp(benchmark::State& state)
{
    Quaternionf a(Vector3Df(1, 2, 3), 0.8f), b(Vector3Df(0, 1, 0), 2.0f);
    float t = 0.3f;
    for (auto _ : state)
    {
        // b stays a visible constant; hiding a and t is enough to keep the result from being
        // computed ahead.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(t);
        Quaternionf r = Quaternionf::Slerp(a, b, t);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(QuaternionSlerp);

// A four-frame chain: the leaf frame and its 3 parents.
struct FrameChain
{
    // The members are already built when this body runs. It links leaf to b to a to root by
    // address, so a copied or moved chain could still refer to the frames of the first one.
    FrameChain()
    {
        a.SetParent(&root);
        b.SetParent(&a);
        leaf.SetParent(&b);
    }
    Reference3Df root{Vector3Df(1, -2, 0.5f), Quaternionf(Vector3Df(0, 0, 1), 0.7f)};
    Reference3Df a{Vector3Df(0, 3, 1), Quaternionf(Vector3Df(1, 0, 0), -0.4f)};
    Reference3Df b{Vector3Df(2, 0, -1), Quaternionf(Vector3Df(1, 1, 0), 1.2f)};
    Reference3Df leaf{Vector3Df(-1, 0, 4), Quaternionf(Vector3Df(0, 1, 0), 0.3f)};
};

// A point of the leaf of a four-frame chain (the frame and 3 parents) to world coordinates.
void InverseCoordinatesOfThroughThreeParents(benchmark::State& state)
{
    FrameChain chain;
    Vector3Df p(0.5f, -1, 2);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(p);
        Vector3Df r = chain.leaf.InverseCoordinatesOf(p);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory(); // the frames may change between calls
    }
}
BENCHMARK(InverseCoordinatesOfThroughThreeParents);

// Uses the same chain and point as the benchmark above, so the two directions can be compared
// directly.
void CoordinatesOfThroughThreeParents(benchmark::State& state)
{
    FrameChain chain;
    Vector3Df p(0.5f, -1, 2);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(p);
        Vector3Df r = chain.leaf.CoordinatesOf(p);
        benchmark::DoNotOptimize(r);
        // Of the inputs, p alone goes through DoNotOptimize; this barrier is what keeps frame data
        // read in one pass from being reused in the next.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CoordinatesOfThroughThreeParents);

void TCBCurve3D(benchmark::State& state)
{
    Vector3Df p0(0, 0, 0), p1(1, 2, 0), p2(2, 2, 1), p3(3, 0, 1);
    float t = 0.4f;
    for (auto _ : state)
    {
        // t and p0 are hidden from the compiler, while the other points and the three trailing
        // parameters stay constants it may fold in.
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(p0);
        Vector3Df r = TCBCurveVec3D(t, p0, p1, p2, p3, 0.2f, 0.1f, -0.3f);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(TCBCurve3D);

} // namespace
