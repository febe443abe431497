// A render target: a framebuffer object with a colour texture and a depth renderbuffer.
// Between "enable" and "disable" everything drawn lands in the texture, which scripts hand to
// other effects through get("texture").
#pragma once

#include "core/Types.h"
#include "effects/Texture.h"
#include "math/Vector3D.h"
#include "script/Effect.h"

class OffscreenRender : public Effect
{
public:
    // An RGBA target of width × height; clear makes its first contents transparent black.
    // Throws OpenglException when no framebuffer can be completed at that size.
    OffscreenRender(Int32 width, Int32 height, bool clear);
    ~OffscreenRender() override;
    OffscreenRender(const OffscreenRender&) = delete;
    OffscreenRender& operator=(const OffscreenRender&) = delete;

    // action("enable" [, colour]) and action("disable").
    int action(lua_State* L) override;
    // get("texture"): the colour texture's address as a light userdata.
    int get(lua_State* L) override;
    int display(lua_State* L) override;

    // Draws into the target from now on: binds it, clears colour and depth (with the colour
    // and alpha 0 when one is given, else with the current clear colour) and sets the viewport
    // to the target's size.
    virtual void Enable(const Vector3Df* clearColour);
    // Draws into the window again, over its whole client area.
    virtual void Disable();

    Texture& GetTexture() { return m_texture; }
    Int32 GetWidth() const { return m_nWidth; }
    Int32 GetHeight() const { return m_nHeight; }
    Int32U GetFramebuffer() const { return m_nFramebuffer; }

    // Attaches texture and a depth renderbuffer to a new framebuffer, stepping the depth format
    // down from 32 to 24 to 16 bits while the driver calls the combination unsupported. Any
    // other incomplete status, or no format left, throws OpenglException and leaves no object.
    // Nothing stays bound afterwards.
    static void BuildTarget(const Texture& texture, bool clear, Int32U& framebuffer,
                            Int32U& depthBuffer);
    static void DeleteTarget(Int32U& framebuffer, Int32U& depthBuffer);
    // The drawing destination back to the window, with the viewport on its whole client area.
    // savedViewport is used only when no engine window is running.
    static void BindWindow(const Int32 savedViewport[4]);
    // Keeps the current viewport for BindWindow when no engine window is running.
    static void SaveViewportWithoutWindow(Int32 savedViewport[4]);
    // The far corner of a full-screen quad's texture coordinates: (1, 1), or the size in
    // texels for rectangle textures, which are addressed that way.
    static void TexCoordExtent(const Texture& texture, Float& s, Float& t);

private:
    Int32U m_nFramebuffer = 0;
    Int32U m_nDepthBuffer = 0;
    Int32 m_nWidth;
    Int32 m_nHeight;
    Texture m_texture;
    Int32 m_savedViewport[4] = {0, 0, 0, 0};
};
