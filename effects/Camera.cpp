#include "effects/Camera.h"

#include "display/OpenGL.h"
#include "effects/EffectArguments.h"
#include "effects/Viewport.h"

#include <GL/glu.h>

Camera::Camera() : m_eye(5.0f, 2.0f, 5.0f), m_target(0.0f, 0.0f, 0.0f), m_top(0.0f, 1.0f, 0.0f), m_fov(45.0f)
{
}

int Camera::set(lua_State* L)
{
    if (lua_gettop(L) < 2)
        return 0;
    if (IsKey(L, 1, "eye"))
        m_eye = GetVector3Argument(L, 2);
    else if (IsKey(L, 1, "target"))
        m_target = GetVector3Argument(L, 2);
    else if (IsKey(L, 1, "top"))
        m_top = GetVector3Argument(L, 2);
    else if (IsKey(L, 1, "fov"))
        m_fov = GetFloatArgument(L, 2);
    return 0;
}

int Camera::display(lua_State*)
{
    Apply();
    return 0;
}

void Camera::Apply()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(m_fov, GetViewAspect(), 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(m_eye.x, m_eye.y, m_eye.z, m_target.x, m_target.y, m_target.z, m_top.x, m_top.y,
              m_top.z);
}
