#include "effects/Layer.h"

#include "effects/CheckOpenGLError.h"
#include "effects/EffectArguments.h"
#include "effects/Texture.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

namespace
{
// The 2D overlay maps this reference screen onto the unit square.
const Float kReferenceWidth = 800.0f;
const Float kReferenceHeight = 600.0f;
} // namespace

Layer::Layer(Texture* texture)
    : m_pTexture(texture), m_alpha(1.0f), m_position(0.0f, 0.0f, 0.0f), m_size(1.0f, 1.0f, 1.0f),
      m_scale(1.0f, 1.0f, 1.0f), m_rotation(0.0f)
{
}

int Layer::set(lua_State* L)
{
    if (lua_gettop(L) < 2)
        return 0;
    if (IsKey(L, 1, "alpha"))
        m_alpha = GetFloatArgument(L, 2);
    else if (IsKey(L, 1, "position"))
        m_position = GetVector3Argument(L, 2);
    else if (IsKey(L, 1, "scale"))
        m_scale = GetVector3Argument(L, 2);
    else if (IsKey(L, 1, "size"))
        m_size = GetVector3Argument(L, 2);
    else if (IsKey(L, 1, "rotation"))
        m_rotation = GetFloatArgument(L, 2);
    return 0;
}

int Layer::get(lua_State* L)
{
    if (!IsKey(L, 1, "alpha"))
        return 0;
    lua_pushnumber(L, m_alpha);
    return 1;
}

int Layer::display(lua_State* L)
{
    const bool overlay = lua_gettop(L) >= 2 && (IsKey(L, 2, "2D") || IsKey(L, 2, "2d"));
    Draw(overlay);
    return 0;
}

void Layer::Draw(bool overlay)
{
    if (m_alpha <= 0.0f || m_pTexture == nullptr)
        return;

    if (overlay)
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluOrtho2D(0.0, 1.0, 0.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    else
    {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
    }

    m_pTexture->Bind();
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Rectangle textures are addressed in texels.
    Float smax = 1.0f, tmax = 1.0f;
    if (m_pTexture->GetTarget() == GL_TEXTURE_RECTANGLE_ARB)
    {
        smax = static_cast<Float>(m_pTexture->GetWidth());
        tmax = static_cast<Float>(m_pTexture->GetHeight());
    }

    if (overlay)
    {
        const Float hw = (m_pTexture->GetWidth() / kReferenceWidth) * 0.5f * m_scale.x;
        const Float hh = (m_pTexture->GetHeight() / kReferenceHeight) * 0.5f * m_scale.y;
        glTranslatef(m_position.x, m_position.y, 0.0f);
        if (m_rotation != 0.0f)
            glRotatef(m_rotation * 180.0f / 3.1415927f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        glColor4f(1.0f, 1.0f, 1.0f, m_alpha);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-hw, -hh);
        glTexCoord2f(smax, 0.0f);
        glVertex2f(hw, -hh);
        glTexCoord2f(smax, tmax);
        glVertex2f(hw, hh);
        glTexCoord2f(0.0f, tmax);
        glVertex2f(-hw, hh);
    }
    else
    {
        const Float hw = m_size.x * 0.5f * m_scale.x;
        const Float hh = m_size.y * 0.5f * m_scale.y;
        const Float px = m_position.x, py = m_position.y, pz = m_position.z;
        glBegin(GL_QUADS);
        glColor4f(1.0f, 1.0f, 1.0f, m_alpha);
        glTexCoord2f(0.0f, 0.0f);
        glVertex3f(px - hw, py - hh, pz);
        glTexCoord2f(smax, 0.0f);
        glVertex3f(px + hw, py - hh, pz);
        glTexCoord2f(smax, tmax);
        glVertex3f(px + hw, py + hh, pz);
        glTexCoord2f(0.0f, tmax);
        glVertex3f(px - hw, py + hh, pz);
    }
    glEnd();

    m_pTexture->Unbind();
    glDisable(GL_BLEND);
    if (overlay)
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    CheckOpenGLError();
}
