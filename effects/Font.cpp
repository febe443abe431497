/*
 * Keeps a block of 256 display lists and a matching metrics table, both indexed by a character's
 * unsigned code. BuildGlyphs fills the two together; drawing then runs the lists, while measuring
 * only adds up advances and makes no OpenGL call.
 */
#include "effects/Font.h"

#include "display/OpenGL.h"
#include "effects/CheckOpenGLError.h"
#include "effects/GlyphBuilder.h"

#include <algorithm>
#include <iterator>

Font::Font() : m_nListBase(0), m_metrics{}, m_depth(0.0f), m_bHasGlyphs(false)
{
}

Font::~Font()
{
    // Deleting lists needs their context current, so a font with glyphs must go before it.
    if (m_nListBase != 0)
        glDeleteLists(m_nListBase, s_nListCount);
}

bool Font::IsLive(const Font* font)
{
    // Looked up by address first, so a deleted font is never dereferenced; the address may
    // have been taken by another kind of effect since.
    const Effect* live = Effect::FindLive(static_cast<const Effect*>(font));
    return live != nullptr && dynamic_cast<const Font*>(live) == font;
}

void Font::BuildGlyphs(const String& fontFile, const String& faceName, Float depth)
{
    // The old lists go first, because the new base overwrites the only record of their names.
    if (m_nListBase != 0)
        glDeleteLists(m_nListBase, s_nListCount);
    std::fill(std::begin(m_metrics), std::end(m_metrics), GlyphMetrics{});
    m_depth = depth;
    // glGenLists returns 0 on failure, which the drawing methods treat as having no lists.
    m_nListBase = glGenLists(s_nListCount);
    m_bHasGlyphs = BuildOutlineGlyphs(fontFile.GetBuffer(), faceName.GetBuffer(), depth,
                                      m_nListBase, s_nGlyphCount, m_metrics);
    CheckOpenGLError();
}

namespace
{
const EffectKey kFontGetKeys[] = {
    {"this", ValueType::None, 0, nullptr, nullptr,
     "the font's handle (a light userdata) for Text and Ribbon; the font itself works as well",
     PushEffectHandle},
};
} // namespace

const EffectKeys Font::s_keys = {
    "Font",
    "The first 128 characters of a font file as extruded 3D glyphs, for Text.",
    {},
    {},
    Keys(kFontGetKeys)};

int Font::display(lua_State*)
{
    return 0;
}

void Font::DrawString(const String& s) const
{
    DrawString(s.GetBuffer(), s.GetLength());
}

void Font::DrawString(const char* text, int length) const
{
    // Without lists the names from 0 on may belong to someone else.
    if (m_nListBase == 0 || length <= 0)
        return;
    // Matrices are not among the saved attributes, so the glyphs' advances stay in the modelview
    // after the pop.
    glPushAttrib(GL_LIST_BIT | GL_POLYGON_BIT);
    glListBase(m_nListBase);
    // Each byte is added to the base: 'A' (65) runs list base + 65. Read as unsigned, codes above
    // 127 still land inside the block.
    glCallLists(length, GL_UNSIGNED_BYTE, text);
    glPopAttrib();
}

void Font::DrawChar(char c) const
{
    if (m_nListBase != 0)
        glCallList(m_nListBase + static_cast<unsigned char>(c));
}

Float Font::Width(const String& s) const
{
    return Width(s.GetBuffer(), s.GetLength());
}

Float Font::Width(const char* text, int length) const
{
    Float width = 0.0f;
    for (int i = 0; i < length; ++i)
        width += Advance(text[i]);
    return width;
}
