// An extruded outline font: the first 128 characters of a TrueType/OpenType face as 3D polygon
// glyphs, one display list per character, in em-square units (a glyph is about one unit high,
// its front face at z = 0, extruded towards -z). Each list ends by moving the current position
// by the glyph's advance, so one glCallLists lays a whole string out.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "script/Effect.h"

// One glyph's metrics, in em-square units, laid out as six floats like the platform record
// scripts were written against.
struct GlyphMetrics
{
    Float blackBoxX; // width of the inked box
    Float blackBoxY; // height of the inked box
    Float originX;   // left edge of the box, from the glyph origin
    Float originY;   // top edge of the box, from the baseline
    Float cellIncX;  // advance
    Float cellIncY;
};

class Font : public Effect
{
public:
    static const int s_nListCount = 256;
    // Codes from s_nGlyphCount on have empty lists and zero metrics.
    static const int s_nGlyphCount = 128;

    // No lists and zero metrics until BuildGlyphs.
    Font();
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Builds the glyphs from the font file (a path in the file system); when the file cannot be
    // read as a font, fontconfig's best match for faceName is used. depth is the extrusion;
    // 0 gives flat glyphs (front faces only). Nothing is reported when no face can be loaded or
    // depth is negative: the lists then stay empty and the metrics zero. Needs the rendering
    // context current; calling it again replaces the glyphs.
    void BuildGlyphs(const String& fontFile, const String& faceName, Float depth);

    // get("this"): the font's handle, for Text's and Ribbon's "font".
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;
    int display(lua_State* L) override;

    // Draws s at the current position and leaves the modelview moved by Width(s).
    void DrawString(const String& s) const;
    void DrawString(const char* text, int length) const;
    // One glyph, leaving the modelview moved by its advance.
    void DrawChar(char c) const;

    Float Advance(char c) const { return m_metrics[static_cast<unsigned char>(c)].cellIncX; }
    Float Height(char c) const { return m_metrics[static_cast<unsigned char>(c)].blackBoxY; }
    Float Width(const String& s) const;
    Float Width(const char* text, int length) const;
    const GlyphMetrics& GetMetrics(char c) const
    {
        return m_metrics[static_cast<unsigned char>(c)];
    }

    // The first of s_nListCount consecutive list names; 0 before BuildGlyphs.
    Int32U GetListBase() const { return m_nListBase; }
    Float GetDepth() const { return m_depth; }
    // Whether a face was loaded and its glyphs built.
    bool HasGlyphs() const { return m_bHasGlyphs; }

    // Whether font is a font alive now (it may have been deleted since it was handed over).
    static bool IsLive(const Font* font);

private:
    Int32U m_nListBase;
    GlyphMetrics m_metrics[s_nListCount];
    Float m_depth;
    bool m_bHasGlyphs;
};
