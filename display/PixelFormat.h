// What the application asks of a rendering context, and the framebuffer formats the platform
// offers for it.
#pragma once

#include "core/Types.h"

// The application's minimum request, and a context's record of the format it uses.
class PixelFormatConfiguration
{
public:
    PixelFormatConfiguration() = default;
    PixelFormatConfiguration(Int32U colorBits, Int32U depthBits, Int32U stencilBits)
        : m_nColorBits(colorBits), m_nDepthBits(depthBits), m_nStencilBits(stencilBits)
    {
    }

    Int32U GetColorBits() const { return m_nColorBits; }
    Int32U GetDepthBits() const { return m_nDepthBits; }
    Int32U GetStencilBits() const { return m_nStencilBits; }
    void SetColorBits(Int32U bits) { m_nColorBits = bits; }
    void SetDepthBits(Int32U bits) { m_nDepthBits = bits; }
    void SetStencilBits(Int32U bits) { m_nStencilBits = bits; }

private:
    Int32U m_nColorBits = 32;
    Int32U m_nDepthBits = 24;
    Int32U m_nStencilBits = 8;
};

// Multisample count and vertical sync asked for by the application.
struct ContextSettings
{
    Int32 samples = 0;
    bool vsync = false;
};

// One framebuffer format the platform offers. Colour bits count every colour channel including
// alpha (32 for RGBA8). index is the platform's own id for the format (a GLX FBConfig id or an
// EGL config id); 0 names no particular format, only the sizes.
struct PixelFormatDescription
{
    Int32U colorBits = 0;
    Int32U alphaBits = 0;
    Int32U depthBits = 0;
    Int32U stencilBits = 0;
    Int32U samples = 0;
    Int32 index = 0;
    // Channel sizes behind colorBits; 0 means an even split of the non-alpha bits.
    Int32U redBits = 0;
    Int32U greenBits = 0;
    Int32U blueBits = 0;

    PixelFormatDescription() = default;
    PixelFormatDescription(Int32U color, Int32U alpha, Int32U depth, Int32U stencil,
                           Int32U sampleCount, Int32 platformIndex)
        : colorBits(color), alphaBits(alpha), depthBits(depth), stencilBits(stencil),
          samples(sampleCount), index(platformIndex)
    {
    }
};

// The plain format a probe opens its first context with: RGBA, 16 colour bits, 15 depth bits,
// double-buffered, no particular platform format.
inline PixelFormatDescription GetPlainPixelFormat()
{
    return PixelFormatDescription(16, 0, 15, 0, 0, 0);
}
