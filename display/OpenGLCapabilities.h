// Pixel-format probe: opens a tiny hidden window with a plain OpenGL context, fills the GLCaps
// record on first use, and lists the platform's framebuffer formats that meet the minimum.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"
#include "display/PixelFormat.h"

class DisplayDevice;

class OpenGLCapabilities
{
public:
    // Main thread. Throws RunTimeException "window creation failed" (and the other window
    // messages), "OpenGL initialization failed", "can't set the pixel format", "can't create
    // an OpenGL rendering context" or "can't activate the OpenGL rendering context".
    // An empty list is not an error here.
    OpenGLCapabilities(DisplayDevice* device, const PixelFormatConfiguration& minimum);

    Int32U GetPixelFormatCount() const { return m_formats.GetSize(); }
    const PixelFormatDescription& GetPixelFormat(Int32U index) const { return m_formats[index]; }
    const Vector<PixelFormatDescription>& GetPixelFormats() const { return m_formats; }
    // Largest sample count listed; 0 when the platform cannot report sample counts.
    Int32U GetMaxSamples() const { return m_nMaxSamples; }

    // The format for a sample count (see the static form); null only when the list is empty.
    const PixelFormatDescription* SelectPixelFormat(Int32 samples) const;

    // From samples down to 0, the first count that any format has decides; among those, a
    // format replaces the choice when its colour and depth bits are both at least the
    // choice's (so ties go to the later one). Negative counts, or no match, give the first
    // format.
    static const PixelFormatDescription*
    SelectPixelFormat(const Vector<PixelFormatDescription>& formats, Int32 samples);

private:
    Vector<PixelFormatDescription> m_formats;
    Int32U m_nMaxSamples;
};
