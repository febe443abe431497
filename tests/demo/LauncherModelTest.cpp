// The launcher's rules without any toolkit: mode list and preselection, the registration date,
// the driver check, the multisample controls, what Start writes, and the links' host setting.
#include "demo/LauncherModel.h"
#include "display/GLCaps.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace launcher;

// The constructor takes width, height, rate and bits, but the text puts bits before the rate, so
// 75 and 32 swap places between the two.
TEST(LauncherModes, TextHasTwoSpacesBeforeBits)
{
    EXPECT_STREQ(ModeText(DisplayMode(800, 600, 75, 32)).GetBuffer(),
                 "800 x 600 x 32  bits @ 75 Hz");
    // A rate of 0 is printed as it stands, not left out or replaced.
    EXPECT_STREQ(ModeText(DisplayMode(1920, 1080, 0, 16)).GetBuffer(),
                 "1920 x 1080 x 16  bits @ 0 Hz");
}

TEST(LauncherModes, PreferredIsTheFastest800x600WithAtLeastTheBits)
{
    struct Case
    {
        const char* what;
        std::vector<DisplayMode> modes;
        // An index into modes. It is 0 for an empty list as well as for the first mode, so a
        // caller has to check the count before using it.
        Int32U expected;
    } cases[] = {
        {"no mode at all", {}, 0},
        {"no 800 x 600: the first", {{640, 480, 60, 32}, {1024, 768, 60, 32}}, 0},
        {"an equal rate never replaces",
         {{640, 480, 60, 32}, {800, 600, 60, 32}, {800, 600, 60, 32}},
         1},
        {"a higher rate with as many bits replaces",
         {{800, 600, 60, 32}, {1024, 768, 85, 32}, {800, 600, 75, 32}},
         2},
        {"a higher rate with fewer bits does not", {{800, 600, 60, 32}, {800, 600, 85, 16}}, 0},
        {"a rate of 0 never qualifies", {{640, 480, 0, 32}, {800, 600, 0, 32}}, 0},
        {"800 x 600 must match both sides", {{800, 480, 60, 32}, {640, 600, 60, 32}}, 0},
    };
    // In the fourth case the 85 Hz mode is passed over for its size, then 75 beats 60 and gives
    // index 2. For the empty list data() may be null, so the count must be looked at before the
    // pointer.
    for (const Case& c : cases)
        EXPECT_EQ(PreferredModeIndex(c.modes.data(), Int32U(c.modes.size())), c.expected) << c.what;
}

