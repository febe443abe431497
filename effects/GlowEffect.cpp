#define GL_GLEXT_PROTOTYPES 1

#include "effects/GlowEffect.h"

#include "effects/CheckOpenGLError.h"
#include "effects/EffectArguments.h"
#include "effects/FullScreenQuad.h"
#include "effects/OffscreenRender.h"

#include <GL/gl.h>
#include <GL/glext.h>

GlowEffect::GlowEffect() : m_texture(s_nSize, s_nSize, false)
{
    OffscreenRender::BuildTarget(m_texture, false, m_nFramebuffer, m_nDepthBuffer);
}

GlowEffect::~GlowEffect()
{
    OffscreenRender::DeleteTarget(m_nFramebuffer, m_nDepthBuffer);
}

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
    OffscreenRender::SaveViewportWithoutWindow(m_savedViewport);
    glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, m_nWidth, m_nHeight);
}

void GlowEffect::Disable()
{
    OffscreenRender::BindWindow(m_savedViewport);
}

void GlowEffect::Draw(Int32 count, Float step, Float alpha)
{
    BeginFullScreen();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_texture.Bind();
    // Colour from the texture, alpha from the vertex colour.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);

    glBegin(GL_QUADS);
    Float a = alpha;
    Float o = 0.0f;
    for (Int32 i = 0; i < count; ++i)
    {
        glColor4f(1.0f, 1.0f, 1.0f, a);
        glTexCoord2f(o, o);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(1.0f - o, o);
        glVertex2f(1.0f, 0.0f);
        glTexCoord2f(1.0f - o, 1.0f - o);
        glVertex2f(1.0f, 1.0f);
        glTexCoord2f(o, 1.0f - o);
        glVertex2f(0.0f, 1.0f);
        a -= alpha / Float(count);
        o += step;
    }
    glEnd();

    // Back to the default environment: a transition without shader draws with the current one.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    m_texture.Unbind();
    glDisable(GL_BLEND);
    EndFullScreen();
    CheckOpenGLError();
}
