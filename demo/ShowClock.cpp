#include "demo/ShowClock.h"

#include "demo/IntroInvitApp.h"

Int32U ShowClock::Update(Int32U musicPosition, Int32U musicLength, bool playing,
                         Int64U timerMicroseconds)
{
    if (!m_bOnTimer)
    {
        if (!m_bSeen || musicPosition != m_nLastPosition || !playing)
        {
            m_bSeen = true;
            m_nLastPosition = musicPosition;
            m_nLastAdvance = timerMicroseconds;
        }
        const bool ended = musicLength != 0 && musicPosition >= musicLength &&
                           musicPosition < IntroInvitApp::kStopSamples;
        const bool stalled = timerMicroseconds - m_nLastAdvance >= kStallMicroseconds;
        if (!ended && !stalled)
            return musicPosition;
        m_bOnTimer = true;
    }
    const Int64U since = timerMicroseconds - m_nLastAdvance;
    const Int64U samples = Int64U(m_nLastPosition) + IntroInvitApp::SamplesFromMicroseconds(since);
    return samples > 0xFFFFFFFFull ? 0xFFFFFFFFu : Int32U(samples);
}
