// The largest rectangle of a picture whose texels all have one colour, found once when a texture
// is loaded. A layer draws that part as a plain untextured quad: on a CPU rasteriser an
// untextured quad costs about a third of a textured, blended one, and panels behind text are
// mostly one colour.
#pragma once

#include "core/Types.h"

struct SolidCore
{
    // Texels [x0, x1) × [y0, y1), rows in upload order (the first row at t = 0).
    Int32U x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Their colour, RGBA (alpha 255 for a picture without alpha).
    Int8U colour[4] = {0, 0, 0, 0};

    bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
};

// The largest rectangle of texels equal to the centre texel, tightly packed rows of components
// (3 or 4) bytes each. Empty when it would not pay to draw it apart: it covers less than a
// quarter of the picture, or is thinner than 4 texels.
SolidCore FindSolidCore(const Int8U* pixels, Int32U width, Int32U height, Int32U components);
