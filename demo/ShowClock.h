// The show's time in samples while music is on: the music's play position while it leads, then
// the virtual timer for good once the music can no longer reach the show's stop. The music
// hands over when its stream ended short of the stop (a cut or damaged file) or when its
// position has stood still while it should play (a stalled device, a stream that cannot be
// decoded further): a second once it has moved, or a few seconds for a music that never starts.
// Stalls are measured in real time: the virtual timer takes at most a quarter of a second per
// frame, so slow first frames (a loaded machine) would otherwise count the device's normal
// start-up as a stall and leave the show on the timer, which falls behind real time.
// From then on the time goes on from the last position the music reached, at the timer's pace,
// so the show always reaches its stop and ends.
#pragma once

#include "core/Types.h"

class ShowClock
{
public:
    // Real time without the music advancing before it hands over: once it has moved, and
    // before it ever moved (the device starts its first buffer).
    static const Int64U s_nStallMicroseconds = 1000000;
    static const Int64U s_nStartMicroseconds = 5000000;

    // The time to show now: position and length (0: unknown) of the music at this moment,
    // whether it is meant to play (a paused music stands still on purpose), the virtual
    // timer's elapsed time and the real time (a monotonic count) in microseconds.
    Int32U Update(Int32U musicPosition, Int32U musicLength, bool playing, Int64U timerMicroseconds,
                  Int64U realMicroseconds);
    // The timer leads (the music handed over).
    bool IsOnTimer() const { return m_bOnTimer; }

private:
    bool m_bOnTimer = false;
    bool m_bSeen = false;
    bool m_bMoved = false;         // the position changed once while playing
    Int32U m_nLastPosition = 0;    // the music's last position that was new
    Int64U m_nLastAdvance = 0;     // timer time when it was reached
    Int64U m_nLastAdvanceReal = 0; // real time when it was reached
};
