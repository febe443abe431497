/*
 * Holds the single GLCaps record and returns it read-only or writable.
 */
#include "display/GLCaps.h"

#include "display/Platform.h"

namespace
{
GLCaps g_caps;
}

const GLCaps& GetGLCaps()
{
    return g_caps;
}

GLCaps& GetMutableGLCaps()
{
    return g_caps;
}
