// A framebuffer object with a colour texture and a depth renderbuffer, and the window's viewport
// kept while it is bound. OffscreenRender, MotionBlur's pair and the glow draw through one each.
#pragma once

#include "core/Types.h"
#include "effects/Texture.h"

class RenderTarget
{
public:
    // A target of width × height (RGBA when alpha, else RGB); clear makes its first contents
    // transparent black. Throws OpenglException when no framebuffer can be completed at that
    // size, and leaves no GL object behind then.
    RenderTarget(Int32 width, Int32 height, bool alpha, bool clear);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Draws into the target from now on: binds it, clears colour and depth (with clearRgba
    // made the clear colour first when given, else with the current one) and sets the viewport
    // to the target's size.
    void Bind(const Float* clearRgba);
    // Draws into the window again, over its whole client area (or, with no engine window
    // running, the viewport Bind found).
    void Unbind();

    // The longest side the driver gives both a texture and a depth renderbuffer (at least 1).
    static Int32 GetLargestSide();

    Texture& GetTexture() { return m_texture; }
    Int32 GetWidth() const { return m_nWidth; }
    Int32 GetHeight() const { return m_nHeight; }
    Int32U GetFramebuffer() const { return m_nFramebuffer; }

private:
    // Steps the depth format down from 32 to 24 to 16 bits while the driver calls the
    // combination unsupported. Nothing stays bound afterwards.
    void Build(bool clear);
    void Delete();

    Int32 m_nWidth;
    Int32 m_nHeight;
    Texture m_texture;
    Int32U m_nFramebuffer = 0;
    Int32U m_nDepthBuffer = 0;
    Int32 m_savedViewport[4] = {0, 0, 0, 0};
};
