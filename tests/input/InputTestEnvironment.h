// Input tests run on an X server of their own: windows of other test programs on the shared
// screen would take the keyboard focus or move the pointer under them. The environment starts
// Xvfb on a free display, points DISPLAY at it, brings up SDL video and stops all three at the end.
#pragma once

#include "display/VideoSubsystem.h"
#include "support/XServer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

class InputTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Made here rather than with the environment, so listing the tests starts no server.
        m_pServer = std::make_unique<XServer>();
        ASSERT_TRUE(m_pServer->IsRunning()) << "Xvfb did not start";
        m_pDisplay = std::make_unique<ScopedDisplay>(*m_pServer);
        ASSERT_TRUE(AcquireVideoSubsystem()) << SDL_GetError();
        m_bVideo = true;
    }

    void TearDown() override
    {
        if (m_bVideo)
            ReleaseVideoSubsystem();
        m_bVideo = false;
        m_pDisplay.reset();
        m_pServer.reset();
    }

private:
    std::unique_ptr<XServer> m_pServer;
    std::unique_ptr<ScopedDisplay> m_pDisplay;
    bool m_bVideo = false;
};
