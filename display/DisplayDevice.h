// One monitor: where it sits on the virtual screen, the mode it runs and the modes it offers.
#pragma once

#include "core/List.h"
#include "core/String.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "display/DisplayMode.h"

class DisplayDevice
{
public:
    DisplayDevice();
    DisplayDevice(const String& description, bool primary, Int32 left, Int32 top,
                  const DisplayMode& currentMode);

    // One device per monitor that offers at least one mode, in the platform's order; the
    // primary display is SDL's display 0. Appends to the list; the caller owns the devices.
    static void Enumerate(List<DisplayDevice*>& devices);

    // A mode is offered when it is at least 640 x 480 and no shallower than the current mode.
    static bool KeepsMode(const DisplayMode& mode, const DisplayMode& currentMode);

    // Appends the mode when KeepsMode accepts it; returns whether it did.
    bool OfferMode(const DisplayMode& mode);

    const String& GetDescription() const { return m_description; }
    bool IsPrimary() const { return m_bPrimary; }
    Int32 GetLeft() const { return m_nLeft; }
    Int32 GetTop() const { return m_nTop; }
    Int32U GetModeCount() const { return m_modes.GetSize(); }
    const DisplayMode& GetMode(Int32U index) const { return m_modes[index]; }
    const DisplayMode& GetCurrentMode() const { return m_currentMode; }

private:
    String m_description;
    bool m_bPrimary;
    Int32 m_nLeft;
    Int32 m_nTop;
    Vector<DisplayMode> m_modes;
    DisplayMode m_currentMode;
};
