#include "effects/MotionBlur.h"

#include "effects/CheckOpenGLError.h"
#include "effects/EffectArguments.h"
#include "effects/FullScreenQuad.h"
#include "effects/OffscreenRender.h"

#include <memory>

namespace
{
void TexturedUnitQuad(Float s, Float t)
{
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(s, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(s, t);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, t);
    glVertex2f(0.0f, 1.0f);
}
} // namespace

MotionBlur::MotionBlur(Int32 width, Int32 height) : m_pTargets{nullptr, nullptr}, m_nCurrent(0)
{
    std::unique_ptr<OffscreenRender> first(new OffscreenRender(width, height, true));
    std::unique_ptr<OffscreenRender> second(new OffscreenRender(width, height, true));
    m_pTargets[0] = first.release();
    m_pTargets[1] = second.release();
}

MotionBlur::~MotionBlur()
{
    delete m_pTargets[1];
    delete m_pTargets[0];
}

int MotionBlur::action(lua_State* L)
{
    const int n = lua_gettop(L);
    if (n < 1)
        return 0;
    if (IsKey(L, 1, "enable"))
        BeginFrame(n >= 2 ? Float(luaL_checknumber(L, 2)) : 0.8f);
    else if (IsKey(L, 1, "disable"))
        Disable();
    return 0;
}

int MotionBlur::display(lua_State*)
{
    Draw();
    return 0;
}

void MotionBlur::BeginFrame(Float amount)
{
    const Int32 previous = m_nCurrent;
    m_nCurrent = 1 - previous;
    const Vector3Df red(1.0f, 0.0f, 0.0f);
    m_pTargets[m_nCurrent]->Enable(&red);

    Texture& texture = m_pTargets[previous]->GetTexture();
    Float s, t;
    OffscreenRender::TexCoordExtent(texture, s, t);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    texture.Bind();
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    BeginFullScreen();
    glBegin(GL_QUADS);
    glColor4f(1.0f, 1.0f, 1.0f, amount);
    TexturedUnitQuad(s, t);
    glEnd();
    EndFullScreen();
    texture.Unbind();
    glDisable(GL_BLEND);
    CheckOpenGLError();
}

void MotionBlur::Disable()
{
    m_pTargets[m_nCurrent]->Disable();
}

void MotionBlur::Draw()
{
    Texture& texture = m_pTargets[m_nCurrent]->GetTexture();
    Float s, t;
    OffscreenRender::TexCoordExtent(texture, s, t);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    texture.Bind();
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    BeginFullScreen();
    glBegin(GL_QUADS);
    TexturedUnitQuad(s, t);
    glEnd();
    EndFullScreen();
    texture.Unbind();
    // Back to the default environment: a transition without shader draws with the current one.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_BLEND);
    CheckOpenGLError();
}
