// Fonts and texts are drawn under an orthographic view whose world window is given in em units,
// so pixel positions follow from the font's own metrics. Ink is every pixel that is not the
// background.
#pragma once

#include "EffectsFixture.h"

#include "effects/CheckOpenGLError.h"
#include "effects/Font.h"

#include <GL/glu.h>

#include <algorithm>

// The show's font, from the data build.
const char kFontFile[] = CORVALIS_FONT_FILE;

struct View
{
    float left, right, bottom, top;

    float PixelsPerUnitX() const { return kWindowWidth / (right - left); }
    float PixelsPerUnitY() const { return kWindowHeight / (top - bottom); }
    float PixelX(float x) const { return (x - left) * PixelsPerUnitX(); }
    float PixelY(float y) const { return (y - bottom) * PixelsPerUnitY(); }
};

struct InkBox
{
    int pixels = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

template <class Base>
class FontFixtureOf : public Base
{
protected:
    static constexpr Rgb kBackground{0, 0, 64};

    // Projection of the view, identity modelview, cleared to the background.
    static void Begin(const View& view)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(view.left, view.right, view.bottom, view.top, -20.0, 20.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        EffectsFixture::Clear(kBackground);
    }

    static InkBox Ink(const std::vector<Rgb>& frame)
    {
        InkBox box;
        for (Int32U y = 0; y < kWindowHeight; ++y)
            for (Int32U x = 0; x < kWindowWidth; ++x)
                if (!Near(EffectsFixture::At(frame, x, y), kBackground, 8))
                {
                    ++box.pixels;
                    box.minX = std::min(box.minX, int(x));
                    box.maxX = std::max(box.maxX, int(x));
                    box.minY = std::min(box.minY, int(y));
                    box.maxY = std::max(box.maxY, int(y));
                }
        return box;
    }

    static int Differences(const std::vector<Rgb>& a, const std::vector<Rgb>& b)
    {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            n += Near(a[i], b[i], 8) ? 0 : 1;
        return n;
    }
};
