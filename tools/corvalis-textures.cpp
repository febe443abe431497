// corvalis-textures: draws the show's textures at build time.
//   corvalis-textures FONT_FILE TEXTURE_FOLDER
// TEXTURE_FOLDER receives, all RGBA and power-of-two sized (plain 2D textures):
//   logo.png      512 x 256  the party's name in two lines, orange to yellow, black cartoon outline
//   sunburst.png  256 x 256  pale rays around the centre, the fill benchmark's backdrop
//   halftone.png  256 x 256  comic-print dots growing towards the bottom
//   night.png     256 x 256  opaque deep blue fading to black, the closing act's backdrop
//   card.png      512 x 256  white rounded card, thick black outline, orange offset shadow: the
//                            panel behind the facts in the white act
//   plate.png     512 x 256  dark translucent rounded plate with an orange rim: the panel behind
//                            the party's name in the grey opening
// The lettering comes from the font file through FreeType; everything else is computed here.
#include <ft2build.h>
#include FT_FREETYPE_H
#include "tools/PngFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

struct Image
{
    int width, height;
    std::vector<uint8_t> rgba;
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    void Set(int x, int y, double r, double g, double b, double a)
    {
        uint8_t* p = At(x, y);
        const double v[4] = {r, g, b, a};
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(std::lround(std::clamp(v[i], 0.0, 1.0) * 255));
    }
};

bool WritePng(const Image& image, const std::string& path)
{
    return WritePngFile(path, image.width, image.height, 4, image.rgba.data());
}

// Coverage mask (0..1) of a line of text, centred in a box of the given size; y grows downwards.
bool RenderLine(FT_Face face, const char* text, int pixelHeight, int width, int height, int centreY,
                std::vector<float>& mask)
{
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight)))
        return false;
    // Measure first, to centre the line.
    long advance = 0;
    for (const char* c = text; *c; ++c)
    {
        if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(*c)), FT_LOAD_DEFAULT))
            return false;
        advance += face->glyph->advance.x >> 6;
    }
    long pen = (width - advance) / 2;
    const int baseline = centreY + int(face->size->metrics.ascender >> 6) / 2 -
                         int(-face->size->metrics.descender >> 6) / 2;
    for (const char* c = text; *c; ++c)
    {
        if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(*c)), FT_LOAD_RENDER))
            return false;
        const FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col)
            {
                const int x = int(pen + g->bitmap_left + long(col));
                const int y = baseline - g->bitmap_top + int(row);
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                float& m = mask[size_t(y) * width + x];
                m = std::max(m, g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col] / 255.f);
            }
        pen += g->advance.x >> 6;
    }
    return true;
}

// The text's mask grown by radius pixels (a round brush): the cartoon outline's extent.
std::vector<float> Dilate(const std::vector<float>& mask, int width, int height, int radius)
{
    std::vector<float> out(mask.size(), 0.f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float m = 0;
            for (int dy = -radius; dy <= radius && m < 1; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                {
                    const double d = std::sqrt(double(dx * dx + dy * dy));
                    if (d > radius + 0.5)
                        continue;
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                        continue;
                    const float edge = float(std::clamp(radius + 0.5 - d, 0.0, 1.0));
                    m = std::max(m, mask[size_t(sy) * width + sx] * edge);
                }
            out[size_t(y) * width + x] = m;
        }
    return out;
}

bool Logo(FT_Face face, const std::string& path)
{
    const int w = 512, h = 256;
    std::vector<float> mask(size_t(w) * h, 0.f);
    if (!RenderLine(face, "CORVALIS QMX", 56, w, h, 72, mask) ||
        !RenderLine(face, "ART PARTY #01", 52, w, h, 180, mask))
        return false;
    const std::vector<float> outline = Dilate(mask, w, h, 5);
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float m = mask[size_t(y) * w + x], o = outline[size_t(y) * w + x];
            // Orange at the bottom of each line to yellow at its top, over the black outline.
            const double v = 0.5 + 0.5 * std::cos((y % 110) / 110.0 * kPi);
            const double r = 1.0, g = 0.45 + 0.45 * v, b = 0.05 + 0.1 * v;
            image.Set(x, y, r * m, g * m, b * m, std::max(m, o));
        }
    return WritePng(image, path);
}

