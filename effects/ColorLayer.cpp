#include "effects/ColorLayer.h"

#include "effects/CheckOpenGLError.h"
#include "effects/EffectArguments.h"

#include <GL/gl.h>
#include <GL/glu.h>

int ColorLayer::set(lua_State* L)
{
    if (lua_gettop(L) >= 2 && IsKey(L, 1, "alpha"))
        m_alpha = GetFloatArgument(L, 2);
    return 0;
}

int ColorLayer::display(lua_State* L)
{
    Draw(lua_gettop(L) > 1 ? GetVector3Argument(L, 2) : Vector3Df(1.0f, 1.0f, 1.0f));
    return 0;
}

void ColorLayer::Draw(const Vector3Df& color)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, 1.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth test stays on: the quad sits at depth 0 of the orthographic volume.
    const GLfloat rgba[4] = {color.x, color.y, color.z, m_alpha};
    glBegin(GL_QUADS);
    glColor4fv(rgba);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();

    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    CheckOpenGLError();
}
