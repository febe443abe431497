// One full-screen quad with any number of textures on consecutive texture units, optionally
// through a shader program whose samplers it points at those units: cross-fades and wipes
// between render targets, and full-screen shader passes. The shader is kept across frames;
// the textures are forgotten after every display.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "script/Effect.h"

#include <memory>

class RenderTarget;
class ShaderProgram;
class Texture;

class Transition : public Effect
{
public:
    Transition();
    ~Transition() override;
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    // set("shader", shader): a Shader effect or its get("this"); a value that is no userdata
    // removes the shader. set("texture", sampler name, texture): appends a Texture or an
    // OffscreenRender's texture (the effect, or texture:get("this") / target:get("texture")).
    // Anything that is no live effect of those kinds is a script argument error.
    // set("resolution", width, height): a screen with at least twice width × height pixels gets
    // the quad drawn into a target of that size and the target stretched over it, so a costly
    // shader runs over that many pixels only (the stretch is one more pass over the screen: a
    // reduction to more than half the pixels would not pay for it); 0, 0 draws at the screen's
    // size again.
    // set("front", a, b, c): only the part of the quad where a x + b y >= c is drawn (x, y its
    // unit coordinates), for a wipe whose one side shows nothing; 0, 0, 0 draws all of it.
    // set("back", a, b, c): only the part where a x + b y <= c is drawn; with a front, a band
    // between two lines. 0, 0, 0 draws all of it.
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;
    // display(context [, "blend"]).
    int display(lua_State* L) override;

    void SetShader(ShaderProgram* shader) { m_pShader = shader; }
    ShaderProgram* GetShader() const { return m_pShader; }
    void AddTexture(const char* name, Texture* texture);
    // Throws OpenglException when no target of that size can be made; the old one stays then.
    void SetResolution(Int32 width, Int32 height);
    // The half-plane a x + b y >= c the quad is cut to; a = b = 0 keeps all of it for c <= 0
    // and nothing for c > 0.
    void SetFront(Float a, Float b, Float c);
    // The half-plane a x + b y <= c the quad is cut to as well; a = b = 0 keeps all of it for
    // c >= 0 and nothing for c < 0.
    void SetBack(Float a, Float b, Float c);
    // The reduced target, or null while the quad is drawn at the screen's size.
    const RenderTarget* GetReducedTarget() const { return m_pReduced.get(); }
    Int32U GetTextureCount() const { return m_nUsed; }
    // Draws the quad with the textures added since the last draw, then forgets them.
    void Draw(bool blend);

private:
    // Draws the reduced target over the viewport of destination (blended when asked).
    void Stretch(Int32U destination, const Int32* viewport, bool blend);
    // The unit square cut to the front and the back, each moved towards the side it hides by
    // one texel of the given size (0, 0: cut exactly), into m_polygon / m_nCorners.
    void Cut(Float texelWidth, Float texelHeight);
    // The cut square as one polygon; units 0 to textures - 1 get coordinates over the whole of
    // textureAt(unit), a const Texture*.
    template <class TextureAt>
    void DrawCut(Int32U textures, TextureAt textureAt) const;

    struct Sampler
    {
        String name;
        Texture* texture = nullptr;
    };

    ShaderProgram* m_pShader = nullptr;
    // In order, duplicates kept. Slots are reused from frame to frame, so a warm frame that
    // sets the same names again allocates nothing.
    Vector<Sampler> m_samplers;
    Int32U m_nUsed = 0;
    std::unique_ptr<RenderTarget> m_pReduced;
    Float m_front[3] = {0.0f, 0.0f, 0.0f};
    // As -a x - b y >= -c.
    Float m_back[3] = {0.0f, 0.0f, 0.0f};
    // The unit square cut by two straight lines has at most six corners.
    Float m_polygon[6][2] = {};
    Int32U m_nCorners = 0;
};
