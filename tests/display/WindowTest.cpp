/*
 * Drives real SDL windows and checks their placement, full-screen fallback, event translation,
 * icon and teardown. Most event tests push events into SDL's queue, call PumpMessage until it
 * returns false, and compare what the attached recorder noted with the expected notifications. The
 * X server tests cause the changes through a separate X connection instead, so they must wait for
 * the events to arrive. A private X server may start or end only while SDL video is down, so
 * windows and devices have to be gone before it is.
 */
#include "DisplayTestSupport.h"
#include "XHelpers.h"
#include "support/Process.h"

#include "core/Exception.h"
#include "display/DeviceSelection.h"
#include "display/DisplayDevice.h"
#include "display/Window.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace
{
// The value -1 marks a field that was not read, so a failed read does not pass for a size or
// position the tests expect.
struct XGeometry
{
    int x = -1, y = -1, width = -1, height = -1;
};

// What xwininfo, an outside X client, reads for the window.
XGeometry ReadWithXwininfo(unsigned long xid)
{
    XGeometry geometry;
    if (xid == 0)
        return geometry; // xwininfo would wait for a click
    const ProcessResult result = RunProcess("/usr/bin/xwininfo", {"-id", std::to_string(xid)});
    // Finds the first occurrence of the label and converts the number after it. atoi skips the
    // blanks, accepts a minus sign, so a position such as -88 survives, and stops at the end of
    // the digits. A label that is absent from the output gives -1.
    auto field = [&](const char* label) {
        const size_t at = result.out.find(label);
        return at == std::string::npos ? -1
                                       : std::atoi(result.out.c_str() + at + std::strlen(label));
    };
    geometry.x = field("Absolute upper-left X:");
    geometry.y = field("Absolute upper-left Y:");
    geometry.width = field("Width:");
    geometry.height = field("Height:");
    return geometry;
}

// Leaves the icon and the bits per pixel at their defaults; a test that needs other values sets
// them on the returned object.
WindowConfiguration Configuration(Int32U width, Int32U height, bool fullScreen = false)
{
    WindowConfiguration configuration;
    configuration.SetTitle("display test");
    configuration.SetSize(width, height);
    configuration.SetFullScreen(fullScreen);
    return configuration;
}

// Only queues the event: the native window is not moved, resized or closed by it, and the Window
// sees it at a later PumpMessage. SDL_PushEvent returns 1 when the event was queued and 0 when a
// filter dropped it. A failed ASSERT here leaves this helper, not the calling test.
void PushWindowEvent(Int32U windowId, Uint8 kind, Sint32 data1 = 0, Sint32 data2 = 0)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// An input event addressed to a window, used to see that pumping takes it from the queue without
// raising a notification.
void PushKey(Int32U windowId)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = windowId;
    event.key.keysym.scancode = SDL_SCANCODE_A;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// SDL's queue as it stands, without taking anything.
std::vector<SDL_Event> PeekQueue()
{
    // Room for 256 events; a longer queue would be cut off there. An error, reported as a negative
    // count, gives an empty result.
    std::vector<SDL_Event> events(256);
    const int count = SDL_PeepEvents(events.data(), int(events.size()), SDL_PEEKEVENT,
                                     SDL_FIRSTEVENT, SDL_LASTEVENT);
    events.resize(count > 0 ? size_t(count) : 0);
    return events;
}

// A window on a device at the monitor origin with the given current mode.
struct TestWindow
{
    // Declared before the window because the window's constructor takes its address, and destroyed
    // after it for the same reason.
    DisplayDevice device;
    Window window;
    EventRecorder recorder;

    // The device is built by hand and not enumerated, so expected positions follow from these
    // numbers whatever the size of the real screen.
    TestWindow(Int32U modeWidth = 1920, Int32U modeHeight = 1080, Int32 left = 0, Int32 top = 0)
        : device("test monitor", true, left, top, DisplayMode(modeWidth, modeHeight, 60, 32)),
          window(&device)
    {
        // Attached by address, so a TestWindow has to stay where it was constructed.
        window.Attach(&recorder);
    }
};
} // namespace

