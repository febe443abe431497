#include "InputFixture.h"

#include "core/Exception.h"
#include "input/KeyTranslation.h"
#include "input/KeyboardController.h"
#include "input/MouseController.h"

#include <ostream>
#include <string>
#include <vector>

namespace
{

struct KeyStep
{
    SDL_Scancode scancode;
    bool down;
    Int32U key;
    Int32U virtualKey;
    Byte character;
    Int32U modifiers; // after the event
};

constexpr bool Down = true;
constexpr bool Up = false;

const KeyStep s_keySteps[] = {
    {SDL_SCANCODE_ESCAPE, Down, 1, 0x1B, 27, 0},
    {SDL_SCANCODE_ESCAPE, Up, 1, 0x1B, 27, 0},
    {SDL_SCANCODE_A, Down, 30, 'A', 'a', 0},
    {SDL_SCANCODE_A, Up, 30, 'A', 'a', 0},
    // Shift alone leaves nothing behind.
    {SDL_SCANCODE_LSHIFT, Down, 42, 0x10, 0, 1},
    {SDL_SCANCODE_LSHIFT, Up, 42, 0x10, 0, 0},
    // Letters follow shift; other characters stay unshifted.
    {SDL_SCANCODE_LSHIFT, Down, 42, 0x10, 0, 1},
    {SDL_SCANCODE_A, Down, 30, 'A', 'A', 1},
    {SDL_SCANCODE_1, Down, 2, '1', '1', 1},
    {SDL_SCANCODE_LSHIFT, Up, 42, 0x10, 0, 0},
    {SDL_SCANCODE_A, Up, 30, 'A', 'a', 0},
    {SDL_SCANCODE_RSHIFT, Down, 54, 0x10, 0, 1},
    {SDL_SCANCODE_Z, Down, 44, 'Z', 'Z', 1},
    {SDL_SCANCODE_RSHIFT, Up, 54, 0x10, 0, 0},
    {SDL_SCANCODE_Z, Up, 44, 'Z', 'z', 0},
    {SDL_SCANCODE_UP, Down, 200, 38, 0, 0},
    {SDL_SCANCODE_LEFT, Down, 203, 37, 0, 0},
    {SDL_SCANCODE_RIGHT, Down, 205, 39, 0, 0},
    {SDL_SCANCODE_DOWN, Down, 208, 40, 0, 0},
    {SDL_SCANCODE_KP_ENTER, Down, 156, 13, 13, 0},
    {SDL_SCANCODE_F1, Down, 59, 0x70, 0, 0},
    {SDL_SCANCODE_LCTRL, Down, 29, 0x11, 0, 2},
    {SDL_SCANCODE_LALT, Down, 56, 0x12, 0, 6},
    {SDL_SCANCODE_LSHIFT, Down, 42, 0x10, 0, 7},
    {SDL_SCANCODE_LCTRL, Up, 29, 0x11, 0, 5},
    {SDL_SCANCODE_LALT, Up, 56, 0x12, 0, 1},
    {SDL_SCANCODE_LSHIFT, Up, 42, 0x10, 0, 0},
    {SDL_SCANCODE_RCTRL, Down, 157, 0x11, 0, 2},
    {SDL_SCANCODE_RCTRL, Up, 157, 0x11, 0, 0},
    {SDL_SCANCODE_RALT, Down, 184, 0x12, 0, 4},
    {SDL_SCANCODE_RALT, Up, 184, 0x12, 0, 0},
};

struct ReadKey
{
    Int32U state;
    Int32U key;

    bool operator==(const ReadKey&) const = default;
};

void PrintTo(const ReadKey& read, std::ostream* out)
{
    *out << (read.state == 0 ? "down " : "up ") << read.key;
}

using Keys = std::vector<ReadKey>;

Keys Drain(KeyboardController& keyboard)
{
    Keys keys;
    KeyboardEvent event;
    while (keyboard.ReadEvent(event))
        keys.push_back({event.state, event.key});
    return keys;
}

template <class Action>
void ExpectRunTimeException(const Action& action, const char* message)
{
    try
    {
        action();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    }
    catch (const RunTimeException& e)
    {
        EXPECT_EQ(e.GetMessage(), message);
    }
}

} // namespace

using KeyboardControllerTest = InputFixture;

