// Catch-up: frames run only so that the script reaches the state of a later frame (the frames
// before corvalis-render's --start, or up to a seek point), never read back or shown. Most run
// with drawing off (effects/Drawing.h): the script and the effects step on without a GL call.
// The few that draw (what motion blur carries into the target frame, and the frame before it)
// are drawn as any other frame; being few, they are not waited for one by one.
#pragma once

#include "core/Types.h"

// Runs the frames from `from` up to (not including) `to`: run(frame) runs one frame; stop() is
// asked before each and ends the catch-up early when it answers true. Returns the first frame
// not run: `to`, or where stop() answered true.
template <class Run, class Stop>
Int64 RunCatchUp(Int64 from, Int64 to, Run&& run, Stop&& stop)
{
    for (Int64 frame = from; frame < to; ++frame)
    {
        if (stop())
            return frame;
        run(frame);
    }
    return to;
}
