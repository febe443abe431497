/*
 * Creates, binds and frees a framebuffer whose colour goes to a texture and whose depth goes to a
 * renderbuffer. The constructor makes the texture first, then Build attaches it and looks for a
 * depth format the driver accepts. Bind and Unbind switch drawing to the target and back, in that
 * order. Unbind selects framebuffer 0 rather than the one bound before, so targets do not nest.
 * The methods need the OpenGL context to be current.
 */
#include "effects/RenderTarget.h"

#include "core/Exception.h"
#include "display/OpenGL.h"
#include "effects/CheckOpenGLError.h"
#include "script/RunningWindow.h"

#include <algorithm>

namespace
{
// Used for the exception text only; the literals live as long as the program, so the pointer may
// be kept.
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

// A negative side becomes 0 for the texture, because the unsigned cast would turn -1 into
// 4294967295.
RenderTarget::RenderTarget(Int32 width, Int32 height, bool alpha, bool clear)
    : m_nWidth(width), m_nHeight(height),
      m_texture(Int32U(width > 0 ? width : 0), Int32U(height > 0 ? height : 0), alpha)
{
    // If Build throws, the destructor does not run, so Build itself has to delete the framebuffer
    // and renderbuffer. The finished m_texture is destroyed by the language.
    Build(clear);
}

RenderTarget::~RenderTarget()
{
    Delete();
}

void RenderTarget::Build(bool clear)
{
    const Texture& texture = m_texture;
    // Filled and read only when clear is set.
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
        // Stored before the status is tested, so that Delete can free a failed attempt too.
        m_nFramebuffer = fbo;
        m_nDepthBuffer = rbo;
        if (status == GL_FRAMEBUFFER_COMPLETE)
            break;

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        Delete();
        // At most three attempts are made: 32, 24, then 16 bits. Any other status ends the search
        // at once, as a smaller depth format is only tried for an unsupported combination.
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
        // The clear colour is global OpenGL state, so the caller's value, read before the loop, is
        // put back after the clear.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckOpenGLError();
}

// Zeroing both names makes a second call do nothing, which matters as both Build and the
// destructor call it.
void RenderTarget::Delete()
{
    if (m_nDepthBuffer != 0)
    {
        GLuint rbo = m_nDepthBuffer;
        glDeleteRenderbuffers(1, &rbo);
    }
    if (m_nFramebuffer != 0)
    {
        GLuint fbo = m_nFramebuffer;
        glDeleteFramebuffers(1, &fbo);
    }
    m_nFramebuffer = m_nDepthBuffer = 0;
}

Int32 RenderTarget::GetLargestSide()
{
    GLint largestTexture = 0, largestRenderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largestRenderbuffer);
    // Both attachments must fit, so limits of 16384 and 8192 give 8192. If a query writes nothing,
    // its 0 ends up as 1.
    return std::max(1, std::min(largestTexture, largestRenderbuffer));
}

void RenderTarget::Bind(const Float* clearRgba)
{
    // The viewport to go back to is needed only when no engine window gives it.
    Int32U width = 0, height = 0;
    if (!GetRunningWindowSize(width, height))
        glGetIntegerv(GL_VIEWPORT, m_savedViewport);
    glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    if (clearRgba != nullptr)
        glClearColor(clearRgba[0], clearRgba[1], clearRgba[2], clearRgba[3]);
    // glClear obeys the write masks and the scissor box, so their state at this moment decides
    // what is cleared.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The viewport does not belong to the framebuffer object, so binding alone would keep the
    // window's.
    glViewport(0, 0, m_nWidth, m_nHeight);
}

void RenderTarget::Unbind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Int32U width = 0, height = 0;
    // The size is asked for again instead of being kept from Bind, so a window resized in between
    // still gets a fitting viewport.
    if (GetRunningWindowSize(width, height))
        glViewport(0, 0, GLsizei(width), GLsizei(height));
    else
        glViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3]);
}
