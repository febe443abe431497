// A window on the test's own X server, the input system, and helpers that feed SDL synthetic
// events. SDL_PushEvent runs the event watches, so the controllers see these events exactly as
// they see real ones. The window stays hidden unless a test shows it: a hidden window never
// receives the real keyboard focus, so only the pushed focus events decide whether the devices
// may be acquired.
#pragma once

#include "display/DisplayDevice.h"
#include "display/Window.h"
#include "input/DirectInput8Device.h"

#include <SDL.h>
#include <gtest/gtest.h>

class InputFixture : public ::testing::Test
{
protected:
    InputFixture()
        : m_display(String(""), true, 0, 0, DisplayMode(1024, 768, 60, 32)), m_window(&m_display)
    {
    }

    void SetUp() override
    {
        DirectInput8Device::Instance().Create();
        WindowConfiguration configuration;
        configuration.SetSize(320, 240);
        m_window.Create(configuration);
        m_nId = m_window.GetNativeId();
        ASSERT_NE(m_nId, 0u);
        Pump();
    }

    void TearDown() override
    {
        m_window.Destroy();
        DirectInput8Device::Instance().Release();
    }

    // Hands every pending event of the window to it, as the run loop does.
    void Pump()
    {
        while (m_window.PumpMessage())
        {
        }
    }

    void PushWindowEvent(Uint8 kind)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = m_nId;
        event.window.event = kind;
        SDL_PushEvent(&event);
    }

    void SetFocus(bool focused)
    {
        PushWindowEvent(focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
        Pump();
    }

    void PushKey(SDL_Scancode scancode, bool down, Int32U windowId = 0, Uint8 repeat = 0)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = windowId ? windowId : m_nId;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        SDL_PushEvent(&event);
    }

    void PushMotion(Sint32 dx, Sint32 dy, Int32U windowId = 0)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = windowId ? windowId : m_nId;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        SDL_PushEvent(&event);
    }

    void PushWheel(Sint32 steps, bool flipped = false)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = m_nId;
        event.wheel.y = steps;
        event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&event);
    }

    void PushButton(Uint8 button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = m_nId;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }

    DisplayDevice m_display;
    Window m_window;
    Int32U m_nId = 0;
};
