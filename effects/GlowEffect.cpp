#include "effects/GlowEffect.h"

#include "effects/CheckOpenGLError.h"
#include "effects/EffectArguments.h"
#include "effects/GLState.h"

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

int GlowEffect::set(lua_State* L)
{
    if (lua_gettop(L) < 1)
        return 0;
    if (IsKey(L, 1, "enable"))
        Enable();
    else if (IsKey(L, 1, "disable"))
        Disable();
    return 0;
}

int GlowEffect::display(lua_State* L)
{
    const int n = lua_gettop(L);
    Int32 count = 0;
    if (n >= 2)
    {
        // Clamped before the conversion, which is undefined outside the int range.
        const lua_Number copies = luaL_checknumber(L, 2);
        count = copies >= s_nMaxCopies ? s_nMaxCopies : copies > 0 ? Int32(copies) : 0;
    }
    const Float step = n >= 3 ? Float(luaL_checknumber(L, 3)) : 0.02f;
    const Float alpha = n >= 4 ? Float(luaL_checknumber(L, 4)) : 0.9f;
    Draw(count, step, alpha);
    return 0;
}

void GlowEffect::Enable()
{
    // White with alpha 0, so the copies take their colour from what was drawn.
    static const Float kClearRgba[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    m_target.Bind(kClearRgba);
}

void GlowEffect::Disable()
{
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
