// Framebuffer objects through the OpenGL 3.0 entry points, which the GL library exports
// directly and which behave as those of GL_EXT_framebuffer_object for these uses.
#define GL_GLEXT_PROTOTYPES 1

#include "effects/OffscreenRender.h"

#include "core/Exception.h"
#include "effects/CheckOpenGLError.h"
#include "effects/EffectArguments.h"
#include "script/RunningWindow.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace
{
const char* StatusName(GLenum status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "GL_FRAMEBUFFER_UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    case GL_FRAMEBUFFER_UNDEFINED:
        return "GL_FRAMEBUFFER_UNDEFINED";
    default:
        return "unknown status";
    }
}
} // namespace

void OffscreenRender::BuildTarget(const Texture& texture, bool clear, Int32U& framebuffer,
                                  Int32U& depthBuffer)
{
    GLfloat clearColour[4];
    if (clear)
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);

    // The three formats' enumerants are consecutive: each step down subtracts one.
    static_assert(GL_DEPTH_COMPONENT32 == GL_DEPTH_COMPONENT24 + 1 &&
                  GL_DEPTH_COMPONENT24 == GL_DEPTH_COMPONENT16 + 1);
    GLenum depthFormat = GL_DEPTH_COMPONENT32;
    for (;;)
    {
        GLuint fbo = 0, rbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &rbo);
        glBindRenderbuffer(GL_RENDERBUFFER, rbo);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, GLsizei(texture.GetWidth()),
                              GLsizei(texture.GetHeight()));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture.GetTarget(),
                               texture.GetName(), 0);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindTexture(texture.GetTarget(), 0); // the texture's upload left it bound
        framebuffer = fbo;
        depthBuffer = rbo;
        if (status == GL_FRAMEBUFFER_COMPLETE)
            break;

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DeleteTarget(framebuffer, depthBuffer);
        if (status == GL_FRAMEBUFFER_UNSUPPORTED && depthFormat != GL_DEPTH_COMPONENT16)
        {
            --depthFormat;
            continue;
        }
        // Asking again for the same thing would never end. What the failed calls left in the
        // error queue belongs to this failure, not to the next check.
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
        {
        }
        throw OpenglException(String::Format("Render target %u x %u cannot be completed: %s",
                                             texture.GetWidth(), texture.GetHeight(),
                                             StatusName(status)));
    }
    if (clear)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckOpenGLError();
}

void OffscreenRender::DeleteTarget(Int32U& framebuffer, Int32U& depthBuffer)
{
    if (depthBuffer != 0)
    {
        GLuint rbo = depthBuffer;
        glDeleteRenderbuffers(1, &rbo);
    }
    if (framebuffer != 0)
    {
        GLuint fbo = framebuffer;
        glDeleteFramebuffers(1, &fbo);
    }
    framebuffer = depthBuffer = 0;
}

void OffscreenRender::SaveViewportWithoutWindow(Int32 savedViewport[4])
{
    Int32U width = 0, height = 0;
    if (!GetRunningWindowSize(width, height))
        glGetIntegerv(GL_VIEWPORT, savedViewport);
}

void OffscreenRender::BindWindow(const Int32 savedViewport[4])
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Int32U width = 0, height = 0;
    if (GetRunningWindowSize(width, height))
        glViewport(0, 0, GLsizei(width), GLsizei(height));
    else
        glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
}

void OffscreenRender::TexCoordExtent(const Texture& texture, Float& s, Float& t)
{
    s = t = 1.0f;
    if (texture.GetTarget() == GL_TEXTURE_RECTANGLE_ARB)
    {
        s = Float(texture.GetWidth());
        t = Float(texture.GetHeight());
    }
}

OffscreenRender::OffscreenRender(Int32 width, Int32 height, bool clear)
    : m_nWidth(width), m_nHeight(height),
      m_texture(Int32U(width > 0 ? width : 0), Int32U(height > 0 ? height : 0), true)
{
    BuildTarget(m_texture, clear, m_nFramebuffer, m_nDepthBuffer);
}

OffscreenRender::~OffscreenRender()
{
    DeleteTarget(m_nFramebuffer, m_nDepthBuffer);
}

void OffscreenRender::Enable(const Vector3Df* clearColour)
{
    SaveViewportWithoutWindow(m_savedViewport);
    glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    if (clearColour != nullptr)
        glClearColor(clearColour->x, clearColour->y, clearColour->z, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, m_nWidth, m_nHeight);
    CheckOpenGLError();
}

void OffscreenRender::Disable()
{
    BindWindow(m_savedViewport);
    CheckOpenGLError();
}

int OffscreenRender::action(lua_State* L)
{
    const int n = lua_gettop(L);
    if (n < 1)
        return 0;
    if (IsKey(L, 1, "enable"))
    {
        if (n >= 2)
        {
            const Vector3Df colour = GetVector3Argument(L, 2);
            Enable(&colour);
        }
        else
            Enable(nullptr);
    }
    else if (IsKey(L, 1, "disable"))
        Disable();
    return 0;
}

int OffscreenRender::get(lua_State* L)
{
    if (!IsKey(L, 1, "texture"))
        return 0;
    lua_pushlightuserdata(L, static_cast<Effect*>(&m_texture));
    return 1;
}

int OffscreenRender::display(lua_State*)
{
    return 0;
}
