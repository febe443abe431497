// corvalis-images: draws the intro's own pictures at build time.
//   corvalis-images LAUNCHER_FOLDER TEXTURE_FOLDER
// LAUNCHER_FOLDER receives the launcher's banner.png (634 x 114) and logo.png (68 x 65), both
// 24-bit; TEXTURE_FOLDER receives the placeholder scene's corvalis.png (256 x 128, RGBA).
// Everything is computed here: gradients, stripes and a small built-in pixel font.
#include "tools/PngFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Pixels lie row by row from the top, with channels interleaved, which is the layout WritePngFile
// walks. Only 3 or 4 channels work: Set writes three bytes per pixel at least, and the writer
// treats anything but 4 as RGB.
struct Image
{
    int width, height, channels;
    std::vector<uint8_t> pixels;

    // Every byte starts at zero, so a pixel never Set is black, and fully transparent in a
    // 4-channel image. Casting w first makes the whole product size_t.
    Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(size_t(w) * h * c, 0) {}

    // Drawing code may run over the edges, since pixels outside are dropped. Colours are not
    // clamped: only the low eight bits survive, so 260 would be stored as 4.
    void Set(int x, int y, int r, int g, int b, int a = 255)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        // In the 634-wide, 3-channel banner, pixel (2, 1) starts at byte (634 + 2) * 3 = 1908.
        uint8_t* p = &pixels[(size_t(y) * width + x) * channels];
        p[0] = uint8_t(r);
        p[1] = uint8_t(g);
        p[2] = uint8_t(b);
        if (channels == 4)
            p[3] = uint8_t(a);
    }
};

bool WritePng(const Image& image, const std::string& path)
{
    return WritePngFile(path, image.width, image.height, image.channels, image.pixels.data());
}

// 5 x 7 glyphs, one byte per row, bit 4 = leftmost column.
struct Glyph
{
    char c;
    uint8_t rows[7];
};

// Row 0x0E is binary 01110, lighting the middle three columns. There is no lower case; a new
// caption may need new glyphs here.
const Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

const Glyph* Find(char c)
{
    for (const Glyph& g : kFont)
        if (g.c == c)
            return &g;
    return nullptr;
}

// Each character advances 6 columns, 5 of glyph and 1 of gap, and the last gap is taken off.
// "INVITATION" at scale 2 gives 10 * 12 - 2 = 118. The step must match the one in DrawText, or
// centred text shifts.
int TextWidth(const char* text, int scale)
{
    return int(std::strlen(text)) * 6 * scale - scale;
}

void DrawText(Image& image, const char* text, int x, int y, int scale, int r, int g, int b,
              bool shadow)
{
    for (const char* c = text; *c; ++c, x += 6 * scale)
    {
        const Glyph* glyph = Find(*c);
        // The loop header still advances x, so an unknown character leaves a blank cell and the
        // width stays as TextWidth counted it.
        if (!glyph)
            continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (glyph->rows[row] & (0x10 >> col))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                        {
                            const int px = x + col * scale + dx, py = y + row * scale + dy;
                            // The shadow falls down and to the right, on pixels this glyph visits
                            // later, so lit ones are painted over it. At scale 3 it is offset by 2
                            // and ends inside the 18-pixel cell, clear of the next letter.
                            if (shadow)
                                image.Set(px + scale / 2 + 1, py + scale / 2 + 1, 10, 6, 30);
                            image.Set(px, py, r, g, b);
                        }
    }
}

// Rounds to the nearest integer and works in either direction, but does not clamp t: outside 0 to
// 1 it extrapolates.
int Mix(int a, int b, float t)
{
    return int(std::lround(a + (b - a) * t));
}

