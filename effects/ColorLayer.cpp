#include "effects/ColorLayer.h"

#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"
#include "effects/EffectArguments.h"
#include "effects/GLState.h"

namespace
{
const EffectKey kColorLayerSetKeys[] = {
    {"alpha", ValueType::Float, 1, nullptr, "1",
     "opacity of the colour (display(ctx, colour), white by default)",
     SetKey<ColorLayer, &ColorLayer::SetAlpha>},
};
} // namespace

const EffectKeys ColorLayer::s_keys = {"ColorLayer",
                                       "One translucent colour over the whole viewport, for fades.",
                                       {},
                                       Keys(kColorLayerSetKeys),
                                       {}};

int ColorLayer::display(lua_State* L)
{
    const Vector3Df color =
        lua_gettop(L) > 1 ? GetVector3Argument(L, 2) : Vector3Df(1.0f, 1.0f, 1.0f);
    if (IsDrawing())
        Draw(color);
    return 0;
}

void ColorLayer::Draw(const Vector3Df& color)
{
    {
        UnitOrthoScope ortho;
        BlendScope blend;
        // Depth test stays on: the quad sits at depth 0 of the orthographic volume.
        const GLfloat rgba[4] = {color.x, color.y, color.z, m_alpha};
        glColor4fv(rgba);
        DrawUnitQuad();
    }
    CheckOpenGLError();
}
