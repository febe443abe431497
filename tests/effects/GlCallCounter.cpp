#include "GlCallCounter.h"

#include "support/GlHook.h"

#include <GL/glu.h>

#include <atomic>
#include <dlfcn.h>

namespace
{
std::atomic<long> g_calls{0};
} // namespace

#define COUNTED(ret, name, params, args)                                                           \
    namespace                                                                                      \
    {                                                                                              \
    ret GLAPIENTRY Counted_##name params                                                           \
    {                                                                                              \
        ++g_calls;                                                                                 \
        struct Keep                                                                                \
        {                                                                                          \
            ~Keep() { GlHook<epoxy_##name>::Keep(&Counted_##name); }                               \
        } keep;                                                                                    \
        return GlHook<epoxy_##name>::Call args;                                                    \
    }                                                                                              \
    void Install_##name()                                                                          \
    {                                                                                              \
        GlHook<epoxy_##name>::Install(&Counted_##name);                                            \
    }                                                                                              \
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

// GLU is called directly, not through epoxy: this program's own definition comes first.
extern "C" void GLAPIENTRY gluOrtho2D(GLdouble l, GLdouble r, GLdouble b, GLdouble t)
{
    ++g_calls;
    using Ortho = void(GLAPIENTRY*)(GLdouble, GLdouble, GLdouble, GLdouble);
    static const Ortho next = reinterpret_cast<Ortho>(dlsym(RTLD_NEXT, "gluOrtho2D"));
    next(l, r, b, t);
}

long GlCallCount()
{
    return g_calls.load();
}

void ResetGlCallCount()
{
    Install_glMatrixMode();
    Install_glPushMatrix();
    Install_glPopMatrix();
    Install_glLoadIdentity();
    Install_glTranslatef();
    Install_glRotatef();
    Install_glEnable();
    Install_glDisable();
    Install_glBindTexture();
    Install_glTexEnvf();
    Install_glBlendFunc();
    Install_glBegin();
    Install_glEnd();
    Install_glColor4f();
    Install_glColor4fv();
    Install_glTexCoord2f();
    Install_glVertex2f();
    Install_glVertex3f();
    Install_glGetError();
    g_calls = 0;
}
