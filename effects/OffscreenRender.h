// A render target: a framebuffer object with a colour texture and a depth renderbuffer.
// Between "enable" and "disable" everything drawn lands in the texture, which scripts hand to
// other effects through get("texture").
#pragma once

#include "core/Types.h"
#include "effects/RenderTarget.h"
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

    // action("enable" [, colour]) and action("disable"); get("texture"): the colour
    // texture's handle.
    const EffectKeys* GetKeys() const override { return &s_keys; }
    int display(lua_State* L) override;
    static const EffectKeys s_keys;

    // Draws into the target from now on: binds it, clears colour and depth (with the colour
    // and alpha 0 when one is given, else with the current clear colour) and sets the viewport
    // to the target's size.
    virtual void Enable(const Vector3Df* clearColour);
    // Draws into the window again, over its whole client area.
    virtual void Disable();

    Texture& GetTexture() { return m_target.GetTexture(); }
    Int32 GetWidth() const { return m_target.GetWidth(); }
    Int32 GetHeight() const { return m_target.GetHeight(); }
    Int32U GetFramebuffer() const { return m_target.GetFramebuffer(); }

private:
    RenderTarget m_target;
};
