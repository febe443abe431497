/*
 * Gives the width-to-height ratio of the running window, or of the current GL viewport when no
 * window reports a size, with 1 for an empty area.
 */
#include "effects/Viewport.h"

#include "display/OpenGL.h"
#include "script/RunningWindow.h"

double GetViewAspect()
{
    Int32U width = 0, height = 0;
    if (!GetRunningWindowSize(width, height))
    {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        width = viewport[2] > 0 ? Int32U(viewport[2]) : 0;
        height = viewport[3] > 0 ? Int32U(viewport[3]) : 0;
    }
    if (width == 0 || height == 0)
        return 1.0;
    return static_cast<double>(width) / static_cast<double>(height);
}
