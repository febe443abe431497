#include "time/VirtualTimer.h"

VirtualTimer::VirtualTimer(Clock& clock, bool start)
    : m_pClock(&clock), m_fScale(1.0f), m_elapsed(0), m_delta(clock.GetSmoothedDeltaTime()),
      m_nState(Stopped)
{
    if (start)
        Start();
}

VirtualTimer::~VirtualTimer()
{
    // A clock destroyed first has already unhooked us; do not touch it then.
    if (IsAttachedTo(m_pClock))
        m_pClock->Detach(this);
}

void VirtualTimer::Start()
{
    m_pClock->Attach(this);
    m_delta = m_pClock->GetSmoothedDeltaTime() * m_fScale;
    m_nState = Running;
}

void VirtualTimer::Update(Clock* /*clock*/, void* /*argument*/)
{
    if (m_nState != Running)
        return;
    m_delta = m_pClock->GetSmoothedDeltaTime() * m_fScale;
    m_elapsed += m_delta;
}
