/*
 * Feeds synthetic SDL mouse events to a MouseController and checks the records it hands back. The
 * event tests attach a controller to the fixture's window and give that window the focus before
 * they expect input, because a controller without focus records nothing. ReadEvent then returns
 * one buffered record per call and false once the buffer is empty. The last test needs no window:
 * it compares the static show/hide counter with SDL's own cursor state.
 */
#include "InputFixture.h"

#include "input/MouseController.h"

#include <functional>
#include <string>
#include <vector>

namespace
{

struct MouseExpectation
{
    // 0 is a button press, 1 a release and 2 motion or wheel; button stays 0 for type 2.
    Int32U type;
    Int32U button;
    Int32 dx, dy, dz;
    // Running total of all wheel steps so far, while dz holds only the change in this record.
    Int32 wheel;
};

struct MouseStep
{
    const char* what;
    // Runs when the loop reaches the step, not while the table is being built.
    std::function<void()> push;
    // Empty when the pushed input must leave no record.
    std::vector<MouseExpectation> events;
};

} // namespace

using MouseControllerTest = InputFixture;

TEST_F(MouseControllerTest, MapsAxesButtonsAndWheelToTheirOffsets)
{
    const Int32U other = m_nId + 1000;
    // The order of the rows matters because the wheel total carries over: 0 + 120 = 120, then 120
    // - 240 = -120, then -120 - 120 = -240. The button rows after it still report -240.
    const std::vector<MouseStep> steps = {
        {"x motion", [this]() { PushMotion(5, 0); }, {{2, 0, 5, 0, 0, 0}}},
        {"y motion", [this]() { PushMotion(0, -3); }, {{2, 0, 0, -3, 0, 0}}},
        // One record per axis, x first; each event carries only its own axis.
        {"diagonal", [this]() { PushMotion(2, 4); }, {{2, 0, 2, 0, 0, 0}, {2, 0, 0, 4, 0, 0}}},
        {"no motion", [this]() { PushMotion(0, 0); }, {}},
        {"other window", [this, other]() { PushMotion(7, 7, other); }, {}},
        {"wheel up", [this]() { PushWheel(1); }, {{2, 0, 0, 0, 120, 120}}},
        {"wheel down", [this]() { PushWheel(-2); }, {{2, 0, 0, 0, -240, -120}}},
        {"flipped wheel", [this]() { PushWheel(1, true); }, {{2, 0, 0, 0, -120, -240}}},
        {"left",
         [this]() {
             PushButton(SDL_BUTTON_LEFT, true);
             PushButton(SDL_BUTTON_LEFT, false);
         },
         {{0, 12, 0, 0, 0, -240}, {1, 12, 0, 0, 0, -240}}},
        {"right", [this]() { PushButton(SDL_BUTTON_RIGHT, true); }, {{0, 13, 0, 0, 0, -240}}},
        {"middle", [this]() { PushButton(SDL_BUTTON_MIDDLE, true); }, {{0, 14, 0, 0, 0, -240}}},
        {"first extra", [this]() { PushButton(SDL_BUTTON_X1, false); }, {{1, 15, 0, 0, 0, -240}}},
        // The standard format has four buttons.
        {"second extra", [this]() { PushButton(SDL_BUTTON_X2, true); }, {}},
    };

    MouseController mouse(&m_window);
    SetFocus(true);
    ASSERT_TRUE(mouse.IsAcquired());
    // One event object for every read: nothing of a previous event may stay in it.
    MouseEvent event;
    for (const MouseStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.push();
        for (const MouseExpectation& expected : step.events)
        {
            ASSERT_TRUE(mouse.ReadEvent(event));
            EXPECT_EQ(event.type, expected.type);
            EXPECT_EQ(event.button, expected.button);
            EXPECT_EQ(event.dx, expected.dx);
            EXPECT_EQ(event.dy, expected.dy);
            EXPECT_EQ(event.dz, expected.dz);
            EXPECT_EQ(event.wheel, expected.wheel);
        }
        // Catches a surplus record here, before it could be taken for the first one of the next
        // step.
        EXPECT_FALSE(mouse.ReadEvent(event));
    }
    Pump();
}

TEST_F(MouseControllerTest, BufferHoldsSixtyFourRecordsAndLosesTheRest)
{
    MouseController mouse(&m_window);
    SetFocus(true);
    // Each motion has its own dx, so dx == count below proves that records 1 to 64 survive in
    // order and that 65 to 70 are the lost ones.
    for (Int32 i = 1; i <= 70; ++i)
        PushMotion(i, 0);
    MouseEvent event;
    Int32 count = 0;
    while (mouse.ReadEvent(event))
    {
        ++count;
        EXPECT_EQ(event.dx, count);
    }
    EXPECT_EQ(count, 64);
    // An overflow must not block the buffer: once drained, it accepts new records again.
    PushWheel(1);
    ASSERT_TRUE(mouse.ReadEvent(event));
    EXPECT_EQ(event.dz, 120);
    Pump();
}

TEST_F(MouseControllerTest, LosingFocusStopsTheMouse)
{
    MouseController mouse(&m_window);
    EXPECT_FALSE(mouse.IsAcquired());
    SetFocus(true);
    EXPECT_TRUE(mouse.IsAcquired());
    SetFocus(false);
    EXPECT_FALSE(mouse.IsAcquired());
    PushMotion(3, 3);
    PushButton(SDL_BUTTON_LEFT, true);
    MouseEvent event;
    EXPECT_FALSE(mouse.ReadEvent(event));
    // Regaining the focus must not bring back what was pushed in the background.
    SetFocus(true);
    EXPECT_FALSE(mouse.ReadEvent(event));
    Pump();
}

TEST(MouseCursor, ShowCursorNestsLikeADisplayCounter)
{
    // ShowCursor returns the count after its change, so subtracting the 1 just added gives the
    // starting value without assuming what it is.
    const Int32 start = MouseController::ShowCursor(true) - 1;
    MouseController::ShowCursor(false); // back to the start
    const struct
    {
        bool show;
        Int32 count;
    } steps[] = {{false, start - 1}, {false, start - 2}, {true, start - 1}, {true, start}};
    for (const auto& step : steps)
    {
        EXPECT_EQ(MouseController::ShowCursor(step.show), step.count);
        // The cursor is visible only while the count is at least 0. From a start of 0, two hides
        // reach -2, and the first show gives -1, which still hides it.
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), step.count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
}
