/*
 * Throws a pending GL error as an exception, worded by its hexadecimal code when GLU has no text
 * for it.
 */
#include "effects/CheckOpenGLError.h"

#include "core/Exception.h"
#include "display/OpenGL.h"

#include <GL/glu.h>

void CheckOpenGLError()
{
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return;
    const GLubyte* text = gluErrorString(error);
    throw OpenglException(text != nullptr ? reinterpret_cast<const char*>(text)
                                          : String::Format("OpenGL error 0x%04X", error));
}
