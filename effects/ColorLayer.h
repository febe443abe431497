// A translucent colour over the whole viewport, for fades; or only towards its edges, for a
// vignette: clear inside an inner distance from the centre, the full colour past an outer one,
// a smooth ramp between, drawn as rings of geometry (nothing over the clear middle, nothing
// textured). Draws even at alpha 0.
#pragma once

#include "core/Types.h"
#include "effects/GLState.h"
#include "math/Vector3D.h"
#include "script/Effect.h"

#include <vector>

class ColorLayer : public Effect
{
public:
    ColorLayer() = default;

    // set("alpha", number), set("edges", inner, outer).
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;
    // display(context, colour): the colour vector, or white when none is given.
    int display(lua_State* L) override;

    void SetAlpha(Float alpha) { m_alpha = alpha; }
    Float GetAlpha() const { return m_alpha; }
    // Distances from the viewport's centre, 1 being the middle of each edge (so 1.41 a corner,
    // and the rings are ellipses on a screen that is not square): clear inside inner, the full
    // colour past outer. 0, 0: the whole viewport. Anything else needs 0 <= inner < outer.
    void SetEdges(Float inner, Float outer);
    Float GetInnerEdge() const { return m_inner; }
    Float GetOuterEdge() const { return m_outer; }

    void Draw(const Vector3Df& color);

    // Rings between inner and outer, and points on each ring.
    static constexpr Int32U s_nRings = 8;
    static constexpr Int32U s_nSegments = 32;

private:
    void BuildRings();
    void DrawRings(const Vector3Df& color);

    Float m_alpha = 1.0f;
    Float m_inner = 0.0f;
    Float m_outer = 0.0f;
    // The rings' points (positions built when the edges change, colours when the colour or the
    // alpha does) and the triangles between them.
    std::vector<ColoredVertex> m_vertices;
    std::vector<Int16U> m_indices;
    Vector3Df m_builtColor = Vector3Df(-1.0f, -1.0f, -1.0f);
    Float m_builtAlpha = -1.0f;
};
