// A radiant halo: the script draws the glowing parts into a small 128 × 128 target between
// set("enable") and set("disable"); display lays that image over the screen many times, each
// copy cropped further towards its centre and fainter, so it smears outwards. The copies are
// layered in a 256 × 256 target first (twice the source's side: the halo is soft, and more
// texels there only cost time) and that goes over the screen once: on a large screen a
// full-screen pass per copy would cost most of the frame. Only the part of the screen the
// glowing parts reach is textured; around it the layers hold one colour, which goes over as
// such (a fraction of the cost on a Full HD screen), or not at all where the script tells the
// colour under it and that one colour would leave it as it is.
#pragma once

#include "core/Types.h"
#include "effects/Backdrop.h"
#include "effects/RenderTarget.h"
#include "script/Effect.h"

class GlowEffect : public Effect
{
public:
    static const Int32 s_nSize = 128;
    // Side of the target the copies are layered in.
    static const Int32 s_nLayerSize = 256;
    // More copies than this would only cost time: they are cropped past the centre.
    static const Int32 s_nMaxCopies = 1024;

    // Throws OpenglException as OffscreenRender does.
    GlowEffect();
    ~GlowEffect() override;
    GlowEffect(const GlowEffect&) = delete;
    GlowEffect& operator=(const GlowEffect&) = delete;

    // set("enable") binds the target cleared to white with alpha 0; set("disable") draws
    // into the window again. set("backdrop", colour): the colour the screen holds under the
    // halo when it is displayed (the frame's clear colour, nothing else drawn yet); no colour:
    // not known.
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;
    // display(context, count = 0, step = 0.02, alpha = 0.9).
    int display(lua_State* L) override;

    void Enable();
    void Disable();
    void SetBackdrop(const Vector3Df* colour) { m_backdrop.Set(colour); }
    // count copies; copy i is cropped by i × step on each side at opacity
    // alpha − i × alpha / count.
    void Draw(Int32 count, Float step, Float alpha);

    Texture& GetTexture() { return m_target.GetTexture(); }
    // The copies as the last display layered them.
    Texture& GetLayerTexture() { return m_layers.GetTexture(); }
    // Where the last display laid the layers' texture, in unit coordinates (x0, y0, x1, y1),
    // one flat colour going around it; null when it covered the whole destination.
    const Float* GetTexturedBox() const { return m_bSplit ? m_box : nullptr; }

private:
    // Where in the layers the copies of count, step may differ from the white the target was
    // cleared to, in unit coordinates with a texel of margin; false when that is everywhere or
    // cannot be told. Reads the target back.
    bool FindHalo(Int32 count, Float step, Float box[4]);
    // Lays the layers over the destination: textured inside box, and outside it, where every
    // texel is the same, as one flat colour read back from the layers.
    void Composite(const Float* box);

    RenderTarget m_target;
    // The copies, with premultiplied colour: one blend of it onto the screen gives what
    // blending each copy there would.
    RenderTarget m_layers;
    Float m_box[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Backdrop m_backdrop;
    bool m_bSplit = false;
    // The target read back, one RGB texel after the other.
    Int8U m_pixels[s_nSize * s_nSize * 3];
};
