// A translucent colour over the whole viewport, for fades. Draws even at alpha 0.
#pragma once

#include "math/Vector3D.h"
#include "script/Effect.h"

class ColorLayer : public Effect
{
public:
    ColorLayer() = default;

    // set("alpha", number).
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;
    // display(context, colour): the colour vector, or white when none is given.
    int display(lua_State* L) override;

    void SetAlpha(Float alpha) { m_alpha = alpha; }
    Float GetAlpha() const { return m_alpha; }

    void Draw(const Vector3Df& color);

private:
    Float m_alpha = 1.0f;
};
