#include "effects/Font.h"

#include "display/OpenGL.h"
#include "effects/CheckOpenGLError.h"
#include "effects/EffectArguments.h"
#include "effects/GlyphBuilder.h"

#include <algorithm>
#include <vector>

namespace
{
// Fonts alive now. Scripts hand fonts around as bare addresses; this lets a receiver refuse an
// address that is no font (or no longer one). Never released, so it outlives every font.
std::vector<const Font*>& LiveFonts()
{
    static auto* fonts = new std::vector<const Font*>();
    return *fonts;
}
} // namespace

Font::Font() : m_nListBase(0), m_metrics{}, m_depth(0.0f), m_bHasGlyphs(false)
{
    LiveFonts().push_back(this);
}

Font::~Font()
{
    std::vector<const Font*>& fonts = LiveFonts();
    fonts.erase(std::remove(fonts.begin(), fonts.end(), this), fonts.end());
    if (m_nListBase != 0)
        glDeleteLists(m_nListBase, kListCount);
}

bool Font::IsLive(const void* address)
{
    if (address == nullptr)
        return false;
    for (const Font* font : LiveFonts())
        if (font == address)
            return true;
    return false;
}

void Font::BuildGlyphs(const String& fontFile, const String& faceName, Float depth)
{
    if (m_nListBase != 0)
        glDeleteLists(m_nListBase, kListCount);
    std::fill(std::begin(m_metrics), std::end(m_metrics), GlyphMetrics{});
    m_depth = depth;
    m_nListBase = glGenLists(kListCount);
    m_bHasGlyphs = BuildOutlineGlyphs(fontFile.GetBuffer(), faceName.GetBuffer(), depth, m_nListBase,
                                      kGlyphCount, m_metrics);
    CheckOpenGLError();
}

int Font::get(lua_State* L)
{
    if (!IsKey(L, 1, "this"))
        return 0;
    lua_pushlightuserdata(L, this);
    return 1;
}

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
    glPushAttrib(GL_LIST_BIT | GL_POLYGON_BIT);
    glListBase(m_nListBase);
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
