// The program's icon, drawn at any size: a ring in the banner's colours with a gap on its right,
// the same motif as the launcher's logo. The window gets it at 32 x 32 and the desktop's icon
// theme gets the sizes the build draws (tools/corvalis-icons). Pure computation, no library.
#pragma once

#include <cmath>
#include <cstdint>

// Pixel (x, y) of the icon at size x size, top row first, as 0xAARRGGBB (not premultiplied). The
// design is laid out on a 32-unit square; each pixel averages 4 x 4 samples, so the edges stay
// smooth at every size.
inline uint32_t ProgramIconPixel(int size, int x, int y)
{
    const int kSamples = 4;
    const float scale = 32.0f / float(size);
    int inside = 0;
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i)
        {
            const float dx = (float(x) + (float(i) + 0.5f) / kSamples) * scale - 16.0f;
            const float dy = (float(y) + (float(j) + 0.5f) / kSamples) * scale - 16.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r > 9.0f && r < 15.0f && !(dx > 4.0f && std::fabs(dy) < 5.0f))
                ++inside;
        }
    if (inside == 0)
        return 0;
    // Colours run across the 32-unit square: red grows downwards, blue fades to the right.
    const float u = (float(x) + 0.5f) * scale - 0.5f;
    const float v = (float(y) + 0.5f) * scale - 0.5f;
    const uint32_t red =
        uint32_t(std::lround(std::fmin(255.0f, std::fmax(0.0f, 40.0f + 6.0f * v))));
    const uint32_t blue =
        uint32_t(std::lround(std::fmin(255.0f, std::fmax(0.0f, 200.0f - 3.0f * u))));
    const uint32_t alpha = uint32_t(inside * 255 / (kSamples * kSamples));
    return (alpha << 24) | (red << 16) | (0x30u << 8) | blue;
}