// Later layers overwrite earlier ones, so the background comes first, then the bars, then the
// text.
Image Banner()
{
    Image image(634, 114, 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const float t = float(y) / (image.height - 1);
            const float u = float(x) / (image.width - 1);
            int r = Mix(24, 92, t * 0.6f + u * 0.4f), g = Mix(18, 30, t), b = Mix(70, 120, 1 - t);
            // Diagonal light bands, and a horizon glow under the title.
            const float band = std::sin((x + y * 1.7f) * 0.045f);
            // Along a row the sine repeats about every 140 pixels and exceeds 0.92 for about 18 of
            // them; each row down shifts the band 1.7 pixels left.
            if (band > 0.92f)
                r += 30, g += 20, b += 40;
            // A bell curve centred on row 78: full strength there, about 0.37 ten rows away, where
            // red gains 33 instead of 90.
            const float glow = std::exp(-std::pow((y - 78.0f) / 10.0f, 2.0f));
            r += int(90 * glow), g += int(50 * glow), b += int(20 * glow);
            image.Set(x, y, std::min(r, 255), std::min(g, 255), std::min(b, 255));
        }
    // A row of level bars along the bottom, for the music.
    for (int i = 0; i < 53; ++i)
    {
        // Heights range from 4 to 14; bar 0 gets 4 + 5 = 9. The last bar starts at x = 626 and its
        // ninth column falls at 634, where Set drops it.
        const int h = 4 + int(10 * (0.5f + 0.5f * std::sin(i * 0.7f) * std::cos(i * 0.23f)));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 9; ++x)
                image.Set(i * 12 + 2 + x, 113 - y, 250, Mix(200, 120, float(y) / 14), 60);
    }
    const char* title = "CORVALIS QMX ART PARTY #01";
    DrawText(image, title, (634 - TextWidth(title, 3)) / 2, 20, 3, 255, 244, 220, true);
    const char* subtitle = "INVITATION";
    DrawText(image, subtitle, (634 - TextWidth(subtitle, 2)) / 2, 54, 2, 255, 190, 90, true);
    return image;
}

// The dots go on last, centred at x = 50, 56 and 62 on row 32, along the middle of the ring's gap.
Image Logo()
{
    Image image(68, 65, 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            // The exact centre of a 68 x 65 grid, so the ring is symmetric. Angle 0 points right,
            // and leaving out 0.75 radians (about 43 degrees) either side makes the opening.
            const float dx = x - 33.5f, dy = y - 32.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float angle = std::atan2(dy, dx);
            // An open ring (a "C" facing right) over the dialog's light grey.
            const bool ring = r > 17.0f && r < 29.0f && std::fabs(angle) > 0.75f;
            if (ring)
                image.Set(x, y, Mix(60, 230, (y + 0.0f) / 64), Mix(40, 110, float(x) / 67), 150);
            else
                image.Set(x, y, 236, 236, 236);
        }
    // Three dots inside the opening: Q, M, X.
    for (int i = 0; i < 3; ++i)
        for (int y = -2; y <= 2; ++y)
            for (int x = -2; x <= 2; ++x)
                if (x * x + y * y <= 5)
                    image.Set(50 + x + i * 6, 32 + y, 250, 170, 50);
    return image;
}

// The placeholder scene's card: a warm plate with a light frame and the party's name.
Image Card()
{
    // The loop covers the whole card with Set's default alpha of 255, so it ends up fully opaque
    // despite the alpha channel.
    Image image(256, 128, 4);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            // Six pixels on each side: 250 and 122 are the width and height less 6, and must
            // follow any change of size.
            const bool frame = x < 6 || y < 6 || x >= 250 || y >= 122;
            if (frame)
                image.Set(x, y, 255, 240, 210);
            else
                image.Set(x, y, 230, 120, 30);
        }
    const char* text = "QMX #01";
    DrawText(image, text, (256 - TextWidth(text, 4)) / 2, 50, 4, 40, 20, 60, false);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: corvalis-images LAUNCHER_FOLDER TEXTURE_FOLDER\n");
        return 2;
    }
    const std::string launcher = argv[1], textures = argv[2];
    // Each picture is drawn only when its turn comes, and the first failure skips the rest,
    // leaving files already written in place. Both folders must exist beforehand, as opening a
    // file does not create them.
    const bool ok = WritePng(Banner(), launcher + "/banner.png") &&
                    WritePng(Logo(), launcher + "/logo.png") &&
                    WritePng(Card(), textures + "/corvalis.png");
    if (!ok)
        std::fprintf(stderr, "corvalis-images: cannot write the pictures\n");
    return ok ? 0 : 1;
}
