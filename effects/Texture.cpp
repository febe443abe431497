/*
 * Owns one OpenGL texture name from construction to destruction. Both constructors choose the
 * target from the size, then Upload creates the name, storage and sampling state; the
 * decoded-image path also searches the pixels for a solid core. Bind, Unbind and ClampToEdge act
 * on the active texture unit and need the context current.
 */
#include "effects/Texture.h"

#include "display/OpenGL.h"
#include "math/MathUtils.h"
#include "resources/DecodedImage.h"

Int32U Texture::TargetFor(Int32U width, Int32U height)
{
    // One side is enough to decide: 512 x 256 gives the 2D target, 512 x 300 the rectangle one.
    return IsPowerOfTwo(width) && IsPowerOfTwo(height) ? GL_TEXTURE_2D : GL_TEXTURE_RECTANGLE_ARB;
}

Texture::Texture(DecodedImage& image)
    : m_nWidth(image.width), m_nHeight(image.height),
      m_nFormat(image.format == g_nImageFormatRGB ? GL_RGB : GL_RGBA),
      m_nTarget(TargetFor(image.width, image.height)), m_nName(0)
{
    // Pixels are used only when the buffer matches the recorded size and format exactly, so a
    // short buffer is never read past its end.
    const Int32U components = m_nFormat == GL_RGB ? 3 : 4;
    // An RGB row 5 texels wide must be exactly 15 bytes; one padded to 16 is refused. The 64-bit
    // product keeps a huge width from wrapping to a small match.
    const bool usable = image.HasPixels() && image.components == components &&
                        Int64U(image.rowBytes) == Int64U(image.width) * components;
    Upload(usable ? image.pixels.get() : nullptr);
    if (usable)
        m_solidCore = FindSolidCore(image.pixels.get(), m_nWidth, m_nHeight, components);
    // Must follow both Upload and the core search, which read this buffer.
    image.pixels.reset();
}

Texture::Texture(Int32U width, Int32U height, bool alpha)
    : m_nWidth(width), m_nHeight(height), m_nFormat(alpha ? GL_RGBA : GL_RGB),
      m_nTarget(TargetFor(width, height)), m_nName(0)
{
    Upload(nullptr);
}

Texture::~Texture()
{
    if (m_nName != 0)
    {
        GLuint name = m_nName;
        glDeleteTextures(1, &name);
    }
}

void Texture::Upload(const void* pixels)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    m_nName = name;
    glBindTexture(m_nTarget, m_nName);
    // Decoded rows are tightly packed: an RGB row of odd width is not a multiple of 4 bytes.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row length and skips left by other code would shift where GL reads; the pop restores them.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(m_nTarget, 0, m_nFormat == GL_RGBA ? 4 : 3, GLsizei(m_nWidth), GLsizei(m_nHeight),
                 0, m_nFormat, GL_UNSIGNED_BYTE, pixels);
    glPopClientAttrib();
    // Rectangle textures refuse GL_REPEAT; they keep their clamp-to-edge default.
    if (m_nTarget == GL_TEXTURE_2D)
    {
        glTexParameteri(m_nTarget, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(m_nTarget, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // The default minifying filter expects mipmaps, and with only level 0 present a 2D texture
    // would be incomplete.
    glTexParameteri(m_nTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(m_nTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void Texture::Bind() const
{
    glEnable(m_nTarget);
    glBindTexture(m_nTarget, m_nName);
}

void Texture::Unbind() const
{
    // Call with the same unit active as for Bind, or another unit's state is cleared.
    glDisable(m_nTarget);
    glBindTexture(m_nTarget, 0);
}

void Texture::ClampToEdge() const
{
    glBindTexture(m_nTarget, m_nName);
    // Wrap modes belong to the texture object, so they hold for later binds.
    glTexParameteri(m_nTarget, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(m_nTarget, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(m_nTarget, 0);
}

void Texture::GetTexCoordExtent(Float& s, Float& t) const
{
    s = t = 1.0f;
    if (m_nTarget == GL_TEXTURE_RECTANGLE_ARB)
    {
        // A 640 x 480 texture yields (640, 480), so callers can scale 0 to 1 positions.
        s = Float(m_nWidth);
        t = Float(m_nHeight);
    }
}

namespace
{
const EffectKey kTextureGetKeys[] = {
    {"this", ValueType::None, 0, nullptr, nullptr,
     "the texture's handle (a light userdata) for Transition; the texture itself works as well",
     PushEffectHandle},
};
} // namespace

const EffectKeys Texture::s_keys = {
    "Texture",
    "A texture of the data archive, shared by name; hands itself to other effects.",
    {},
    {},
    Keys(kTextureGetKeys)};

int Texture::display(lua_State*)
{
    return 0;
}

std::shared_ptr<Texture> MakeLoadedTexture(DecodedImage& image)
{
    return std::make_shared<Texture>(image);
}