TEST(LauncherRegistration, ClosesOnTheEleventhOfMarch2007Utc)
{
    // The rows after the closing day include 1 April 2007 and 1 January 2008, whose day or month
    // is smaller than the limit's. Comparing year, month and day separately would wrongly open
    // them; the year decides first, then the month, then the day.
    struct Case
    {
        int year, month, day;
        bool open;
    } cases[] = {
        {2006, 12, 31, true}, {2007, 2, 28, true}, {2007, 3, 10, true}, {2007, 3, 11, false},
        {2007, 3, 31, false}, {2007, 4, 1, false}, {2008, 1, 1, false}, {2026, 12, 15, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRegistrationOpen(c.year, c.month, c.day), c.open)
            << c.year << "-" << c.month << "-" << c.day;
    // The last second of 10 March 2007 UTC, and the first of the 11th: whatever the local zone.
    EXPECT_TRUE(IsRegistrationOpenAt(1173571199));
    // 1173571200 is exactly 13583 days of 86400 seconds, a UTC midnight, so the closing instant
    // itself already counts as closed.
    EXPECT_FALSE(IsRegistrationOpenAt(1173571200));
}

TEST(LauncherCapabilities, ErrorsInOrderAndStartOnlyWithEverything)
{
    const char* version =
        "OpenGL 1.5 needed, try to upgrade your video driver or try the video link";
    const char* shaders = "OpenGL shaders not supported, try the video link";
    const char* fbo = "OpenGL extension missing (EXT_framebuffer_object), try to upgrade your "
                      "video driver or try the video link";
    // Sets just the six fields the check is tested on; whatever else GLCaps holds keeps its
    // default.
    auto caps = [](int major, int minor, bool objects, bool vertex, bool fragment,
                   bool framebuffer) {
        GLCaps c;
        c.majorVersion = major;
        c.minorVersion = minor;
        c.shaderObjects = objects;
        c.vertexShader = vertex;
        c.fragmentShader = fragment;
        c.framebufferObject = framebuffer;
        return c;
    };
    // Version 2.1 passes although its minor number is below 5, so major is compared before minor.
    // Version and features count separately: 1.4 fails with every feature present, and 4.5 fails
    // without one of the two shader kinds. Both shader flags missing still give a single shader
    // message.
    struct Case
    {
        const char* what;
        GLCaps caps;
        std::vector<const char*> errors;
    } cases[] = {
        {"everything", caps(2, 1, true, true, true, true), {}},
        {"1.4 only", caps(1, 4, true, true, true, true), {version}},
        {"1.5 without framebuffer objects", caps(1, 5, true, true, true, false), {fbo}},
        {"no vertex shader", caps(4, 5, true, false, true, true), {shaders}},
        {"no fragment shader", caps(4, 5, true, true, false, true), {shaders}},
        {"nothing", caps(1, 1, false, false, false, false), {version, shaders, fbo}},
    };
    for (const Case& c : cases)
    {
        CapabilityReport report = CheckCapabilities(c.caps);
        // Must be an ASSERT: the loop below indexes report.errors by the expected count and would
        // read past a shorter list.
        ASSERT_EQ(report.errors.size(), c.errors.size()) << c.what;
        for (size_t i = 0; i < c.errors.size(); ++i)
            EXPECT_STREQ(report.errors[i], c.errors[i]) << c.what;
        EXPECT_EQ(report.startEnabled, c.errors.empty()) << c.what;
    }
}

TEST(LauncherMultisample, BoxRangeAndLabel)
{
    // Needs both a maximum of at least 2 samples and the flag in the second argument; 8 samples
    // without the flag are not enough.
    EXPECT_TRUE(IsMultisampleAvailable(4, true));
    EXPECT_TRUE(IsMultisampleAvailable(2, true));
    EXPECT_FALSE(IsMultisampleAvailable(1, true));
    EXPECT_FALSE(IsMultisampleAvailable(8, false));

    SampleRange none = SampleRangeFor(0);
    EXPECT_EQ(none.position, 0);
    // Without multisampling the first command shows the untouched position.
    EXPECT_STREQ(SampleLabel(none.position).GetBuffer(), "X0");
    // With multisampling the range starts at 2, not 0, and the position starts at that minimum
    // rather than at the maximum.
    SampleRange eight = SampleRangeFor(8);
    EXPECT_EQ(eight.minimum, 2);
    EXPECT_EQ(eight.maximum, 8);
    EXPECT_EQ(eight.position, 2);
    EXPECT_STREQ(SampleLabel(eight.position).GetBuffer(), "X2");
    EXPECT_STREQ(SampleLabel(16).GetBuffer(), "X16");
}

TEST(LauncherStart, WritesTheChoices)
{
    const DisplayMode desktop32(1920, 1080, 60, 32);
    const DisplayMode desktop16(1024, 768, 60, 16);
    Settings current;
    // Set explicitly so that the check after the windowed start can tell a kept 0 from the 4 in
    // the choice.
    current.context.samples = 0;

    // Full screen: the mode's rate; a window keeps the configured rate.
    Choice full;
    full.mode = DisplayMode(1024, 768, 85, 32);
    StartOutcome a = ApplyStart(full, desktop32, current);
    EXPECT_FALSE(a.forcedFullScreen);
    EXPECT_TRUE(a.settings.fullScreen);
    EXPECT_EQ(a.settings.width, 1024u);
    EXPECT_EQ(a.settings.height, 768u);
    EXPECT_EQ(a.settings.refreshRate, 85u);
    EXPECT_EQ(a.settings.colorBits, 32u);
    EXPECT_TRUE(a.settings.music);

    // Copies the 85 Hz mode too, so the rate of 0 expected below can't come from the mode; it is
    // the one already in current.
    Choice windowed = full;
    windowed.windowed = true;
    windowed.vsync = true;
    windowed.music = false;
    windowed.samples = 4; // the trackbar, unused while the box is clear
    StartOutcome b = ApplyStart(windowed, desktop32, current);
    EXPECT_FALSE(b.settings.fullScreen);
    EXPECT_EQ(b.settings.refreshRate, 0u);
    EXPECT_TRUE(b.settings.context.vsync);
    EXPECT_FALSE(b.settings.music);
    EXPECT_FALSE(b.settings.multisample);
    EXPECT_EQ(b.settings.context.samples, 0);

    // The only change from the previous choice is the box, which is what lets the 4 samples
    // through to the context settings.
    Choice multisampled = windowed;
    multisampled.multisample = true;
    StartOutcome c = ApplyStart(multisampled, desktop32, current);
    EXPECT_TRUE(c.settings.multisample);
    EXPECT_EQ(c.settings.context.samples, 4);

    // A 32-bit window on a 16-bit desktop: the Note, then full screen at the mode's rate.
    StartOutcome d = ApplyStart(windowed, desktop16, current);
    // The same choice stayed a window on the 32-bit desktop. Here 32 bits against the desktop's 16
    // override the windowed flag, and the rate goes from the configured 0 to the mode's 85.
    EXPECT_TRUE(d.forcedFullScreen);
    EXPECT_TRUE(d.settings.fullScreen);
    EXPECT_EQ(d.settings.refreshRate, 85u);
    EXPECT_STREQ(kNoteCaption, "Note");
    EXPECT_STREQ(
        kNoteText,
        "Color bits selected incompatible with desktop configuration\nForce fullscreen mode");
}

TEST(LauncherLinks, SixPagesOfTheConfiguredHost)
{
    std::vector<Link> links = MakeLinks("party.example:8080");
    // Stops the test on a wrong count, since the loop below indexes six links without checking.
    ASSERT_EQ(links.size(), 6u);
    const struct
    {
        // The ids have gaps (1015 is followed by 1017), so a link's place in the list can't be
        // worked out from its id.
        Int32 id;
        const char* text;
        const char* target;
    } expected[] = {
        {1014, "https://party.example:8080/", "https://party.example:8080/"},
        {1015, "Intro invit video", "https://party.example:8080/page.php?id=244&lang=fr"},
        {1017, "[EN]", "https://party.example:8080/page.php?id=123&lang=uk"},
        {1018, "[EN]", "https://party.example:8080/241-uk.html"},
        {1023, "[FR]", "https://party.example:8080/page.php?id=123&lang=fr"},
        {1024, "[FR]", "https://party.example:8080/241-fr.html"},
    };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(links[i].id, expected[i].id);
        EXPECT_EQ(links[i].text, expected[i].text);
        EXPECT_EQ(links[i].target, expected[i].target);
        // Links start out unvisited.
        EXPECT_FALSE(links[i].visited);
    }
}

