// A texture drawn as one blended quad: in the current 3D space, centred on its position and
// sized by size × scale, or in a 2D overlay where the unit square is an 800 × 600 reference
// screen and the quad keeps the texture's pixel size (times scale), turned by rotation. When the
// texture has a large one-coloured middle (a panel), that part goes over untextured, the rest
// of the quad textured around it: the same pixels at a fraction of the fill cost.
#pragma once

#include "math/Vector3D.h"
#include "script/Effect.h"

class Texture;

class Layer : public Effect
{
public:
    // The texture is not owned; the resource manager keeps it alive.
    explicit Layer(Texture* texture);

    // set("alpha" | "rotation", number), set("position" | "scale" | "size", vector);
    // get("alpha").
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;
    // display(context, mode): mode "2D" or "2d" draws in the overlay, anything else in 3D.
    int display(lua_State* L) override;

    void SetAlpha(Float alpha) { m_alpha = alpha; }
    void SetPosition(const Vector3Df& position) { m_position = position; }
    void SetScale(const Vector3Df& scale) { m_scale = scale; }
    void SetSize(const Vector3Df& size) { m_size = size; }
    void SetRotation(Float radians) { m_rotation = radians; }
    Float GetAlpha() const { return m_alpha; }
    Texture* GetTexture() const { return m_pTexture; }

    // What display draws. Nothing at all, not a single GL call, when alpha <= 0.
    void Draw(bool overlay);

private:
    void DrawQuad(bool overlay);

    Texture* m_pTexture;
    Float m_alpha;
    Vector3Df m_position;
    Vector3Df m_size;
    Vector3Df m_scale;
    Float m_rotation;
};
