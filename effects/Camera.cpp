/*
 * Turns an eye, a target, an up vector and a field of view, set by script keys, into GL's
 * fixed-function projection and view matrices whenever display runs with drawing on.
 */
#include "effects/Camera.h"

#include "display/OpenGL.h"
#include "effects/Drawing.h"
#include "effects/Viewport.h"

#include <GL/glu.h>

Camera::Camera()
    : m_eye(5.0f, 2.0f, 5.0f), m_target(0.0f, 0.0f, 0.0f), m_top(0.0f, 1.0f, 0.0f), m_fov(45.0f)
{
}

namespace
{
const EffectKey kCameraSetKeys[] = {
    {"eye", ValueType::Vector3, 1, nullptr, "(5, 2, 5)", "where the camera stands",
     SetKey<Camera, &Camera::SetEye>},
    {"target", ValueType::Vector3, 1, nullptr, "(0, 0, 0)", "the point it looks at",
     SetKey<Camera, &Camera::SetTarget>},
    {"top", ValueType::Vector3, 1, nullptr, "(0, 1, 0)", "the up direction",
     SetKey<Camera, &Camera::SetTop>},
    {"fov", ValueType::Float, 1, nullptr, "45", "vertical field of view in degrees",
     SetKey<Camera, &Camera::SetFov>},
};
} // namespace

const EffectKeys Camera::s_keys = {
    "Camera",
    "A perspective camera: display sets the projection and the view for what follows.",
    {},
    Keys(kCameraSetKeys),
    {}};

int Camera::display(lua_State*)
{
    if (IsDrawing())
        Apply();
    return 0;
}

void Camera::Apply()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Geometry nearer than 0.1 or farther than 100 units from the eye is clipped.
    gluPerspective(m_fov, GetViewAspect(), 0.1, 100.0);
    // The view goes on the modelview stack, which stays the current one on return, so transforms
    // made afterwards multiply onto the view and not onto the projection.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(m_eye.x, m_eye.y, m_eye.z, m_target.x, m_target.y, m_target.z, m_top.x, m_top.y,
              m_top.z);
}
