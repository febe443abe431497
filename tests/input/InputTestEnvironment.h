// Input tests run on an X server of their own: windows of other test programs on the shared
// screen would take the keyboard focus or move the pointer under them. The environment starts
// Xvfb on a free display, points DISPLAY at it, brings up SDL video and stops both at the end.
#pragma once

#include "display/VideoSubsystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class InputTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        m_server = fork();
        ASSERT_GE(m_server, 0);
        if (m_server == 0)
        {
            close(fds[0]);
            // Quiet: it reports every display number it finds taken before it settles.
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0)
                dup2(quiet, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the display number it chose once it accepts connections.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        m_display = ":" + number;
        setenv("DISPLAY", m_display.c_str(), 1);
        ASSERT_TRUE(AcquireVideoSubsystem()) << SDL_GetError();
    }

    void TearDown() override
    {
        ReleaseVideoSubsystem();
        if (m_server > 0)
        {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
            m_server = -1;
        }
    }

    const std::string& GetDisplay() const { return m_display; }

private:
    pid_t m_server = -1;
    std::string m_display;
};
