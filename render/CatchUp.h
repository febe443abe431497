// Catch-up: frames drawn only so that the script reaches the state of a later frame (the frames
// before corvalis-render's --start, or up to a seek point), never read back or shown. Each one is
// drawn as any other frame, then the driver is made to finish it before the next one starts: a
// driver that is never waited for (llvmpipe behind a pbuffer, whose swap is no flush) keeps
// queueing the commands of frames nobody reads and grows by about a megabyte per frame.
#pragma once

#include "core/Types.h"

// Waits until the GL driver has finished every command given so far. The context is current.
void FinishCatchUpFrame();

// Draws the frames from `from` up to (not including) `to`: draw(frame) draws one frame; stop()
// is asked before each and ends the catch-up early when it answers true. Returns the first frame
// not drawn: `to`, or where stop() answered true.
template <class Draw, class Stop>
Int64 RunCatchUp(Int64 from, Int64 to, Draw&& draw, Stop&& stop)
{
    for (Int64 frame = from; frame < to; ++frame)
    {
        if (stop())
            return frame;
        draw(frame);
        FinishCatchUpFrame();
    }
    return to;
}
