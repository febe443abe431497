/*
 * Finds a monospaced font, rasterises its printable ASCII glyphs into one alpha texture, and draws
 * text from it, and plain panels, with fixed-function OpenGL. The constructor does the font work
 * once and keeps the metrics, the texture and a Glyph record per character; Text then turns
 * characters into quads using the same cell layout. Begin saves GL state and sets up window
 * pixels, Panel and Text draw in call order with later ones on top, and End puts the state back.
 * The constructor, the drawing calls and the destructor need the GL context current.
 */
#include "preview/TextOverlay.h"

#include "core/Exception.h"
#include "display/OpenGL.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <vector>

namespace
{

// Codes 32 to 126, in rows of 16. kCount must equal the length of m_glyphs in the header, which
// the constructor and Text index by code minus kFirst.
const int kFirst = 32, kCount = 95, kColumns = 16;

bool IsFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string FindMonospaceFont()
{
    std::string found;
    if (FcInit())
    {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono"));
        if (pattern)
        {
            // Added after the parsed family, so it is the second choice when DejaVu Sans Mono is
            // not installed.
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
            // FcFontMatch expects both substitutions to have been made on the pattern.
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(nullptr, pattern, &result))
            {
                FcChar8* file = nullptr;
                // The name belongs to match, so it is copied before match is destroyed.
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                    found = reinterpret_cast<const char*>(file);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
    }
    // A fixed path is tried when fontconfig gives no usable file; an empty result means that
    // neither worked.
    if (found.empty() || !IsFile(found))
    {
        const char* fallback = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
        found = IsFile(fallback) ? fallback : "";
    }
    return found;
}

// Every throw written here comes before the texture is made: a constructor that throws gets no
// destructor call, so a texture made earlier would leak.
TextOverlay::TextOverlay(int pixelSize)
{
    const std::string path = FindMonospaceFont();
    if (path.empty())
        throw RunTimeException("no monospaced font found for the preview's text (fontconfig)");
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw RunTimeException("FreeType could not start");
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
    {
        FT_Done_FreeType(library);
        throw RunTimeException(String("cannot read the font ") + path.c_str());
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    // FreeType's metrics are in 64ths of a pixel. Adding 63 rounds up: a height of 1185, about
    // 18.5 pixels, gives 1248 >> 6, or 19.
    m_nAscent = int(face->size->metrics.ascender >> 6);
    m_nLineHeight = int((face->size->metrics.height + 63) >> 6);
    m_nCellHeight = m_nLineHeight + 2;
    FT_Load_Char(face, 'M', FT_LOAD_DEFAULT);
    m_nAdvance = int((face->glyph->advance.x + 63) >> 6);
    m_nCellWidth = m_nAdvance + 4;
    m_nAtlasWidth = kColumns * m_nCellWidth;
    // Rounded up to whole rows: (95 + 15) / 16 is 6.
    m_nAtlasHeight = ((kCount + kColumns - 1) / kColumns) * m_nCellHeight;

    std::vector<unsigned char> atlas(size_t(m_nAtlasWidth) * size_t(m_nAtlasHeight), 0);
    for (int i = 0; i < kCount; ++i)
    {
        // The record stays zero, so Text skips the quad but still advances the pen.
        if (FT_Load_Char(face, FT_ULong(kFirst + i), FT_LOAD_RENDER) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        Glyph& glyph = m_glyphs[i];
        glyph.left = face->glyph->bitmap_left;
        glyph.top = face->glyph->bitmap_top;
        // Clipped to the cell, so a large glyph cannot write over its neighbour or past the atlas.
        glyph.width = std::min(int(bitmap.width), m_nCellWidth);
        glyph.height = std::min(int(bitmap.rows), m_nCellHeight);
        const int cellX = (i % kColumns) * m_nCellWidth, cellY = (i / kColumns) * m_nCellHeight;
        for (int row = 0; row < glyph.height; ++row)
            for (int col = 0; col < glyph.width; ++col)
                atlas[size_t(cellY + row) * m_nAtlasWidth + cellX + col] =
                    bitmap.buffer[row * bitmap.pitch + col];
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGenTextures(1, &m_nTexture);
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    // The rows are packed without padding, and the default alignment of 4 would misread them when
    // the width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The default minifying filter needs mipmaps, which are not made here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, m_nAtlasWidth, m_nAtlasHeight, 0, GL_ALPHA,
                 GL_UNSIGNED_BYTE, atlas.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

TextOverlay::~TextOverlay()
{
    if (m_nTexture)
        glDeleteTextures(1, &m_nTexture);
}

void TextOverlay::Begin(int windowWidth, int windowHeight)
{
    // Not in any attribute group: kept by hand.
    glGetIntegerv(GL_CURRENT_PROGRAM, &m_savedProgram);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_savedFramebuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &m_savedActiveTexture);
    glUseProgram(0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Selected before the texture queries below, which read the active unit.
    glActiveTexture(GL_TEXTURE0);
    // Only the groups drawn here change: the whole state (every texture unit's above all)
    // costs the driver more to save and restore than the text costs to draw. Of the texture
    // state, the first unit's 2D binding and environment mode are the only ones touched.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_savedTexture);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &m_savedEnvMode);
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT |
                 GL_VIEWPORT_BIT);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom and top are swapped so that y grows downward from the window's top edge.
    glOrtho(0.0, windowWidth, windowHeight, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, windowWidth, windowHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_bInside = true;
}

void TextOverlay::Panel(int x, int y, int width, int height, float r, float g, float b, float a)
{
    // An earlier Text call leaves texturing on.
    glDisable(GL_TEXTURE_2D);
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex2i(x, y);
    glVertex2i(x, y + height);
    glVertex2i(x + width, y + height);
    glVertex2i(x + width, y);
    glEnd();
}

void TextOverlay::Text(int x, int y, const char* text, float r, float g, float b, int maxColumns)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(r, g, b, 1.0f);
    const float sx = 1.0f / float(m_nAtlasWidth), sy = 1.0f / float(m_nAtlasHeight);
    glBegin(GL_QUADS);
    int pen = x;
    for (int column = 0; text[column] != '\0' && (maxColumns <= 0 || column < maxColumns); ++column)
    {
        // Works byte by byte: a two-byte UTF-8 character shows as two question marks.
        int c = (unsigned char)text[column];
        if (c == '\t')
            c = ' ';
        if (c < kFirst || c >= kFirst + kCount)
            c = '?';
        const int i = c - kFirst;
        const Glyph& glyph = m_glyphs[i];
        if (glyph.width > 0 && glyph.height > 0)
        {
            const int cellX = (i % kColumns) * m_nCellWidth, cellY = (i / kColumns) * m_nCellHeight;
            // y is the top of the line and glyph.top counts up from the baseline: with y 10,
            // ascent 15 and glyph.top 11, the quad starts at 14.
            const int left = pen + glyph.left, top = y + m_nAscent - glyph.top;
            const float u0 = cellX * sx, v0 = cellY * sy;
            const float u1 = (cellX + glyph.width) * sx, v1 = (cellY + glyph.height) * sy;
            glTexCoord2f(u0, v0);
            glVertex2i(left, top);
            glTexCoord2f(u0, v1);
            glVertex2i(left, top + glyph.height);
            glTexCoord2f(u1, v1);
            glVertex2i(left + glyph.width, top + glyph.height);
            glTexCoord2f(u1, v0);
            glVertex2i(left + glyph.width, top);
        }
        pen += m_nAdvance;
    }
    glEnd();
}

void TextOverlay::End()
{
    // A second End, or one without Begin, would pop stacks that Begin did not push.
    if (!m_bInside)
        return;
    m_bInside = false;
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    // Unit 0 is still active here, so its binding and mode go back before the saved unit is
    // selected.
    glBindTexture(GL_TEXTURE_2D, GLuint(m_savedTexture));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, m_savedEnvMode);
    glActiveTexture(GLenum(m_savedActiveTexture));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(m_savedFramebuffer));
    glUseProgram(GLuint(m_savedProgram));
}
