// Plain text over the picture: one monospaced face (fontconfig's "monospace", DejaVu Sans Mono
// on Debian) rasterised once by FreeType into a texture of the printable ASCII glyphs, then
// drawn as textured quads in window pixels. The preview's display and error screen use it; it
// saves and restores every piece of GL state it touches, so the script's next frame starts as
// it would without it.
#pragma once

#include "core/Types.h"

#include <string>

class TextOverlay
{
public:
    // Needs the rendering context current. Throws RunTimeException when no face can be read.
    explicit TextOverlay(int pixelSize);
    ~TextOverlay();
    TextOverlay(const TextOverlay&) = delete;
    TextOverlay& operator=(const TextOverlay&) = delete;

    int GetLineHeight() const { return m_nLineHeight; }
    int GetAdvance() const { return m_nAdvance; }

    // Between Begin and End: text and panels in pixels from the window's top-left corner.
    void Begin(int windowWidth, int windowHeight);
    // A filled rectangle (colour with alpha).
    void Panel(int x, int y, int width, int height, float r, float g, float b, float a);
    // One line at (x, y) (its top); characters outside printable ASCII show as '?'. Stops at
    // maxColumns characters (0: no limit).
    void Text(int x, int y, const char* text, float r, float g, float b, int maxColumns = 0);
    void End();

private:
    unsigned m_nTexture = 0;
    int m_nAdvance = 0;    // pixels per character
    int m_nLineHeight = 0; // pixels per line
    int m_nAscent = 0;
    int m_nCellWidth = 0, m_nCellHeight = 0; // one glyph's cell in the atlas
    int m_nAtlasWidth = 0, m_nAtlasHeight = 0;
    struct Glyph
    {
        int left, top, width, height; // bitmap placement from the pen, pixels
    };
    Glyph m_glyphs[95] = {};
    bool m_bInside = false;
    int m_savedProgram = 0, m_savedFramebuffer = 0, m_savedActiveTexture = 0;
    int m_savedTexture = 0, m_savedEnvMode = 0;
};

// The file of the monospaced face the overlay uses, or "" when fontconfig finds none.
std::string FindMonospaceFont();
