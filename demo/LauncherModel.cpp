/*
 * Holds the launcher's decisions as plain functions that keep no state between calls, so the
 * dialog only passes values in and shows what comes back. While the dialog is being filled, the
 * mode list, the driver's capabilities and the sample limit become texts, a preselected index,
 * error messages and a trackbar range. On Start, the choices are merged over the existing settings
 * into a new copy, which the dialog then stores. The link addresses are built from a host taken
 * from the environment once it passes a strict syntax check, or from the default.
 */
#include "demo/LauncherModel.h"

#include "display/GLCaps.h"

#include <cstdlib>

namespace launcher
{

const char* const kNoteText =
    "Color bits selected incompatible with desktop configuration\nForce fullscreen mode";
const char* const kNoteCaption = "Note";
const char* const kErrorCaption = "Error";
const char* const kDefaultSiteHost = "corvalis-qmx.example";

String ModeText(const DisplayMode& mode)
{
    return String::Format("%d x %d x %d  bits @ %d Hz", int(mode.width), int(mode.height),
                          int(mode.bitsPerPixel), int(mode.refreshRate));
}

Int32U PreferredModeIndex(const DisplayMode* modes, Int32U count)
{
    Int32U preferred = 0;
    Int32U bits = 0;
    Int32U refresh = 0;
    for (Int32U i = 0; i < count; ++i)
    {
        const DisplayMode& m = modes[i];
        // Depth must not drop and refresh must strictly rise, so list order matters: 32 bits at 60
        // Hz followed by 16 bits at 75 Hz keeps the first, and so does the reverse order.
        if (m.width == 800 && m.height == 600 && m.bitsPerPixel >= bits && m.refreshRate > refresh)
        {
            preferred = i;
            bits = m.bitsPerPixel;
            refresh = m.refreshRate;
        }
    }
    return preferred;
}

bool IsRegistrationOpen(int year, int month, int day)
{
    const bool closed =
        year > 2007 || (year == 2007 && month > 3) || (year == 2007 && month == 3 && day >= 11);
    return !closed;
}

bool IsRegistrationOpenAt(std::time_t now)
{
    std::tm utc{};
    gmtime_r(&now, &utc);
    // tm_year counts from 1900 and tm_mon from 0, so 107 and 2 become 2007 and 3.
    return IsRegistrationOpen(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
}

CapabilityReport CheckCapabilities(const GLCaps& caps)
{
    CapabilityReport report;
    const bool version = caps.HasVersion(1, 5);
    const bool shaders = caps.shaderObjects && caps.vertexShader && caps.fragmentShader;
    if (!version)
        report.errors.push_back(
            "OpenGL 1.5 needed, try to upgrade your video driver or try the video link");
    if (!shaders)
        report.errors.push_back("OpenGL shaders not supported, try the video link");
    if (!caps.framebufferObject)
        report.errors.push_back("OpenGL extension missing (EXT_framebuffer_object), try to upgrade "
                                "your video driver or try the video link");
    // The three checks are independent: several messages can be reported together, and a single
    // failure is enough to disable Start.
    report.startEnabled = version && shaders && caps.framebufferObject;
    return report;
}

bool IsMultisampleAvailable(Int32U maxSamples, bool multisampleExtension)
{
    return maxSamples >= 2 && multisampleExtension;
}

SampleRange SampleRangeFor(Int32U maxSamples)
{
    SampleRange range;
    if (maxSamples > 1)
    {
        range.minimum = 2;
        range.maximum = Int32(maxSamples);
        range.position = 2;
    }
    return range;
}

String SampleLabel(Int32 position)
{
    return String::Format("X%d", int(position));
}

StartOutcome ApplyStart(const Choice& choice, const DisplayMode& desktop, const Settings& current)
{
    StartOutcome outcome;
    Settings& s = outcome.settings;
    // Starting from the current settings preserves whatever the choices below leave alone.
    s = current;
    bool windowed = choice.windowed;
    // A windowed 32-bit choice on a 16-bit desktop turns full screen; equal depths stay windowed.
    // This must be settled before fullScreen and the refresh rate are written.
    if (windowed && choice.mode.bitsPerPixel > desktop.bitsPerPixel)
    {
        outcome.forcedFullScreen = true;
        windowed = false;
    }
    s.fullScreen = !windowed;
    s.width = choice.mode.width;
    s.height = choice.mode.height;
    // A window leaves the stored refresh rate as it was.
    if (s.fullScreen)
        s.refreshRate = choice.mode.refreshRate;
    s.context.vsync = choice.vsync;
    s.multisample = choice.multisample;
    // With the box unticked, the earlier sample count survives and only the multisample flag goes
    // off.
    if (choice.multisample)
        s.context.samples = choice.samples;
    s.colorBits = choice.mode.bitsPerPixel;
    s.music = choice.music;
    return outcome;
}

bool IsPlainHost(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    size_t colon = host.find(':');
    // Without a colon, find gives npos and substr takes the whole string.
    const std::string name = host.substr(0, colon);
    if (name.empty() || name.front() == '.' || name.front() == '-')
        return false;
    for (char c : name)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    if (colon == std::string::npos)
        return true;
    const std::string port = host.substr(colon + 1);
    // Five digits at most keep the number within int for atoi; 65535 passes and 65536 fails. A
    // second colon is caught by the digit test.
    if (port.empty() || port.size() > 5)
        return false;
    for (char c : port)
        if (c < '0' || c > '9')
            return false;
    return std::atoi(port.c_str()) <= 65535;
}

std::string SiteHost()
{
    const char* setting = std::getenv("CORVALIS_SITE_HOST");
    // The null test comes first because an unset variable cannot be turned into a std::string.
    if (setting && IsPlainHost(setting))
        return setting;
    return kDefaultSiteHost;
}

std::vector<Link> MakeLinks(const std::string& host)
{
    const std::string site = "https://" + host;
    return {
        {kWebsite, site + "/", site + "/"},
        {kVideo, "Intro invit video", site + "/page.php?id=244&lang=fr"},
        {kRegistrationUk, "[EN]", site + "/page.php?id=123&lang=uk"},
        {kRemoteUk, "[EN]", site + "/241-uk.html"},
        {kRegistrationFr, "[FR]", site + "/page.php?id=123&lang=fr"},
        {kRemoteFr, "[FR]", site + "/241-fr.html"},
    };
}

} // namespace launcher
