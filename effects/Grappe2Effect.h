// Ten chains of cubes growing from a position in random directions, each wandering as its drift
// gathers random kicks; the cubes shrink along the chain and take the colours of a scheme. Each
// frame, with probability one half, the whole structure is regenerated, otherwise the previous
// one is drawn again, so it flickers between shapes.
#pragma once

#include "effects/IndexedMesh.h"
#include "math/Vector4D.h"
#include "script/Effect.h"

class ColorScheme;

class Grappe2Effect : public Effect
{
public:
    // 8 corners per cube, 10 chains: what one 16-bit mesh can index.
    static const Int32 s_nMaxRec = 65536 / 80;

    Grappe2Effect();

    // set(key, value) with exactly two arguments: "rec" (cubes per chain, at most s_nMaxRec),
    // "position" (vector), "color" (ColorScheme).
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;
    // display(context): nothing at all when rec <= 0.
    int display(lua_State* L) override;

    // Regenerates (with probability one half) or keeps, then draws.
    void Step();

    void SetRec(Int32 rec) { m_nRec = rec; }
    void SetPosition(const Vector4Df& position) { m_position = position; }
    void SetColors(const ColorScheme* colours) { m_pColours = colours; }
    Int32 GetRec() const { return m_nRec; }
    const Vector4Df& GetPosition() const { return m_position; }
    const IndexedMesh16& GetMesh() const { return m_mesh; }

private:
    void Chain(Vector4Df p, Vector4Df v, Vector4Df d, Int32 n);

    IndexedMesh16 m_mesh;
    Int32 m_nRec;
    Vector4Df m_position;
    const ColorScheme* m_pColours;
};
