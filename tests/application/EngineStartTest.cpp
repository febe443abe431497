// The ways the engine layer's start-up ends early, run in this process on the test display.
#include "application/EngineApplication.h"
#include "application/Entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Last caption and text handed to Record. Both stay empty after an ending that reports nothing, so
// they have to be cleared before a run whose report is checked.
std::string g_caption, g_text;
void Record(const char* caption, const char* text)
{
    g_caption = caption;
    g_text = text;
}

// Start-up steps the application reached. They live outside the object because RunApplication
// creates the application from its type and the checks run after it has returned.
struct Seen
{
    bool configured = false;
    bool windowAsked = false;
    bool loaded = false;
    bool ran = false;
};
Seen g_seen;

enum class Ending
{
    NoDisplay,
    NoSound,
    Cancel,
    NoPixelFormat
};
Ending g_ending;

// Runs the real start-up and breaks it at the step g_ending names. Hooks that are not chosen to
// fail forward to EngineApplication, so the steps before the break behave as they do in a normal
// start.
class EarlyEnd : public EngineApplication
{
public:
    explicit EarlyEnd(ArgumentList* args) : EngineApplication(args) {}

    DisplayDevice* SelectDisplayDevice(List<DisplayDevice*>& devices) override
    {
        return g_ending == Ending::NoDisplay ? nullptr
                                             : EngineApplication::SelectDisplayDevice(devices);
    }
    SoundDevice* SelectSoundDevice(List<SoundDevice*>& devices) override
    {
        return g_ending == Ending::NoSound ? nullptr
                                           : EngineApplication::SelectSoundDevice(devices);
    }
    bool Configure() override
    {
        g_seen.configured = true;
        return g_ending != Ending::Cancel;
    }
    void GetWindowConfiguration(WindowConfiguration& configuration) override
    {
        g_seen.windowAsked = true;
        EngineApplication::GetWindowConfiguration(configuration);
    }
    void GetPixelFormatConfiguration(PixelFormatConfiguration& configuration) override
    {
        EngineApplication::GetPixelFormatConfiguration(configuration);
        // Set after the base has filled the configuration, so the impossible depth is the value
        // that remains.
        if (g_ending == Ending::NoPixelFormat)
            configuration.SetDepthBits(200); // no framebuffer has that
    }
    bool Load(LoadingProgress&) override
    {
        g_seen.loaded = true;
        return true;
    }
    void Frame() override
    {
        g_seen.ran = true;
        // Quitting in the first frame lets a complete start return to the test instead of looping.
        Quit();
    }
};

TEST(EngineStart, EarlyEndsAreSilentOrReported)
{
    struct Case
    {
        Ending ending;
        int exitCode;
        bool configured;
        bool windowAsked;
        const char* text;
    };
    // The flags show the order of the steps: devices are chosen before Configure, and Configure
    // comes before the window settings. A refused device leaves both false, Cancel sets the first,
    // and the pixel format failure sets both.
    const Case cases[] = {
        {Ending::NoDisplay, 1, false, false, ""},
        {Ending::NoSound, 1, false, false, ""},
        {Ending::Cancel, 1, true, false, ""},
        {Ending::NoPixelFormat, -1, true, true,
         "no pixel format available that match the requirements, update your video driver"},
    };
    for (const Case& c : cases)
    {
        // The recorders are global, so a flag or text left by the previous row would falsify this
        // one.
        g_seen = Seen();
        g_caption.clear();
        g_text.clear();
        g_ending = c.ending;
        EXPECT_EQ(RunApplication<EarlyEnd>("", Record), c.exitCode) << int(c.ending);
        EXPECT_EQ(g_seen.configured, c.configured) << int(c.ending);
        EXPECT_EQ(g_seen.windowAsked, c.windowAsked) << int(c.ending);
        EXPECT_FALSE(g_seen.loaded);
        EXPECT_FALSE(g_seen.ran);
        EXPECT_EQ(g_text, c.text);
        EXPECT_EQ(g_caption, c.exitCode == -1 ? "Unhandled exception" : "");
    }
}

TEST(EngineStart, FullStartRunsLoadThenFramesUntilQuit)
{
    g_seen = Seen();
    g_ending = Ending::Cancel;
    // Replacing Configure makes Ending::Cancel harmless, and the other hooks compare g_ending with
    // their own value, so nothing ends this start early.
    struct Full : EarlyEnd
    {
        using EarlyEnd::EarlyEnd;
        bool Configure() override { return true; }
    };
    EXPECT_EQ(RunApplication<Full>("", Record), 1) << g_text;
    EXPECT_TRUE(g_seen.windowAsked);
    EXPECT_TRUE(g_seen.loaded);
    EXPECT_TRUE(g_seen.ran);
}

// A release step that fails (the input system is still held by a keyboard the application kept)
// does not stop the steps after it: window, context and controllers are all gone when its error
// leaves Terminate and reaches the entry point.
TEST(EngineStart, AFailingReleaseStepLeavesTheOthersToRun)
{
    g_seen = Seen();
    g_caption.clear();
    g_text.clear();
    g_ending = Ending::Cancel; // only Configure looks at it, and KeepsInput answers itself
    // Static because a local class cannot use automatic variables of the enclosing function; the
    // separate assignment resets it when the test is repeated in one process.
    static bool released;
    released = false;
    struct KeepsInput : EarlyEnd
    {
        using EarlyEnd::EarlyEnd;
        bool Configure() override { return true; }
        bool Load(LoadingProgress&) override
        {
            m_extra = std::make_unique<KeyboardController>(GetWindow());
            return true;
        }
        void Terminate() override
        {
            try
            {
                EarlyEnd::Terminate();
            }
            catch (...)
            {
                // Checked inside the handler, while the application still exists; once
                // RunApplication has returned there is no object left to ask.
                released = !GetWindow() && !GetContext() && !GetKeyboard() && !GetMouse() &&
                           !IsSoundStarted() && !GetDisplayDevice();
                // The extra keyboard goes only after the base has failed on it. Rethrowing then
                // lets the entry point report the error and give -1.
                m_extra.reset();
                throw;
            }
        }
        std::unique_ptr<KeyboardController> m_extra;
    };
    EXPECT_EQ(RunApplication<KeepsInput>("", Record), -1);
    EXPECT_EQ(g_caption, "Unhandled exception");
    EXPECT_EQ(g_text, "cannot release DirectInput8 device");
    EXPECT_TRUE(g_seen.ran);
    EXPECT_TRUE(released);
}

} // namespace