TEST(LauncherLinks, HostSettingTakesOnlyAPlainHost)
{
    struct Case
    {
        const char* value;
        bool plain;
    } cases[] = {
        {"corvalis.example", true},
        {"party.example:8080", true},
        {"10.0.0.7", true},
        {"", false},
        {"host/../../etc", false},
        {"host?x=1", false},
        {"a b", false},
        {"h;rm -rf", false},
        {"file:///etc/passwd", false},
        {"host:", false},
        {"host:99999", false},
        {"-oProxyCommand", false},
        {"host@evil.example", false},
        {".example", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainHost(c.value), c.plain) << c.value;

    // The last argument overwrites a value already in the environment, so the result doesn't
    // depend on how the test was launched.
    setenv("CORVALIS_SITE_HOST", "party.example", 1);
    EXPECT_EQ(SiteHost(), "party.example");
    // A refused value falls back to the default host without an error. SiteHost has to read the
    // variable on each call; a result kept from the first call would fail here.
    setenv("CORVALIS_SITE_HOST", "javascript:alert(1)", 1);
    EXPECT_EQ(SiteHost(), kDefaultSiteHost);
    // The variable belongs to the whole process, so clearing it also keeps the value above from
    // reaching later tests.
    unsetenv("CORVALIS_SITE_HOST");
    EXPECT_EQ(SiteHost(), kDefaultSiteHost);
}