TEST_F(KeyboardControllerTest, TranslatesEachKeyEventAndTracksModifiers)
{
    KeyboardController keyboard(&m_window);
    SetFocus(true);
    ASSERT_TRUE(keyboard.IsAcquired());
    KeyboardEvent event;
    for (const KeyStep& step : s_keySteps)
    {
        SCOPED_TRACE(SDL_GetScancodeName(step.scancode) + std::string(step.down ? " down" : " up"));
        PushKey(step.scancode, step.down);
        ASSERT_TRUE(keyboard.ReadEvent(event));
        EXPECT_EQ(event.state, step.down ? 0u : 1u);
        EXPECT_EQ(event.key, step.key);
        EXPECT_EQ(event.virtualKey, step.virtualKey);
        EXPECT_EQ(event.character, step.character);
        EXPECT_EQ(event.name, SDL_GetScancodeName(step.scancode));
        EXPECT_EQ(keyboard.GetModifiers(), step.modifiers);
        EXPECT_FALSE(keyboard.ReadEvent(event));
    }
    Pump();
}

TEST_F(KeyboardControllerTest, IgnoresRepeatsOtherWindowsAndUnknownKeys)
{
    KeyboardController keyboard(&m_window);
    SetFocus(true);
    PushKey(SDL_SCANCODE_A, Down);
    PushKey(SDL_SCANCODE_A, Down, 0, 1);         // auto-repeat: the key's state did not change
    PushKey(SDL_SCANCODE_B, Down, m_nId + 1000); // another window's key
    PushKey(SDL_SCANCODE_F24, Down);             // no set-1 code
    PushKey(SDL_SCANCODE_A, Up);
    EXPECT_EQ(Drain(keyboard), (Keys{{0, 30}, {1, 30}}));
    Pump();
}

TEST_F(KeyboardControllerTest, DeliversBufferedKeysInOrderAndLosesWhatOverflows)
{
    KeyboardController keyboard(&m_window);
    SetFocus(true);
    // 40 records into a 32-record buffer: the first 32 stay, the rest are lost.
    const SDL_Scancode letters[] = {SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D,
                                    SDL_SCANCODE_E, SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H,
                                    SDL_SCANCODE_I, SDL_SCANCODE_J};
    Keys pushed;
    for (int i = 0; i < 40; ++i)
    {
        const SDL_Scancode scancode = letters[i % 10];
        const bool down = (i / 10) % 2 == 0;
        PushKey(scancode, down);
        pushed.push_back({down ? 0u : 1u, TranslateScancode(scancode)});
    }
    pushed.resize(KeyboardController::s_nBufferSize);
    EXPECT_EQ(Drain(keyboard), pushed);

    // The buffer works again once read, also when records arrive between two reads.
    PushKey(SDL_SCANCODE_ESCAPE, Down);
    PushKey(SDL_SCANCODE_ESCAPE, Up);
    KeyboardEvent event;
    ASSERT_TRUE(keyboard.ReadEvent(event));
    EXPECT_EQ(event.key, 1u);
    PushKey(SDL_SCANCODE_SPACE, Down);
    EXPECT_EQ(Drain(keyboard), (Keys{{1, 1}, {0, 57}}));
    Pump();
}

TEST_F(KeyboardControllerTest, LosingFocusUnacquiresUntilTheFocusComesBack)
{
    KeyboardController keyboard(&m_window);
    // A hidden window has no focus: the device cannot be acquired and records nothing.
    EXPECT_TRUE(keyboard.HasDevice());
    EXPECT_FALSE(keyboard.IsAcquired());
    PushKey(SDL_SCANCODE_Q, Down);
    EXPECT_TRUE(Drain(keyboard).empty());

    SetFocus(true);
    EXPECT_TRUE(keyboard.IsAcquired());
    PushKey(SDL_SCANCODE_LSHIFT, Down);
    EXPECT_EQ(Drain(keyboard), (Keys{{0, 42}}));
    EXPECT_EQ(keyboard.GetModifiers(), g_nModifierShift);

    // SDL releases the held keys of a window just before it reports the focus loss.
    PushKey(SDL_SCANCODE_LSHIFT, Up);
    SetFocus(false);
    EXPECT_FALSE(keyboard.IsAcquired());
    PushKey(SDL_SCANCODE_W, Down);
    KeyboardEvent event;
    EXPECT_FALSE(keyboard.ReadEvent(event));
    // The failed read tried to acquire again, in vain while in the background.
    EXPECT_FALSE(keyboard.IsAcquired());
    EXPECT_FALSE(keyboard.ReadEvent(event));

    SetFocus(true);
    EXPECT_TRUE(keyboard.IsAcquired());
    PushKey(SDL_SCANCODE_E, Down);
    // The release taken before the loss arrives; the key pressed in the background never does.
    EXPECT_EQ(Drain(keyboard), (Keys{{1, 42}, {0, 18}}));
    EXPECT_EQ(keyboard.GetModifiers(), 0u);
    Pump();
}

