/*
 * Checks which display modes a device keeps, what enumeration finds on a screen of known size, how
 * the default device is picked from a list, and what the system description says on Linux. The
 * enumeration test fills a list, selects a device from it, reads its modes and then deletes the
 * devices. Under X11 a private server has to be running before enumeration starts SDL video, and
 * video has to be down again before that server ends.
 */
#include "DisplayTestSupport.h"

#include "core/Exception.h"
#include "display/DeviceSelection.h"
#include "display/DisplayDevice.h"
#include "display/SoundDevice.h"
#include "display/SystemInformation.h"

#include <gtest/gtest.h>

#include <memory>

TEST(DisplayDeviceTest, KeepsModesOfAtLeast640x480NoShallowerThanTheCurrentMode)
{
    struct Case
    {
        DisplayMode mode;
        Int32U currentBits;
        bool kept;
    };
    const Case cases[] = {
        {DisplayMode(640, 480, 60, 32), 32, true},  {DisplayMode(639, 480, 60, 32), 32, false},
        {DisplayMode(640, 479, 60, 32), 32, false}, {DisplayMode(320, 200, 70, 32), 32, false},
        {DisplayMode(1024, 768, 0, 16), 32, false}, // 32-bit desktop: only 32-bit modes
        {DisplayMode(1024, 768, 0, 16), 16, true},  // 16-bit desktop: 16- and 32-bit modes
        {DisplayMode(1024, 768, 0, 32), 16, true},
    };
    for (const Case& c : cases)
    {
        // The desktop is larger than the smallest kept mode: 640 x 480 passes on an 800 x 600
        // desktop. Size is therefore held against the fixed minimum, and the current mode matters
        // through its depth.
        const DisplayMode current(800, 600, 60, c.currentBits);
        EXPECT_EQ(DisplayDevice::KeepsMode(c.mode, current), c.kept)
            << c.mode.width << "x" << c.mode.height << "x" << c.mode.bitsPerPixel << " on a "
            << c.currentBits << "-bit desktop";
    }

    // A current mode below 640 x 480 is not offered either, and duplicates keep their order.
    DisplayDevice device("adapter", true, 0, 0, DisplayMode(320, 200, 70, 32));
    EXPECT_FALSE(device.OfferMode(DisplayMode(320, 200, 70, 32)));
    EXPECT_TRUE(device.OfferMode(DisplayMode(800, 600, 75, 32)));
    EXPECT_TRUE(device.OfferMode(DisplayMode(800, 600, 60, 32)));
    EXPECT_TRUE(device.OfferMode(DisplayMode(800, 600, 75, 32)));
    // Three entries mean the repeated 75 Hz mode was stored, not merged. With 60 Hz at index 1,
    // between the two 75 Hz modes, the list is in the order of the offers and not sorted by
    // refresh rate.
    ASSERT_EQ(device.GetModeCount(), 3u);
    EXPECT_EQ(device.GetMode(1), DisplayMode(800, 600, 60, 32));
    EXPECT_EQ(device.GetMode(2), DisplayMode(800, 600, 75, 32));
}

// The enumeration on a known screen: Xvfb at 1024 x 768 x 24 under X, SDL's own 1024 x 768
// display offscreen. A 24-bit visual counts as 32 bits per pixel.
TEST(DisplayDeviceTest, EnumeratesThePrimaryDisplayWithItsCurrentMode)
{
    std::unique_ptr<PrivateXServer> server;
    if (IsX11Driver())
    {
        // IsX11Driver has just started and stopped video to ask for the driver's name. A start
        // left open here would tie SDL to the previous DISPLAY.
        ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        server = std::make_unique<PrivateXServer>("1024x768x24");
        ASSERT_TRUE(server->IsRunning());
    }
    List<DisplayDevice*> devices;
    DisplayDevice::Enumerate(devices);
    ASSERT_GE(devices.GetSize(), 1u);
    DisplayDevice* primary = SelectDevice(devices);
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary, *devices.begin());
    EXPECT_EQ(primary->GetLeft(), 0);
    EXPECT_EQ(primary->GetTop(), 0);
    EXPECT_EQ(primary->GetCurrentMode().width, 1024u);
    EXPECT_EQ(primary->GetCurrentMode().height, 768u);
    EXPECT_EQ(primary->GetCurrentMode().bitsPerPixel, 32u);
    ASSERT_GE(primary->GetModeCount(), 1u);
    bool offersCurrentSize = false;
    for (Int32U i = 0; i < primary->GetModeCount(); ++i)
    {
        const DisplayMode& mode = primary->GetMode(i);
        EXPECT_TRUE(DisplayDevice::KeepsMode(mode, primary->GetCurrentMode()));
        offersCurrentSize |= mode.width == 1024 && mode.height == 768;
    }
    EXPECT_TRUE(offersCurrentSize);
    // Passing null keeps no device. The cast gives the null a device type, which a bare nullptr
    // does not carry.
    DeleteDevicesExcept(devices, static_cast<DisplayDevice*>(nullptr));
    EXPECT_EQ(devices.GetSize(), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u); // enumeration gives SDL video back
}

TEST(DeviceSelectionTest, TakesTheFirstFlaggedDeviceOfEitherList)
{
    List<DisplayDevice*> displays;
    displays.PushBack(
        new DisplayDevice("secondary", false, 1280, 0, DisplayMode(1024, 768, 60, 32)));
    displays.PushBack(new DisplayDevice("primary", true, 0, 0, DisplayMode(1280, 1024, 60, 32)));
    displays.PushBack(new DisplayDevice("another", true, 0, 1024, DisplayMode(800, 600, 60, 32)));
    // The unflagged device at index 0 is passed over and the search stops at index 1, although
    // index 2 is flagged too.
    DisplayDevice* display = SelectDevice(displays);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetDescription(), "primary");
    // The list ends up empty even though one device survives, so ownership of that device passes
    // to the test, which deletes it below.
    DeleteDevicesExcept(displays, display);
    EXPECT_EQ(displays.GetSize(), 0u);
    EXPECT_EQ(display->GetLeft(), 0); // the kept one is still alive
    delete display;

    List<SoundDevice*> sounds;
    sounds.PushBack(new SoundDevice("usb", false, 1));
    EXPECT_EQ(SelectDevice(sounds), nullptr); // no default driver: nothing to run on
    sounds.PushBack(new SoundDevice("default", true, 0));
    SoundDevice* sound = SelectDevice(sounds);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->driverIndex, 0);
    DeleteDevicesExcept(sounds, static_cast<SoundDevice*>(nullptr));

    List<DisplayDevice*> none;
    EXPECT_EQ(SelectDevice(none), nullptr);
}

TEST(SystemInformationTest, LinuxIsNotIdentifiedAndNotEmulated)
{
    SystemInformation information;
    EXPECT_EQ(information.GetVersion(), 9);
    EXPECT_FALSE(information.Is64BitEmulation());
    // Position 0 means the description begins with the word; finding it further in would fail.
    EXPECT_EQ(information.GetDescription().Find("Linux"), 0);
}
