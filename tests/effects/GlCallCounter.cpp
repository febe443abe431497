/*
 * Tallies graphics calls in one process-wide counter, whatever their arguments, so a draw of 300
 * vertices adds as much as a single glVertex2f. A macro generates, for each listed entry point, a
 * counting wrapper and a small installer; the reset function runs the installers and then zeroes
 * the counter. gluOrtho2D is caught differently, by symbol lookup order, and so counts even before
 * any reset. A caller resets, draws, then reads the count.
 */
#include "GlCallCounter.h"

#include "support/GlHook.h"

#include <GL/glu.h>

#include <atomic>
#include <dlfcn.h>

namespace
{
// Atomic, so increments from different threads are not lost.
std::atomic<long> g_calls{0};
} // namespace

// Each use of name sits beside ##, so the preprocessor pastes it unexpanded; passing it through
// another macro could expand epoxy's own define of the same name first. args carries its own
// parentheses, so "Call args" becomes Call(mode), or Call() for an empty list. The destructor of
// keep runs after the forwarded call has returned, which lets one body serve both void functions
// and those returning a value.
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

// Parameter types must match epoxy's declarations, and each entry needs its Install_ call in
// ResetGlCallCount to be counted. Entry points not listed, such as glOrtho, add nothing.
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
COUNTED(void, glClear, (GLbitfield mask), (mask))
COUNTED(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))
COUNTED(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
COUNTED(void, glUseProgram, (GLuint program), (program))
COUNTED(void, glColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b))
COUNTED(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
COUNTED(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),
        (mode, count, type, indices))
COUNTED(void, glDrawRangeElements,
        (GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, const void* indices),
        (mode, start, end, count, type, indices))

// GLU is called directly, not through epoxy: this program's own definition comes first.
extern "C" void GLAPIENTRY gluOrtho2D(GLdouble l, GLdouble r, GLdouble b, GLdouble t)
{
    ++g_calls;
    using Ortho = void(GLAPIENTRY*)(GLdouble, GLdouble, GLdouble, GLdouble);
    // RTLD_NEXT finds the next definition after this one in the search order; a plain lookup by
    // name could return this function and recurse. The static keeps the address, so the lookup
    // happens once.
    static const Ortho next = reinterpret_cast<Ortho>(dlsym(RTLD_NEXT, "gluOrtho2D"));
    next(l, r, b, t);
}

// Reading does not clear the total: glBegin, two glVertex2f and glEnd after a reset give 4, and
// still 4 on a second read. Error polling adds to it too, one per glGetError.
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
    Install_glClear();
    Install_glBindFramebuffer();
    Install_glViewport();
    Install_glUseProgram();
    Install_glColor3f();
    Install_glDrawArrays();
    Install_glDrawElements();
    Install_glDrawRangeElements();
    // Zeroed last, so anything counted while the wrappers go in is dropped.
    g_calls = 0;
}
