/*
 * Waits with glFinish until GL has completed the commands issued so far.
 */
#include "render/CatchUp.h"

#include "display/OpenGL.h"

void FinishCatchUpFrame()
{
    glFinish();
}
