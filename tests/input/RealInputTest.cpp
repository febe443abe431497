// Input from the X server itself: a shown, focused window, with keys and pointer motion sent by
// xdotool.
#include "InputFixture.h"
#include "X11Window.h"

#include "input/KeyboardController.h"
#include "input/MouseController.h"
#include "support/Process.h"

#include <functional>
#include <string>
#include <vector>

namespace
{

class RealInputTest : public InputFixture
{
protected:
    // Shows and focuses the window as the engine does, after the controllers exist.
    void ShowAndFocus(const std::function<bool()>& ready)
    {
        m_window.Show(true);
        m_window.Focus();
        ASSERT_TRUE(PumpUntil(ready)) << "the window never got the keyboard focus";
    }

    // Pumps the window's events until the condition holds; false after the time is up.
    bool PumpUntil(const std::function<bool()>& condition, Uint32 milliseconds = 30000)
    {
        const Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < milliseconds)
        {
            Pump();
            if (condition())
                return true;
            SDL_Delay(5);
        }
        return false;
    }
};

} // namespace

TEST_F(RealInputTest, EscapeSentToTheWindowArrivesAsScanCodeOne)
{
    KeyboardController keyboard(&m_window);
    ShowAndFocus([&] { return keyboard.IsAcquired(); });

    const unsigned long xid = GetX11WindowId(m_nId);
    ASSERT_NE(xid, 0ul);
    const ProcessResult sent =
        RunProcess("/usr/bin/xdotool", {"key", "--window", std::to_string(xid), "Escape"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;

    std::vector<KeyboardEvent> events;
    ASSERT_TRUE(PumpUntil([&] {
        KeyboardEvent event;
        while (keyboard.ReadEvent(event))
            events.push_back(event);
        return events.size() >= 2;
    }));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].state, 0u);
    EXPECT_EQ(events[0].key, 1u);
    EXPECT_EQ(events[0].virtualKey, 0x1Bu);
    EXPECT_EQ(events[0].name, "Escape");
    EXPECT_EQ(events[1].state, 1u);
    EXPECT_EQ(events[1].key, 1u);
    EXPECT_EQ(keyboard.GetModifiers(), 0u);
}

TEST_F(RealInputTest, AnotherWindowTakingTheFocusUnacquiresTheKeyboard)
{
    KeyboardController keyboard(&m_window);
    ShowAndFocus([&] { return keyboard.IsAcquired(); });

    Window other(&m_display);
    other.Create(WindowConfiguration());
    other.Show(true);
    other.Focus();
    EXPECT_TRUE(PumpUntil([&] {
        while (other.PumpMessage())
        {
        }
        return !keyboard.IsAcquired();
    }));

    // The key goes to the focused window now; ours reads nothing and cannot re-acquire.
    const std::string xid = std::to_string(GetX11WindowId(m_nId));
    const ProcessResult sent = RunProcess("/usr/bin/xdotool", {"key", "--window", xid, "a"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    KeyboardEvent event;
    EXPECT_FALSE(PumpUntil(
        [&] {
            while (other.PumpMessage())
            {
            }
            return keyboard.ReadEvent(event);
        },
        500));
    EXPECT_FALSE(keyboard.IsAcquired());
}

TEST_F(RealInputTest, CursorPositionIsInClientPixels)
{
    MouseController mouse(&m_window);
    ShowAndFocus([&] { return mouse.IsAcquired(); });
    const std::string xid = std::to_string(GetX11WindowId(m_nId));

    // The pointer starts in the middle of the screen, inside the centred window.
    const struct
    {
        int x, y;
    } targets[] = {{0, 0}, {37, 21}, {319, 239}, {0, 0}};
    for (const auto& target : targets)
    {
        SCOPED_TRACE(std::to_string(target.x) + "," + std::to_string(target.y));
        // Moved as a device would (a warp makes no relative motion, so no record).
        const ProcessResult moved =
            RunProcess("/usr/bin/xdotool", {"mousemove", "--window", xid, std::to_string(target.x),
                                            std::to_string(target.y)});
        ASSERT_EQ(moved.exitCode, 0) << moved.err;
        MouseEvent last;
        ASSERT_TRUE(PumpUntil([&] {
            MouseEvent event;
            while (mouse.ReadEvent(event))
                last = event;
            return last.type == 2 && last.x == target.x && last.y == target.y;
        })) << "last event at "
            << last.x << "," << last.y;
    }

    // Read after the pointer left the window, a record reports where the cursor is now, in
    // the same client coordinates.
    SDL_Window* native = SDL_GetWindowFromID(m_nId);
    int left = 0, top = 0;
    SDL_GetWindowPosition(native, &left, &top);
    ASSERT_GT(left, 10);
    ASSERT_GT(top, 10);
    ASSERT_EQ(RunProcess("/usr/bin/xdotool", {"mousemove", "--window", xid, "5", "5"}).exitCode, 0);
    ASSERT_TRUE(PumpUntil([&] {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        return SDL_GetMouseFocus() == native && x == 5 && y == 5;
    }));
    ASSERT_EQ(RunProcess("/usr/bin/xdotool", {"mousemove", "3", "4"}).exitCode, 0);
    ASSERT_TRUE(PumpUntil([&] { return SDL_GetMouseFocus() == nullptr; }));
    MouseEvent event;
    ASSERT_TRUE(mouse.ReadEvent(event));
    EXPECT_EQ(event.x, 3 - left);
    EXPECT_EQ(event.y, 4 - top);
}
