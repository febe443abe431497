// The launcher's rules, free of any toolkit: what the mode list says and which mode it
// preselects, whether registration is still open, what the driver check reports, the
// multisample controls and what Start writes. The GTK view only shows these and forwards.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "display/DisplayMode.h"
#include "display/PixelFormat.h"

#include <ctime>
#include <string>
#include <vector>

struct GLCaps;

namespace launcher
{

// Control ids, kept from the dialog's layout so that the model and the view name them alike.
enum ControlId
{
    kStart = 1,
    kWindowed = 1001,
    kResolution = 1003,
    kMusic = 1006,
    kVSync = 1010,
    kSamples = 1011,
    kMultisample = 1012,
    kSampleLabel = 1013,
    kWebsite = 1014,
    kVideo = 1015,
    kRegistrationUk = 1017,
    kRemoteUk = 1018,
    kRegistrationLabel = 1019,
    kRemoteLabel = 1020,
    kRegistrationFr = 1023,
    kRemoteFr = 1024,
};

// "%d x %d x %d  bits @ %d Hz": width, height, bits per pixel, refresh rate.
String ModeText(const DisplayMode& mode);

// The 800 x 600 mode with the highest refresh rate and at least the bits of the one it
// replaces; the first such mode wins ties. 0 when there is none (or no mode at all).
Int32U PreferredModeIndex(const DisplayMode* modes, Int32U count);

// Registration links stay enabled up to 10 March 2007 (UTC) and close from 11 March on.
// month is 1..12.
bool IsRegistrationOpen(int year, int month, int day);
bool IsRegistrationOpenAt(std::time_t now);

// The driver check: the "Error" boxes to show, in order, and whether Start stays enabled.
struct CapabilityReport
{
    std::vector<const char*> errors;
    bool startEnabled = true;
};
CapabilityReport CheckCapabilities(const GLCaps& caps);

// The Multisample box can be ticked only with at least two samples and GL_ARB_multisample.
bool IsMultisampleAvailable(Int32U maxSamples, bool multisampleExtension);
// The trackbar ranges over 2 .. maxSamples when maxSamples > 1; otherwise it keeps its
// untouched range and position 0.
struct SampleRange
{
    Int32 minimum = 0;
    Int32 maximum = 0;
    Int32 position = 0;
};
SampleRange SampleRangeFor(Int32U maxSamples);
// "X%d" with the trackbar position.
String SampleLabel(Int32 position);

// The dialog's controls as Start reads them.
struct Choice
{
    bool windowed = false;
    bool vsync = false;
    bool music = true;
    bool multisample = false;
    Int32 samples = 0;
    DisplayMode mode;
};

// What Start writes into the application. Fields not named by Start keep the values passed in.
struct Settings
{
    bool fullScreen = false;
    Int32U width = 800;
    Int32U height = 600;
    Int32U refreshRate = 0;
    ContextSettings context;
    bool multisample = false;
    Int32U colorBits = 32;
    bool music = true;
};

struct StartOutcome
{
    Settings settings;
    // A window deeper than the desktop is impossible: the "Note" box is shown and the demo
    // starts full screen instead.
    bool forcedFullScreen = false;
};
StartOutcome ApplyStart(const Choice& choice, const DisplayMode& desktop, const Settings& current);

extern const char* const kNoteText;    // the "Note" box's text
extern const char* const kNoteCaption; // "Note"
extern const char* const kErrorCaption;

// One link button: its control, what it shows and where it leads.
struct Link
{
    Int32 id;
    std::string text;
    std::string target;
    bool visited = false;
};

// The event site's host, from CORVALIS_SITE_HOST when that holds a plain host name (letters,
// digits, '-' and '.', with an optional ":port"); otherwise the default. Only the host comes
// from outside: the scheme and every path are ours, so the setting cannot turn a link into
// anything but a page of that host.
extern const char* const kDefaultSiteHost;
std::string SiteHost();
bool IsPlainHost(const std::string& host);

// The six links in the dialog's order (1014, 1015, 1017, 1018, 1023, 1024) for a host.
std::vector<Link> MakeLinks(const std::string& host);

} // namespace launcher
