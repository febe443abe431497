// One full-screen quad with any number of textures on consecutive texture units, optionally
// through a shader program whose samplers it points at those units: cross-fades and wipes
// between render targets, and full-screen shader passes. The shader is kept across frames;
// the textures are forgotten after every display.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "effects/Backdrop.h"
#include "script/Effect.h"

#include <memory>
#include <vector>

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
    // set("trim", on): on a screen of at least twice the pixels of what is stretched over it
    // (the one texture of a pass without a shader, or the reduced target), that texture is read
    // back at each display and the cells of it that hold nothing but the colour of its first
    // texel are drawn untextured in that colour: the same pixels, and a render target that is
    // mostly its clear colour costs a fraction of a textured pass over the screen.
    // set("backdrop", colour): the colour the screen already holds under the quad (the frame's
    // clear colour where nothing else was drawn yet): trimmed cells holding just that colour
    // are left out. No colour: not known (the default).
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
    void SetTrim(bool trim) { m_bTrim = trim; }
    bool GetTrim() const { return m_bTrim; }
    void SetBackdrop(const Vector3Df* colour) { m_backdrop.Set(colour); }
    // Of the last display: the cells drawn textured and all cells (all of them textured when
    // none was plain), 0 and 0 when nothing was read back.
    Int32U GetTexturedCells() const { return m_nTexturedCells; }
    Int32U GetCells() const { return m_nCellsX * m_nCellsY; }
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
    // Reads texture back and marks the cells that filtering takes anything but its first
    // texel's colour from; false when every cell is marked (nothing to gain) or the texture is
    // empty.
    bool FindPlainCells(const Texture& texture);
    // The cut square over those cells: the plain ones untextured in the first texel's colour,
    // the others from texture, bound on unit 0 and left bound.
    void DrawCells(const Texture& texture);
    // Draws the part of a rectangle of unit coordinates inside the cut, with texture
    // coordinates up to (s, t) when textured, inside glBegin(GL_TRIANGLES).
    void CutRectangle(Float x0, Float y0, Float x1, Float y1, bool textured, Float s,
                      Float t) const;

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

    // Trimming: at most this many cells a side, each at least kMinCell texels.
    static constexpr Int32U kMaxCells = 64;
    static constexpr Int32U kMinCell = 16;
    bool m_bTrim = false;
    // The texture read back (RGBA), and per texel row the cells its texels mark. Grown to the
    // largest texture trimmed, then reused.
    std::vector<Int32U> m_texels;
    std::vector<Int64U> m_rowCells;
    // Per cell row, the cells drawn textured (bit x).
    Int64U m_cells[kMaxCells] = {};
    Int32U m_nCellSize = kMinCell;
    Int32U m_nCellsX = 0;
    Int32U m_nCellsY = 0;
    Int32U m_nTexturedCells = 0;
    Int32U m_plainColour = 0;
    Backdrop m_backdrop;
};
