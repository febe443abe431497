// Rays around a centre, drawn as geometry: a number of soft-edged rays in one colour, fading in
// over the inner third of the radius and out over its outer quarter, on the plane z =
// position.z of the current 3D space. Only the rays are drawn (about half the disc, untextured),
// so a backdrop of rays over the whole screen costs a fraction of a textured quad.
#pragma once

#include "core/Types.h"
#include "effects/GLState.h"
#include "math/Vector3D.h"
#include "script/Effect.h"

#include <vector>

class Sunburst : public Effect
{
public:
    static constexpr Int32 s_nMaxRays = 256;

    Sunburst() = default;

    // set("rays" | "softness" | "alpha" | "rotation", number), set("color" | "position" |
    // "size", vector).
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;
    int display(lua_State* L) override;

    // Rays: 0 or less draws nothing; at most s_nMaxRays.
    void SetRays(Int32 rays);
    // The part of each ray's width that fades out at either side, 0 (hard) to 0.5.
    void SetSoftness(Float softness);
    void SetColor(const Vector3Df& color);
    void SetAlpha(Float alpha);
    void SetPosition(const Vector3Df& position) { m_position = position; }
    // Width and height of the disc (x and y).
    void SetSize(const Vector3Df& size) { m_size = size; }
    // Turn about the centre in radians; the first ray starts at angle 0 (+x) and runs
    // counter-clockwise.
    void SetRotation(Float radians) { m_rotation = radians; }

    // What display draws: nothing at all when alpha <= 0 or there are no rays.
    void Draw();

private:
    void Build();

    Int32 m_nRays = 16;
    Float m_softness = 0.1f;
    Vector3Df m_color = Vector3Df(1.0f, 1.0f, 1.0f);
    Float m_alpha = 1.0f;
    Vector3Df m_position = Vector3Df(0.0f, 0.0f, 0.0f);
    Vector3Df m_size = Vector3Df(1.0f, 1.0f, 1.0f);
    Float m_rotation = 0.0f;
    // Triangles, rebuilt when the rays, their softness or their colour change.
    std::vector<ColoredVertex> m_vertices;
    bool m_bDirty = true;
};
