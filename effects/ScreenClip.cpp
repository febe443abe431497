#include "effects/ScreenClip.h"

#include "display/OpenGL.h"
#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"
#include "effects/EffectArguments.h"

namespace
{
const EffectKey kScreenClipSetKeys[] = {
    {"line", ValueType::Number, 3, "a, b, c (numbers)", "0, 0, 0",
     "what stays drawn once enabled: where a x + b y >= c (x, y from 0 to 1 across the "
     "viewport); 0, 0, 0: all of it",
     SetLineKey<ScreenClip, &ScreenClip::SetLine>},
};
const EffectKey kScreenClipActionKeys[] = {
    {"enable", ValueType::None, 0, nullptr, nullptr,
     "cut what is drawn from now on to the line's side, under the projection in use now "
     "(display the camera first)",
     EnableKey<ScreenClip>},
    {"disable", ValueType::None, 0, nullptr, nullptr, "draw uncut again", DisableKey<ScreenClip>},
};
} // namespace

const EffectKeys ScreenClip::s_keys = {
    "Clip",
    "Cuts what is drawn under the camera in use to one side of a straight line across the "
    "screen, at no cost per pixel (disable it before drawing under another projection).",
    Keys(kScreenClipActionKeys),
    Keys(kScreenClipSetKeys),
    {}};

int ScreenClip::display(lua_State*)
{
    return 0;
}

void ScreenClip::SetLine(Float a, Float b, Float c)
{
    m_line[0] = a;
    m_line[1] = b;
    m_line[2] = c;
}

void ScreenClip::PlaneFor(const Float* projection, Float a, Float b, Float c, double plane[4])
{
    // In clip coordinates a x + b y >= c reads a x + b y + (a + b - 2 c) w >= 0 (x / w and
    // y / w run from -1 to 1 across the viewport, w > 0 for what is in front of the eye);
    // through the projection that plane is q P.
    const double q[4] = {a, b, 0.0, double(a) + double(b) - 2.0 * double(c)};
    for (int column = 0; column < 4; ++column)
    {
        plane[column] = 0.0;
        for (int row = 0; row < 4; ++row)
            plane[column] += q[row] * double(projection[column * 4 + row]);
    }
}

void ScreenClip::Enable()
{
    if (!IsDrawing())
        return;
    Float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    double plane[4];
    PlaneFor(projection, m_line[0], m_line[1], m_line[2], plane);
    // Given in eye coordinates: under the identity the plane is taken as it is.
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glClipPlane(GL_CLIP_PLANE0, plane);
    glPopMatrix();
    glMatrixMode(GLenum(mode));
    glEnable(GL_CLIP_PLANE0);
    CheckOpenGLError();
}

void ScreenClip::Disable()
{
    if (IsDrawing())
        glDisable(GL_CLIP_PLANE0);
}
