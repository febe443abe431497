// The launcher dialog (GTK 3): shows the model's choices and forwards the user's. No GTK type
// leaks out of this header.
#pragma once

#include "demo/LauncherModel.h"

class DisplayDevice;

namespace launcher
{

// Shows the launcher modally for the device's modes. The driver check probes with format
// (the desktop's colour bits). On Start writes the choices into settings and returns true;
// closing the dialog or Escape returns false. Without a display it says so on standard error
// and returns false, showing nothing.
bool RunLauncherDialog(DisplayDevice& device, const PixelFormatConfiguration& format,
                       Settings& settings);

} // namespace launcher