// The run loop reads keys only after it has pumped a whole batch of events, and pumps nothing
// while it loads: the focus notice is handled after the keys that followed the focus event. Keys
// typed once the window has the focus still count; keys before it, or after its loss, do not.
TEST_F(KeyboardControllerTest, KeysAfterTheFocusEventInTheSameBatchArrive)
{
    struct Case
    {
        const char* name;
        std::vector<Uint8> focusEvents; // pushed before the keys, in the same batch
        bool keyBeforeFocus;
        Keys expected;
    };
    const Case cases[] = {
        {"focus gained", {SDL_WINDOWEVENT_FOCUS_GAINED}, false, {{0, 30}, {1, 30}}},
        {"lost and gained again",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
         false,
         {{0, 30}, {1, 30}}},
        {"key before the focus", {SDL_WINDOWEVENT_FOCUS_GAINED}, true, {}},
        {"focus lost", {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KeyboardController keyboard(&m_window);
        if (c.keyBeforeFocus)
            PushKey(SDL_SCANCODE_A, Down);
        for (Uint8 kind : c.focusEvents)
            PushWindowEvent(kind);
        if (!c.keyBeforeFocus)
        {
            PushKey(SDL_SCANCODE_A, Down);
            PushKey(SDL_SCANCODE_A, Up);
        }
        Pump();
        EXPECT_EQ(Drain(keyboard), c.expected);
        SetFocus(false);
    }
}

TEST_F(KeyboardControllerTest, CloseReleasesTheDevice)
{
    KeyboardController keyboard(&m_window);
    MouseController mouse(&m_window);
    SetFocus(true);
    PushKey(SDL_SCANCODE_A, Down);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Pump();
    EXPECT_FALSE(keyboard.HasDevice());
    EXPECT_FALSE(mouse.HasDevice());
    KeyboardEvent event;
    EXPECT_FALSE(keyboard.ReadEvent(event));
    // Focus changes after the close find no device.
    SetFocus(true);
    EXPECT_FALSE(keyboard.IsAcquired());
    // No device holds the input system any more.
    EXPECT_NO_THROW(DirectInput8Device::Instance().Release());
}

TEST_F(KeyboardControllerTest, WindowWithoutNativeWindowGivesNoDevice)
{
    Window window(&m_display);
    DirectInput8Device::Instance().Release();
    KeyboardController keyboard(&window);
    MouseController mouse(&window);
    EXPECT_FALSE(keyboard.HasDevice());
    EXPECT_FALSE(mouse.HasDevice());
    KeyboardEvent key;
    EXPECT_FALSE(keyboard.ReadEvent(key));
    EXPECT_EQ(key.state, 2u);
    MouseEvent motion;
    EXPECT_FALSE(mouse.ReadEvent(motion));
    EXPECT_EQ(motion.type, 3u);
    EXPECT_EQ(window.GetObserverCount(), 2u);
}

TEST(DirectInput8Device, CreateAndReleaseFollowTheDevicesThatHoldIt)
{
    DirectInput8DeviceContent& input = DirectInput8Device::Instance();
    DisplayDevice display(String(""), true, 0, 0, DisplayMode(1024, 768, 60, 32));
    Window window(&display);
    window.Create(WindowConfiguration());

    // Without the input system no device can be made; a failed controller leaves no link.
    ASSERT_EQ(input.GetInterface(), nullptr);
    ExpectRunTimeException([&] { KeyboardController keyboard(&window); },
                           "cannot create keyboard device");
    ExpectRunTimeException([&] { MouseController mouse(&window); }, "cannot create mouse device");
    EXPECT_EQ(window.GetObserverCount(), 0u);

    input.Create();
    InputSystem* system = input.GetInterface();
    ASSERT_NE(system, nullptr);
    input.Create(); // a second call keeps the interface
    EXPECT_EQ(input.GetInterface(), system);
    {
        KeyboardController keyboard(&window);
        EXPECT_TRUE(keyboard.HasDevice());
        ExpectRunTimeException([&] { input.Release(); }, "cannot release DirectInput8 device");
        EXPECT_EQ(input.GetInterface(), nullptr);
        EXPECT_NO_THROW(input.Release()); // the field is clear: nothing left to do
    }
    // The last device gave the old system back; a new one starts cleanly.
    input.Create();
    EXPECT_NE(input.GetInterface(), nullptr);
    EXPECT_NO_THROW(input.Release());
    EXPECT_EQ(input.GetInterface(), nullptr);
}
