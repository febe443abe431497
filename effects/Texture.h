// One OpenGL texture, also an effect so scripts can fetch a loaded texture by name and hand
// its address to other effects (get("this")). Sizes that are not powers of two use the
// rectangle target, addressed in texels.
#pragma once

#include "core/Types.h"
#include "effects/SolidCore.h"
#include "script/Effect.h"

#include <memory>

struct DecodedImage;

class Texture : public Effect
{
public:
    // Uploads a decoded image and releases its pixels. An image without pixels (a damaged or
    // unsupported file) gives a texture of the recorded size with undefined contents.
    explicit Texture(DecodedImage& image);
    // An empty texture, undefined until rendered into; RGBA when alpha, else RGB.
    Texture(Int32U width, Int32U height, bool alpha);
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // set accepts anything and does nothing; get("this"): the texture's handle.
    const EffectKeys* GetKeys() const override { return &s_keys; }
    int display(lua_State* L) override;
    static const EffectKeys s_keys;

    // glEnable(target) and bind; unbind and glDisable(target).
    void Bind() const;
    void Unbind() const;

    Int32U GetWidth() const { return m_nWidth; }
    Int32U GetHeight() const { return m_nHeight; }
    Int32U GetFormat() const { return m_nFormat; }
    Int32U GetTarget() const { return m_nTarget; }
    Int32U GetName() const { return m_nName; }

    // GL_TEXTURE_2D for power-of-two sides, else GL_TEXTURE_RECTANGLE_ARB (also for 0).
    static Int32U TargetFor(Int32U width, Int32U height);
    // For a texture stretched over the screen: its edges repeat their own texels instead of
    // picking up the opposite side's.
    void ClampToEdge() const;
    // The far corner of the texture's coordinates: (1, 1), or the size in texels for the
    // rectangle target, which is addressed that way.
    void GetTexCoordExtent(Float& s, Float& t) const;
    // The largest one-coloured rectangle of the loaded picture, if it pays to draw it apart;
    // always empty for render targets and pictures without pixels.
    const SolidCore& GetSolidCore() const { return m_solidCore; }

private:
    void Upload(const void* pixels);

    Int32U m_nWidth;
    Int32U m_nHeight;
    Int32U m_nFormat;
    Int32U m_nTarget;
    Int32U m_nName;
    SolidCore m_solidCore;
};

// The texture loader's factory: builds and uploads a Texture from a decoded image. Needs the
// rendering context current.
std::shared_ptr<Texture> MakeLoadedTexture(DecodedImage& image);
