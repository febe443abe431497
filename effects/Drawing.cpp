/*
 * Holds the drawing switch as one plain static flag, without locking.
 */
#include "effects/Drawing.h"

namespace
{
bool s_bDrawing = true;
} // namespace

bool IsDrawing()
{
    return s_bDrawing;
}

void SetDrawing(bool drawing)
{
    s_bDrawing = drawing;
}
