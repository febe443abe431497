// One display mode of a monitor: size, refresh rate and colour depth.
#pragma once

#include "core/Types.h"

struct DisplayMode
{
    Int32U width = 0;
    Int32U height = 0;
    Int32U refreshRate = 0;  // hertz; 0 when the platform does not say
    Int32U bitsPerPixel = 0; // bytes per pixel x 8, so a 24-bit X visual counts 32

    DisplayMode() = default;
    DisplayMode(Int32U w, Int32U h, Int32U refresh, Int32U bpp)
        : width(w), height(h), refreshRate(refresh), bitsPerPixel(bpp)
    {
    }

    bool operator==(const DisplayMode& other) const = default;
};