bool Sunburst(const std::string& path)
{
    Image image(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const double dx = x - 127.5, dy = y - 127.5;
            const double angle = std::atan2(dy, dx), radius = std::sqrt(dx * dx + dy * dy) / 128;
            // 16 rays with soft edges, fading in from the centre and out at the rim.
            const double ray = std::clamp(std::sin(angle * 16) * 4, 0.0, 1.0);
            const double fade =
                std::clamp(radius * 3, 0.0, 1.0) * std::clamp((1 - radius) * 4, 0.0, 1.0);
            image.Set(x, y, 1.0, 0.82, 0.55, 0.35 * ray * fade);
        }
    return WritePng(image, path);
}

bool Halftone(const std::string& path)
{
    Image image(256, 256);
    const double cell = 16;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            // Dot radius grows from nothing at the top to almost touching at the bottom.
            const double cx = (std::floor(x / cell) + 0.5) * cell,
                         cy = (std::floor(y / cell) + 0.5) * cell;
            const double r = (cy / 256) * cell * 0.45;
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            image.Set(x, y, 0, 0, 0, std::clamp(r - d + 0.5, 0.0, 1.0));
        }
    return WritePng(image, path);
}

// Opaque deep blue in the centre to black at the edges: the closing act's backdrop.
bool Night(const std::string& path)
{
    Image image(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const double d = std::hypot((x - 127.5) / 128, (y - 127.5) / 128);
            const double v = std::clamp(1 - d, 0.0, 1.0);
            image.Set(x, y, 0.03 * v, 0.04 * v, 0.14 * v, 1);
        }
    return WritePng(image, path);
}

// Signed distance (pixels, negative inside) from (x, y) to a rounded rectangle.
double RoundedBox(double x, double y, double left, double top, double right, double bottom,
                  double radius)
{
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// Coverage of a shape at signed distance d (one pixel of antialiasing).
double Cover(double d)
{
    return std::clamp(0.5 - d, 0.0, 1.0);
}

// A panel: fill and rim colours (with their opacity), the rim's width, and an optional shadow
// offset down and to the right.
struct Panel
{
    double fill[4], rim[4], rimWidth, shadow[4], shadowOffset;
};

bool DrawPanel(const Panel& p, const std::string& path)
{
    Image image(512, 256);
    const double margin = 6, radius = 30;
    const double right = 512 - margin - p.shadowOffset, bottom = 256 - margin - p.shadowOffset;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
        {
            const double px = x + 0.5, py = y + 0.5;
            const double d = RoundedBox(px, py, margin, margin, right, bottom, radius);
            const double ds = RoundedBox(px - p.shadowOffset, py - p.shadowOffset, margin, margin,
                                         right, bottom, radius);
            // Back to front: shadow, rim, fill; "over" compositing of straight colours.
            double c[4] = {0, 0, 0, 0};
            auto over = [&c](const double* colour, double coverage) {
                const double a = colour[3] * coverage;
                const double out = a + c[3] * (1 - a);
                if (out <= 0)
                    return;
                for (int i = 0; i < 3; ++i)
                    c[i] = (colour[i] * a + c[i] * c[3] * (1 - a)) / out;
                c[3] = out;
            };
            if (p.shadowOffset > 0)
                over(p.shadow, Cover(ds));
            over(p.rim, Cover(d) - Cover(d + p.rimWidth));
            over(p.fill, Cover(d + p.rimWidth));
            image.Set(x, y, c[0], c[1], c[2], c[3]);
        }
    return WritePng(image, path);
}

bool Card(const std::string& path)
{
    return DrawPanel({{1, 1, 1, 1}, {0, 0, 0, 1}, 7, {1, 0.45, 0.05, 1}, 12}, path);
}

bool Plate(const std::string& path)
{
    return DrawPanel({{0.04, 0.04, 0.06, 0.78}, {1, 0.55, 0.1, 0.9}, 3, {0, 0, 0, 0}, 0}, path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: corvalis-textures FONT_FILE TEXTURE_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[2];
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face))
    {
        std::fprintf(stderr, "corvalis-textures: cannot open the font %s\n", argv[1]);
        return 1;
    }
    const bool ok = Logo(face, folder + "/logo.png") && Sunburst(folder + "/sunburst.png") &&
                    Halftone(folder + "/halftone.png") && Night(folder + "/night.png") &&
                    Card(folder + "/card.png") && Plate(folder + "/plate.png");
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok)
    {
        std::fprintf(stderr, "corvalis-textures: cannot write the textures into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
