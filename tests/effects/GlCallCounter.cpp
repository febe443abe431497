#include "GlCallCounter.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <atomic>
#include <dlfcn.h>

namespace
{
std::atomic<long> g_calls{0};

template <class F>
F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

long GlCallCount()
{
    return g_calls.load();
}

void ResetGlCallCount()
{
    g_calls = 0;
}

#define COUNTED(ret, name, params, args)                                                           \
    extern "C" ret GLAPIENTRY name params                                                          \
    {                                                                                              \
        ++g_calls;                                                                                 \
        static auto next = Next<ret(GLAPIENTRY*) params>(#name);                                   \
        return next args;                                                                          \
    }

COUNTED(void, glMatrixMode, (GLenum mode), (mode))
COUNTED(void, glPushMatrix, (void), ())
COUNTED(void, glPopMatrix, (void), ())
COUNTED(void, glLoadIdentity, (void), ())
COUNTED(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
COUNTED(void, glRotatef, (GLfloat a, GLfloat x, GLfloat y, GLfloat z), (a, x, y, z))
COUNTED(void, glEnable, (GLenum cap), (cap))
COUNTED(void, glDisable, (GLenum cap), (cap))
COUNTED(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
COUNTED(void, glTexEnvf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))
COUNTED(void, glBlendFunc, (GLenum s, GLenum d), (s, d))
COUNTED(void, glBegin, (GLenum mode), (mode))
COUNTED(void, glEnd, (void), ())
COUNTED(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
COUNTED(void, glColor4fv, (const GLfloat* v), (v))
COUNTED(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t))
COUNTED(void, glVertex2f, (GLfloat x, GLfloat y), (x, y))
COUNTED(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
COUNTED(GLenum, glGetError, (void), ())
COUNTED(void, gluOrtho2D, (GLdouble l, GLdouble r, GLdouble b, GLdouble t), (l, r, b, t))
