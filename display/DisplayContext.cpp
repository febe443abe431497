#include "display/DisplayContext.h"

#include "display/Window.h"

DisplayContext::DisplayContext(Window* window) : m_pWindow(window)
{
    if (m_pWindow)
        m_pWindow->Attach(this);
}

DisplayContext::~DisplayContext()
{
    if (m_pWindow)
        m_pWindow->Detach(this);
}

void DisplayContext::OnDetach(Window* window)
{
    if (window == m_pWindow)
        m_pWindow = nullptr;
}
