// A bunch of grapes: seven curved stems radiating from the origin, each a chain of six small
// spheres whose spacing bends under a drift that sways with time, with random sizes and reddish
// random colours. Rebuilt every frame from the random source the cluster effects share.
#pragma once

#include "effects/IndexedMesh.h"
#include "effects/MersenneTwister.h"
#include "script/Effect.h"

// The random source of the cluster effects: seeded with 5489 on first use and never again,
// so their sequences of shapes repeat from run to run.
MersenneTwister& ClusterRandom();
// Back to the sequence a new process starts with (a script started again from nothing).
void RestartClusterRandom();

class GrappeEffect : public Effect
{
public:
    GrappeEffect();

    // display(context): the cluster at the context's elapsed time (0 without exactly one
    // argument).
    int display(lua_State* L) override;
    // No keys: action, set and get do nothing.
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;

    // The cluster at time t (seconds), left in the mesh.
    void Build(Float64 t);
    void Draw() const { m_mesh.Draw(); }
    const IndexedMesh16& GetMesh() const { return m_mesh; }

private:
    // Build, or without the mesh (mesh false) only the random numbers it takes.
    void Stems(Float64 t, bool mesh);
    // n spheres from p on, each step s, the step growing by d after each sphere.
    void Stem(Vector4Df p, Vector4Df s, const Vector4Df& d, int n, bool mesh);

    // Rebuilt every frame; kept only so its arrays keep their blocks.
    IndexedMesh16 m_mesh;
};
