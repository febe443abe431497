// Shared by the effects that cover the whole viewport (motion blur, glow, transition): the
// unit square under an orthographic projection with depth test and writes off, put back to
// the common baseline afterwards.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

inline void BeginFullScreen()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, 1.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
}

// Ends in GL_MODELVIEW with depth test and writes on.
inline void EndFullScreen()
{
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
