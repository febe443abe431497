#include "effects/GlowEffect.h"

#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"
#include "effects/GLState.h"
#include "math/MathUtils.h"

GlowEffect::GlowEffect()
    : m_target(s_nSize, s_nSize, false, false), m_layers(s_nLayerSize, s_nLayerSize, true, false)
{
    // Stretched over the screen: its edges must not pick up the opposite side.
    const Texture& layers = m_layers.GetTexture();
    glBindTexture(layers.GetTarget(), layers.GetName());
    glTexParameteri(layers.GetTarget(), GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(layers.GetTarget(), GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(layers.GetTarget(), 0);
}

GlowEffect::~GlowEffect() = default;

namespace
{
const EffectKey kGlowSetKeys[] = {
    {"enable", ValueType::None, 0, nullptr, nullptr,
     "draw the glowing parts into the glow's target from now on (cleared to white, alpha 0)",
     EnableKey<GlowEffect>},
    {"disable", ValueType::None, 0, nullptr, nullptr, "draw into the window again",
     DisableKey<GlowEffect>},
};
} // namespace

const EffectKeys GlowEffect::s_keys = {
    "Glow",
    "A halo: what is drawn between enable and disable is laid over the screen in fading, "
    "ever more cropped copies (display(ctx, count, step, alpha)).",
    {},
    Keys(kGlowSetKeys),
    {}};

int GlowEffect::display(lua_State* L)
{
    const int n = lua_gettop(L);
    Int32 count = 0;
    if (n >= 2)
    {
        const Int32 copies = SaturatingTruncate<Int32>(luaL_checknumber(L, 2));
        count = copies < 0 ? 0 : copies > s_nMaxCopies ? s_nMaxCopies : copies;
    }
    const Float step = n >= 3 ? Float(luaL_checknumber(L, 3)) : 0.02f;
    const Float alpha = n >= 4 ? Float(luaL_checknumber(L, 4)) : 0.9f;
    if (IsDrawing())
        Draw(count, step, alpha);
    return 0;
}

void GlowEffect::Enable()
{
    if (!IsDrawing())
        return;
    // White with alpha 0, so the copies take their colour from what was drawn.
    static const Float kClearRgba[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    m_target.Bind(kClearRgba);
}

void GlowEffect::Disable()
{
    if (!IsDrawing())
        return;
    m_target.Unbind();
}

void GlowEffect::Draw(Int32 count, Float step, Float alpha)
{
    if (count > 0)
    {
        // Where the halo goes in the end: the window or the target bound now, as it is.
        GLint destination = 0, viewport[4];
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &destination);
        glGetIntegerv(GL_VIEWPORT, viewport);

        FullScreenScope fullScreen;
        BlendScope blend;
        glBindFramebuffer(GL_FRAMEBUFFER, m_layers.GetFramebuffer());
        glViewport(0, 0, s_nLayerSize, s_nLayerSize);
        {
            Texture& texture = m_target.GetTexture();
            texture.Bind();
            // Colour from the texture, alpha from the vertex colour.
            TextureEnvScope decal(GL_DECAL);
            Float a = alpha;
            Float o = 0.0f;
            for (Int32 i = 0; i < count; ++i)
            {
                // The first copy covers the whole target and replaces what the last display
                // left; each next one goes over it, colour premultiplied, coverage accumulated.
                if (i < 2)
                    glBlendFuncSeparate(GL_SRC_ALPHA, i == 0 ? GL_ZERO : GL_ONE_MINUS_SRC_ALPHA,
                                        GL_ONE, i == 0 ? GL_ZERO : GL_ONE_MINUS_SRC_ALPHA);
                glBegin(GL_QUADS);
                glColor4f(1.0f, 1.0f, 1.0f, a);
                UnitQuadVertices(o, o, 1.0f - o, 1.0f - o);
                glEnd();
                a -= alpha / Float(count);
                o += step;
            }
            texture.Unbind();
        }

        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(destination));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        Texture& layers = m_layers.GetTexture();
        layers.Bind();
        TextureEnvScope replace(GL_REPLACE);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        DrawTexturedUnitQuad(1.0f, 1.0f);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        layers.Unbind();
    }
    CheckOpenGLError();
}
