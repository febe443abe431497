/*
 * Update passes the music's position through until the music has ended short or stalled, then
 * switches for good to extrapolating from the last recorded position.
 */
#include "demo/ShowClock.h"

#include "demo/IntroInvitApp.h"

Int32U ShowClock::Update(Int32U musicPosition, Int32U musicLength, bool playing,
                         Int64U timerMicroseconds, Int64U realMicroseconds)
{
    if (!m_bOnTimer)
    {
        // A pause refreshes both marks on each call, so paused time never counts towards a stall.
        if (!m_bSeen || musicPosition != m_nLastPosition || !playing)
        {
            m_bMoved = m_bMoved || (m_bSeen && playing && musicPosition != m_nLastPosition);
            m_bSeen = true;
            m_nLastPosition = musicPosition;
            m_nLastAdvance = timerMicroseconds;
            m_nLastAdvanceReal = realMicroseconds;
        }
        const bool ended = musicLength != 0 && musicPosition >= musicLength &&
                           musicPosition < IntroInvitApp::s_nStopSamples;
        const Int64U still =
            realMicroseconds > m_nLastAdvanceReal ? realMicroseconds - m_nLastAdvanceReal : 0;
        const bool stalled = still >= (m_bMoved ? s_nStallMicroseconds : s_nStartMicroseconds);
        if (!ended && !stalled)
            return musicPosition;
        m_bOnTimer = true;
    }
    const Int64U since = timerMicroseconds - m_nLastAdvance;
    const Int64U samples = Int64U(m_nLastPosition) + IntroInvitApp::SamplesFromMicroseconds(since);
    // Clamps instead of wrapping, so a very long run cannot jump back to the start.
    return samples > 0xFFFFFFFFull ? 0xFFFFFFFFu : Int32U(samples);
}
