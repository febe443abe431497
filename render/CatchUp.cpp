#include "render/CatchUp.h"

#include <GL/gl.h>

void FinishCatchUpFrame()
{
    glFinish();
}
