// Monitors and their modes through SDL's display list.
#include "display/DisplayDevice.h"

#include "display/VideoSubsystem.h"

#include <SDL2/SDL.h>

namespace
{
DisplayMode ToDisplayMode(const SDL_DisplayMode& mode)
{
    // Depth comes from whole bytes: a format with 24 colour bits stored in 4 bytes gives 4 x 8 =
    // 32.
    return DisplayMode(static_cast<Int32U>(mode.w), static_cast<Int32U>(mode.h),
                       static_cast<Int32U>(mode.refresh_rate),
                       static_cast<Int32U>(SDL_BYTESPERPIXEL(mode.format)) * 8u);
}
} // namespace

DisplayDevice::DisplayDevice() : m_bPrimary(false), m_nLeft(0), m_nTop(0)
{
}

DisplayDevice::DisplayDevice(const String& description, bool primary, Int32 left, Int32 top,
                             const DisplayMode& currentMode)
    : m_description(description), m_bPrimary(primary), m_nLeft(left), m_nTop(top),
      m_currentMode(currentMode)
{
}

bool DisplayDevice::KeepsMode(const DisplayMode& mode, const DisplayMode& currentMode)
{
    // Depth is compared with the current mode: at 32 bits, a 1920 x 1080 mode of 16 bits is
    // refused. An unread current mode has depth 0, so then size alone decides.
    return mode.width >= 640 && mode.height >= 480 && mode.bitsPerPixel >= currentMode.bitsPerPixel;
}

bool DisplayDevice::OfferMode(const DisplayMode& mode)
{
    if (!KeepsMode(mode, m_currentMode))
        return false;
    m_modes.PushBack(mode);
    return true;
}

void DisplayDevice::Enumerate(List<DisplayDevice*>& devices)
{
    if (!AcquireVideoSubsystem())
        return;
    // A negative count reports an error; the loop then does not run and the list stays as it was.
    const int displays = SDL_GetNumVideoDisplays();
    for (int index = 0; index < displays; ++index)
    {
        SDL_DisplayMode sdlMode;
        // Mode 0 serves as a test here; the loop below reads it again.
        if (SDL_GetDisplayMode(index, 0, &sdlMode) != 0)
            continue; // a monitor without readable modes is left out

        DisplayDevice* device = new DisplayDevice();
        const char* name = SDL_GetDisplayName(index);
        device->m_description = name ? name : "";
        device->m_bPrimary = (index == 0);
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(index, &bounds) == 0)
        {
            device->m_nLeft = bounds.x;
            device->m_nTop = bounds.y;
        }
        SDL_DisplayMode current;
        // This must come before any OfferMode call, which filters against m_currentMode.
        if (SDL_GetCurrentDisplayMode(index, &current) == 0)
            device->m_currentMode = ToDisplayMode(current);

        const int modes = SDL_GetNumDisplayModes(index);
        bool anySized = false;
        for (int m = 0; m < modes; ++m)
        {
            // The modes read before a failure are kept.
            if (SDL_GetDisplayMode(index, m, &sdlMode) != 0)
                break;
            const DisplayMode mode = ToDisplayMode(sdlMode);
            // Sizes are noted before the filter, so a monitor listing only modes that are too
            // small does not get the fallback. The fallback itself still has to pass KeepsMode.
            anySized = anySized || (mode.width > 0 && mode.height > 0);
            device->OfferMode(mode);
        }
        // SDL's offscreen driver lists a single empty mode; the mode it runs is then the one
        // mode the monitor can honestly offer.
        if (!anySized)
            device->OfferMode(device->m_currentMode);
        devices.PushBack(device);
    }
    // Balances the acquire above; the devices hold only copied values, so they outlive it.
    ReleaseVideoSubsystem();
}
