#include "effects/GlowEffect.h"

#include "effects/CheckOpenGLError.h"
#include "effects/EffectArguments.h"
#include "effects/GLState.h"

GlowEffect::GlowEffect() : m_target(s_nSize, s_nSize, false, false)
{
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
    {
        FullScreenScope fullScreen;
        BlendScope blend;
        Texture& texture = m_target.GetTexture();
        texture.Bind();
        // Colour from the texture, alpha from the vertex colour.
        TextureEnvScope decal(GL_DECAL);

        glBegin(GL_QUADS);
        Float a = alpha;
        Float o = 0.0f;
        for (Int32 i = 0; i < count; ++i)
        {
            glColor4f(1.0f, 1.0f, 1.0f, a);
            UnitQuadVertices(o, o, 1.0f - o, 1.0f - o);
            a -= alpha / Float(count);
            o += step;
        }
        glEnd();
        texture.Unbind();
    }
    CheckOpenGLError();
}
