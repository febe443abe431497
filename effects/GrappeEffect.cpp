/*
 * Rebuilds a mesh of spheres from the elapsed time and the random generator that the cluster
 * effects share. When nothing is drawn, display runs the same Stems and Stem path without a mesh,
 * so the generator advances equally. A frame takes 7 * 6 * 3 = 126 numbers; changing that count
 * shifts what the next user of ClusterRandom gets.
 */
#include "effects/GrappeEffect.h"

#include "effects/Drawing.h"
#include "script/DemoContext.h"

#include <lua.hpp>

#include <cmath>

namespace
{
const Int32U kClusterSeed = 5489u;
} // namespace

MersenneTwister& ClusterRandom()
{
    static MersenneTwister random(kClusterSeed);
    return random;
}

void RestartClusterRandom()
{
    // Assigned in place, so references already taken stay valid.
    ClusterRandom() = MersenneTwister(kClusterSeed);
}

GrappeEffect::GrappeEffect() : m_mesh(g_nMeshTriangles)
{
}

const EffectKeys GrappeEffect::s_keys = {
    "Grappe",
    "A bunch of grapes: seven swaying stems of random red spheres, rebuilt every frame "
    "(display(ctx)).",
    {},
    {},
    {}};

int GrappeEffect::display(lua_State* L)
{
    Float64 t = 0.0;
    if (lua_gettop(L) == 1)
    {
        DemoContext* context =
            *static_cast<DemoContext**>(luaL_checkudata(L, 1, DemoContext::s_className));
        if (context != nullptr)
            t = context->GetElapsedTime();
    }
    // Not drawn, the cluster still takes its random numbers: the next ones are the same.
    if (IsDrawing())
    {
        Build(t);
        Draw();
    }
    else
        Stems(t, false);
    return 0;
}

void GrappeEffect::Build(Float64 t)
{
    Stems(t, true);
}

void GrappeEffect::Stems(Float64 t, bool mesh)
{
    if (mesh)
        m_mesh.Clear();
    // The loop bound lies just above six steps (6.2831853), so theta takes seven values, 0 to 6 *
    // third.
    const Float64 third = 1.0471975511965976;
    // Seven stems: the seventh repeats the first direction with fresh sizes and colours.
    for (Float64 theta = 0.0; theta < 6.2831854820251465; theta += third)
    {
        const Vector4Df s(Float(0.2 * std::sin(theta)), 1.0f, Float(0.2 * std::cos(theta)), 0.0f);
        // With a vertical drift of -0.25 the sphere heights go 0, 1, 1.75, 2.25, 2.5, 2.5: the
        // stem rises, then levels off.
        const Vector4Df d(Float(0.1 * std::sin(2.0 * t)),
                          Float(0.1 * std::sin(0.4 * t + theta) - 0.25),
                          Float(0.1 * std::cos(2.0 * t)), 0.0f);
        Stem(Vector4Df(0.0f, 0.0f, 0.0f, 1.0f), s, d, 6, mesh);
    }
}

void GrappeEffect::Stem(Vector4Df p, Vector4Df s, const Vector4Df& d, int n, bool mesh)
{
    MersenneTwister& random = ClusterRandom();
    for (; n > 0; --n)
    {
        // The products stay below sqrt(6) * 100 = 244.9 and fit a byte; the range of green and
        // blue narrows towards the tip.
        const Float64 r = std::sqrt(Float64(n));
        const Float64 u1 = random.NextReal();
        const Float64 u2 = random.NextReal();
        const PackedColour colour =
            PackColour(255, Byte(Int32(u2 * r * 100.0)), Byte(Int32(u1 * r * 100.0)), 0);
        const Float radius = Float(0.3 + 0.05 * random.NextReal());
        if (mesh)
            m_mesh.AddGeodesicSphere(p, radius, 3, colour);
        p = p + s;
        s = s + d;
    }
}