// 640 x 480 on a 1024 x 768 screen: centred at (192, 144) with a client area of exactly
// 640 x 480, read back through SDL and, under X, by xwininfo.
TEST(WindowTest, OpensHiddenAndCentredWithTheExactClientArea)
{
    // Declared first so that it is destroyed last, after the device list and the window.
    std::unique_ptr<PrivateXServer> server;
    const bool x11 = IsX11Driver();
    if (x11)
    {
        ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        server = std::make_unique<PrivateXServer>("1024x768x24");
        ASSERT_TRUE(server->IsRunning());
    }
    List<DisplayDevice*> devices;
    DisplayDevice::Enumerate(devices);
    DisplayDevice* device = SelectDevice(devices);
    ASSERT_NE(device, nullptr);
    // The expected position depends on this width: (1024 - 640) / 2 = 192. Stopping here separates
    // a wrong screen from wrong centring.
    ASSERT_EQ(device->GetCurrentMode().width, 1024u);
    {
        // The inner scope ends the window before its device is deleted and before the check below
        // that SDL video is down.
        Window window(device);
        window.Create(Configuration(640, 480));
        ASSERT_NE(window.GetHandle(), nullptr);
        EXPECT_FALSE(window.IsVisible());
        EXPECT_TRUE(SDL_GetWindowFlags(window.GetHandle()) & SDL_WINDOW_HIDDEN);
        EXPECT_EQ(window.GetWidth(), 640u);
        EXPECT_EQ(window.GetHeight(), 480u);
        int x = 0, y = 0, width = 0, height = 0;
        SDL_GetWindowPosition(window.GetHandle(), &x, &y);
        SDL_GetWindowSize(window.GetHandle(), &width, &height);
        EXPECT_EQ(x, 192);
        EXPECT_EQ(y, 144);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        if (x11)
        {
            // SDL may answer from its own record of the window, so the X server is asked as well,
            // through a separate process.
            const XGeometry geometry = ReadWithXwininfo(GetXWindowId(window.GetHandle()));
            EXPECT_EQ(geometry.x, 192);
            EXPECT_EQ(geometry.y, 144);
            EXPECT_EQ(geometry.width, 640);
            EXPECT_EQ(geometry.height, 480);
        }
    }
    DeleteDevicesExcept(devices, static_cast<DisplayDevice*>(nullptr));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// The offsets are taken from the device's origin and are signed.
TEST(WindowTest, PlacesTheWindowFromTheDeviceOriginWithSignedOffsets)
{
    struct Case
    {
        Int32 left, top;
        Int32U width, height;
        Int32 x, y;
    };
    // The first row is 1280 + (1024 - 640) / 2 = 1472 across and (768 - 480) / 2 = 144 down. In
    // the second the window is larger than the mode: (1024 - 1200) / 2 = -88 and (768 - 900) / 2 =
    // -66. In unsigned 32-bit arithmetic 1024 - 1200 would wrap, and half of it would be
    // 2147483560.
    const Case cases[] = {
        {1280, 0, 640, 480, 1472, 144},
        {0, 0, 1200, 900, -88, -66},
    };
    for (const Case& c : cases)
    {
        TestWindow test(1024, 768, c.left, c.top);
        test.window.Create(Configuration(c.width, c.height));
        EXPECT_EQ(test.window.GetX(), c.x);
        EXPECT_EQ(test.window.GetY(), c.y);
        int x = 0, y = 0;
        SDL_GetWindowPosition(test.window.GetHandle(), &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        if (IsX11Driver())
        {
            const XGeometry geometry = ReadWithXwininfo(GetXWindowId(test.window.GetHandle()));
            EXPECT_EQ(geometry.x, c.x);
            EXPECT_EQ(geometry.y, c.y);
            EXPECT_EQ(geometry.width, int(c.width));
        }
    }
}

// Checked in a fresh process, where no window was created before.
TEST(WindowTest, ClassNamesCountFromOneAcrossCreates)
{
    // The threadsafe style runs the test binary again for this one death test, so the name counter
    // starts fresh. The other style forks the current process and would inherit a counter already
    // advanced by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child prints one digit per check, in the order they are made, and the parent matches
    // them on stderr. A failure thus shows its cause: 1101 would mean that the second Create did
    // not yield the name ending in 2.
    EXPECT_EXIT(
        {
            TestWindow test;
            test.window.Create(Configuration(64, 64));
            const bool first = test.window.GetClassName() == "WindowClassName-1";
            // The X class desktops show is the program's name.
            const bool hint = !IsX11Driver() || GetXClassName(test.window.GetHandle()) ==
                                                    program_invocation_short_name;
            test.window.Create(Configuration(64, 64)); // destroys the first, registers anew
            const bool second = test.window.GetClassName() == "WindowClassName-2";
            test.window.Destroy();
            const bool cleared = test.window.GetClassName() == "";
            std::fprintf(stderr, "%d%d%d%d\n", first, hint, second, cleared);
            std::exit(first && hint && second && cleared ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "1111");
}

TEST(WindowTest, RefusedFullScreenFallsBackToACentredWindow)
{
    // No display offers 123 x 77, nor the desktop size at 16 bits per pixel.
    SDL_DisplayMode desktop{};
    // The desktop mode can be read only while video is up. The acquire is paired with a release at
    // once, so the windows below take their own hold on video.
    ASSERT_TRUE(AcquireVideoSubsystem());
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    ReleaseVideoSubsystem();

    TestWindow refusedSize(1024, 768);
    refusedSize.window.Create(Configuration(123, 77, true));
    EXPECT_FALSE(refusedSize.window.IsFullScreen());
    EXPECT_FALSE(SDL_GetWindowFlags(refusedSize.window.GetHandle()) & SDL_WINDOW_FULLSCREEN);
    // Centred on the device's mode, with the odd remainders dropped: 901 / 2 = 450 and 691 / 2 =
    // 345.
    EXPECT_EQ(refusedSize.window.GetX(), (1024 - 123) / 2);
    EXPECT_EQ(refusedSize.window.GetY(), (768 - 77) / 2);

    TestWindow refusedDepth(1024, 768);
    // The size is one the desktop does offer, so the depth alone causes the refusal.
    WindowConfiguration shallow = Configuration(Int32U(desktop.w), Int32U(desktop.h), true);
    shallow.SetBitsPerPixel(16);
    refusedDepth.window.Create(shallow);
    EXPECT_FALSE(refusedDepth.window.IsFullScreen());

    // The desktop's own mode is always available.
    TestWindow accepted(Int32U(desktop.w), Int32U(desktop.h));
    // Device mode and requested size both equal the desktop's, so the request can be met on
    // whatever screen the test runs.
    accepted.window.Create(Configuration(Int32U(desktop.w), Int32U(desktop.h), true));
    EXPECT_TRUE(accepted.window.IsFullScreen());
    EXPECT_TRUE(SDL_GetWindowFlags(accepted.window.GetHandle()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(accepted.window.GetX(), 0);
    EXPECT_EQ(accepted.window.GetY(), 0);
    EXPECT_EQ(accepted.window.GetSavedDisplayMode().width, Int32U(desktop.w));
}

// Native window events become the engine's notifications with their data, in order.
TEST(WindowTest, TranslatesWindowEventsIntoNotifications)
{
    TestWindow test;
    test.window.Create(Configuration(320, 240));
    // Creating a window can queue events of its own. They are pumped and forgotten first, so that
    // the counts and the order below cover the pushed events alone.
    DrainWindow(test.window);
    test.recorder.events.clear();

    const Int32U id = test.window.GetNativeId();
    PushWindowEvent(id, SDL_WINDOWEVENT_MOVED, 30, 40);
    PushWindowEvent(id, SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200);
    // Together with the SIZE_CHANGED before it this yields a single Resize, so observers are not
    // told twice about one change.
    PushWindowEvent(id, SDL_WINDOWEVENT_RESIZED, 300, 200);
    PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(id, SDL_WINDOWEVENT_EXPOSED);
    PushKey(id);
    PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(id, SDL_WINDOWEVENT_CLOSE);
    int taken = 0;
    while (test.window.PumpMessage())
        ++taken;
    EXPECT_EQ(taken, 8); // one event per call, input included

    // Eight events give seven notifications: the move one, the two size events one together, each
    // focus change two, the close one, and the exposure and the key none. Activate comes before
    // the focus notification in both directions.
    const std::vector<WindowEvent> expected = {
        WindowEvent::Move,        WindowEvent::Resize,   WindowEvent::Activate,
        WindowEvent::FocusGained, WindowEvent::Activate, WindowEvent::FocusLost,
        WindowEvent::Close,
    };
    ASSERT_EQ(test.recorder.Kinds(), expected);
    // The recorder copies position and size during the notification, so these values show that the
    // window had updated itself before it told its observers.
    EXPECT_EQ(test.recorder.events[0].x, 30);
    EXPECT_EQ(test.recorder.events[0].y, 40);
    EXPECT_EQ(test.recorder.events[1].width, 300u);
    EXPECT_EQ(test.recorder.events[1].height, 200u);
    EXPECT_EQ(test.window.GetWidth(), 300u);
    EXPECT_NE(test.window.GetHandle(), nullptr); // a close request destroys nothing
    EXPECT_EQ(test.window.GetEvent(), WindowEvent::Close);
}

TEST(WindowTest, LeavesOtherWindowsEventsQueued)
{
    // Both windows share SDL's single queue, so a pump has to pick out its own window's events.
    TestWindow a, b;
    a.window.Create(Configuration(64, 64));
    b.window.Create(Configuration(64, 64));
    DrainWindow(a.window);
    DrainWindow(b.window);
    a.recorder.events.clear();
    b.recorder.events.clear();

    PushWindowEvent(b.window.GetNativeId(), SDL_WINDOWEVENT_CLOSE);
    PushKey(b.window.GetNativeId());
    PushWindowEvent(a.window.GetNativeId(), SDL_WINDOWEVENT_MOVED, 5, 6);
    // Carries the id of window a, yet must stay queued: a matching id is not enough for an event
    // of a kind the window does not handle.
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    user.user.windowID = a.window.GetNativeId();
    ASSERT_EQ(SDL_PushEvent(&user), 1);

    // The two events for b were pushed before a's move, so they must neither be taken nor keep a's
    // pump from reaching its own event.
    while (a.window.PumpMessage())
    {
    }
    EXPECT_EQ(a.recorder.Kinds(), std::vector<WindowEvent>{WindowEvent::Move});
    const std::vector<SDL_Event> left = PeekQueue();
    int ofB = 0, users = 0;
    for (const SDL_Event& event : left)
    {
        ofB += (event.type == SDL_WINDOWEVENT && event.window.windowID == b.window.GetNativeId()) ||
               (event.type == SDL_KEYDOWN && event.key.windowID == b.window.GetNativeId());
        users += event.type == SDL_USEREVENT;
    }
    // The close and the key press for b are both still there after a's pump has run dry.
    EXPECT_EQ(ofB, 2);
    EXPECT_EQ(users, 1);

    while (b.window.PumpMessage())
    {
    }
    EXPECT_EQ(b.recorder.Kinds(), std::vector<WindowEvent>{WindowEvent::Close});
    // Neither window's pump takes the user event, so the test removes it itself.
    SDL_FlushEvent(SDL_USEREVENT);
}

TEST(WindowTest, PumpsOnlyOnTheMainThreadAndNeverWaits)
{
    TestWindow test;
    EXPECT_FALSE(test.window.PumpMessage()); // no native window yet
    test.window.Create(Configuration(64, 64));
    DrainWindow(test.window);
    EXPECT_FALSE(test.window.PumpMessage()); // empty queue: false at once

    PushWindowEvent(test.window.GetNativeId(), SDL_WINDOWEVENT_CLOSE);
    // Starts as true so that the check below can pass only if the other thread's call really
    // returned false. The join orders that write before the read.
    bool fromOtherThread = true;
    std::thread other([&] { fromOtherThread = test.window.PumpMessage(); });
    other.join();
    EXPECT_FALSE(fromOtherThread);
    // The recorder was not cleared after Create, so this also shows that opening a hidden window
    // notifies nobody.
    EXPECT_TRUE(test.recorder.events.empty());
    EXPECT_TRUE(test.window.PumpMessage()); // the event waited for the main thread
    EXPECT_EQ(test.recorder.Kinds(), std::vector<WindowEvent>{WindowEvent::Close});
}

// A process-level quit request (SIGINT/SIGTERM arrive as SDL_QUIT) closes like the window's
// own close button.
TEST(WindowTest, AQuitRequestIsACloseRequest)
{
    TestWindow test;
    test.window.Create(Configuration(64, 64));
    DrainWindow(test.window);
    test.recorder.events.clear();
    // A quit event carries no window id, so it has to be accepted without the id match that other
    // events need.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    while (test.window.PumpMessage())
    {
    }
    EXPECT_EQ(test.recorder.Kinds(), std::vector<WindowEvent>{WindowEvent::Close});
}

TEST(WindowTest, DestroyGivesEverythingBackAndCanRepeat)
{
    TestWindow test;
    test.window.Create(Configuration(64, 64));
    const Int32U id = test.window.GetNativeId();
    // Left in the queue while its window is destroyed; the last check shows that it never reaches
    // the recorder.
    PushWindowEvent(id, SDL_WINDOWEVENT_MOVED, 1, 2);
    test.window.Destroy();
    EXPECT_EQ(test.window.GetHandle(), nullptr);
    EXPECT_EQ(test.window.GetNativeId(), 0u);
    EXPECT_EQ(test.window.GetWidth(), 0u);
    EXPECT_EQ(test.window.GetHeight(), 0u);
    EXPECT_EQ(test.window.GetClassName(), "");
    EXPECT_FALSE(test.window.PumpMessage());
    // Destroy also gives up the window's hold on SDL video. A test that starts a private X server
    // next relies on video being down.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    test.window.Destroy(); // a second Destroy finds nothing to give back
    EXPECT_TRUE(test.recorder.events.empty());
}

// ---- X server interactions: the window as other X clients see and drive it ----

// Each runs on an X server of its own, so that windows of tests running in parallel cannot
// take the focus or stack over its window.
class WindowXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp and keeps the test body from running, but TearDown still runs,
        // then with a null server, which reset accepts.
        if (!IsX11Driver())
            GTEST_SKIP() << "needs an X server";
        ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        m_server = std::make_unique<PrivateXServer>("1280x1024x24");
        ASSERT_TRUE(m_server->IsRunning());
    }

    // Runs after the test body has returned, so the body's windows are destroyed and their hold on
    // video is released before the server ends.
    void TearDown() override { m_server.reset(); }

private:
    std::unique_ptr<PrivateXServer> m_server;
};

// A WM_DELETE_WINDOW message, as a window manager's close button sends, raises Close and
// nothing else; the window stays.
TEST_F(WindowXTest, CloseFromTheXServerRaisesOnlyClose)
{
    TestWindow test;
    test.window.Create(Configuration(200, 150));
    test.window.Show(true);
    DrainWindow(test.window, 200);
    test.recorder.events.clear();

    ASSERT_TRUE(SendDeleteWindow(test.window.GetHandle()));
    ASSERT_TRUE(PumpUntil(test.window, [&] { return !test.recorder.events.empty(); }));
    // Pumping goes on after the first notification to give an unwanted second one time to arrive;
    // without it the exact comparison would prove little.
    DrainWindow(test.window, 200);
    EXPECT_EQ(test.recorder.Kinds(), std::vector<WindowEvent>{WindowEvent::Close});
    EXPECT_NE(SDL_GetWindowFromID(test.window.GetNativeId()), nullptr);
    // An unreadable window would give -1, so a positive width shows that the X server still has
    // it.
    EXPECT_GT(ReadWithXwininfo(GetXWindowId(test.window.GetHandle())).width, 0);
}

TEST_F(WindowXTest, MovesAndResizesByOtherClientsAreNotified)
{
    TestWindow test;
    test.window.Create(Configuration(200, 150));
    test.window.Show(true);
    DrainWindow(test.window, 200);
    test.recorder.events.clear();

    ASSERT_TRUE(MoveXWindow(test.window.GetHandle(), 77, 55));
    // Waits for the resulting position, not for the first event, since the request travels through
    // the server and other events may come before it.
    ASSERT_TRUE(PumpUntil(test.window, [&] { return test.window.GetX() == 77; }));
    // Guards the calls to back() below, which need at least one record. Only the latest record is
    // examined, so extra notifications before it do no harm.
    ASSERT_FALSE(test.recorder.events.empty());
    EXPECT_EQ(test.recorder.events.back().event, WindowEvent::Move);
    EXPECT_EQ(test.recorder.events.back().y, 55);

    ASSERT_TRUE(ResizeXWindow(test.window.GetHandle(), 260, 170));
    ASSERT_TRUE(PumpUntil(test.window, [&] { return test.window.GetWidth() == 260; }));
    EXPECT_EQ(test.recorder.events.back().event, WindowEvent::Resize);
    EXPECT_EQ(test.recorder.events.back().height, 170u);
}

TEST_F(WindowXTest, FocusChangesRaiseActivateThenFocus)
{
    TestWindow first, second;
    first.window.Create(Configuration(100, 100));
    second.window.Create(Configuration(100, 100));
    first.window.Show(true);
    second.window.Show(true);
    DrainWindow(first.window);
    DrainWindow(second.window);
    first.recorder.events.clear();

    // Only the first window is pumped from here on. Events for the second stay queued and do not
    // disturb the sequence being checked.
    first.window.Focus();
    auto has = [](const EventRecorder& recorder, WindowEvent kind) {
        for (const RecordedEvent& e : recorder.events)
            if (e.event == kind)
                return true;
        return false;
    };
    ASSERT_TRUE(
        PumpUntil(first.window, [&] { return has(first.recorder, WindowEvent::FocusGained); }));
    EXPECT_EQ(first.recorder.Kinds(),
              (std::vector<WindowEvent>{WindowEvent::Activate, WindowEvent::FocusGained}));

    first.recorder.events.clear();
    // The first window is not told to give up the focus; it loses it because the second one takes
    // it.
    second.window.Focus();
    ASSERT_TRUE(
        PumpUntil(first.window, [&] { return has(first.recorder, WindowEvent::FocusLost); }));
    EXPECT_EQ(first.recorder.Kinds(),
              (std::vector<WindowEvent>{WindowEvent::Activate, WindowEvent::FocusLost}));
}

// The icon comes from the program's own pixels and reaches the X server as _NET_WM_ICON. The
// window keeps its own copy: the native window made again for a pixel format gets the same icon
// after the caller's pixels are gone.
TEST_F(WindowXTest, SetsTheIconFromEmbeddedPixels)
{
    std::vector<Int32U> expected(16 * 8);
    // Gives each pixel its own colour, so swapped or shifted pixels are noticed. The largest
    // product, 127 * 0x010203 = 0x7FFF7D, stays below the top byte, which remains 0xFF.
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = 0xFF000000u | Int32U(i * 0x010203u);
    auto pixels = std::make_unique<std::vector<Int32U>>(expected);
    auto icon = std::make_unique<WindowIcon>();
    icon->width = 16;
    icon->height = 8;
    icon->pixels = pixels->data();
    WindowConfiguration configuration = Configuration(64, 64);
    configuration.SetIcon(icon.get());

    TestWindow test;
    test.window.Create(configuration);
    // Overwritten before being freed: a window still reading this memory would then show zeros,
    // whereas freed memory might happen to keep the old colours.
    std::fill(pixels->begin(), pixels->end(), 0u);
    pixels.reset();
    icon.reset();

    auto expectIcon = [&](SDL_Window* handle) {
        const std::vector<unsigned long> property = GetNetWmIcon(handle);
        // The property holds width, height and then the pixels, one element each: 2 + 16 * 8 =
        // 130.
        ASSERT_EQ(property.size(), 2 + expected.size());
        EXPECT_EQ(property[0], 16u);
        EXPECT_EQ(property[1], 8u);
        // Xlib returns the elements as longs, which are wider than a pixel on 64-bit Linux, so
        // only the low 32 bits are compared.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(property[2 + i] & 0xFFFFFFFFu, expected[i]) << "pixel " << i;
    };
    expectIcon(test.window.GetHandle());

    const Int32U firstId = test.window.GetNativeId();
    // Asking for a different depth buffer makes the window replace its native window. The changed
    // id proves the replacement, without which the second icon check would only repeat the first.
    PixelFormatDescription deeper = GetPlainPixelFormat();
    deeper.depthBits = 24;
    ASSERT_TRUE(test.window.SetPixelFormat(deeper));
    ASSERT_NE(test.window.GetNativeId(), firstId) << "the native window was not made again";
    expectIcon(test.window.GetHandle());

    TestWindow plain; // no icon configured: none set
    plain.window.Create(Configuration(64, 64));
    EXPECT_TRUE(GetNetWmIcon(plain.window.GetHandle()).empty());
}
