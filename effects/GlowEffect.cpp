#include "effects/GlowEffect.h"

#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"
#include "effects/GLState.h"
#include "math/MathUtils.h"

#include <algorithm>

GlowEffect::GlowEffect()
    : m_target(s_nSize, s_nSize, false, false), m_layers(s_nLayerSize, s_nLayerSize, true, false)
{
    m_layers.GetTexture().ClampToEdge();
}

GlowEffect::~GlowEffect() = default;

namespace
{
const EffectKey kGlowSetKeys[] = {
    {"enable", ValueType::None, 0, nullptr, nullptr,
     "draw the glowing parts into the glow's target from now on (cleared to white, alpha 0)",
     EnableKey<GlowEffect>},
    {"disable", ValueType::None, 0, nullptr, nullptr, "draw into the window again",
     DisableKey<GlowEffect>},
    {"backdrop", ValueType::Vector3, 0, "colour (vector, optional)", "none",
     "the colour the screen holds under the halo when it is displayed (the frame's clear "
     "colour, nothing else drawn yet): where the layers are one colour that would leave it as "
     "it is, nothing is drawn; no colour: not known",
     SetBackdropKey<GlowEffect>},
};
} // namespace

const EffectKeys GlowEffect::s_keys = {
    "Glow",
    "A halo: what is drawn between enable and disable is laid over the screen in fading, "
    "ever more cropped copies (display(ctx, count, step, alpha)).",
    {},
    Keys(kGlowSetKeys),
    {}};

int GlowEffect::display(lua_State* L)
{
    const int n = lua_gettop(L);
    Int32 count = 0;
    if (n >= 2)
    {
        const Int32 copies = SaturatingTruncate<Int32>(luaL_checknumber(L, 2));
        count = copies < 0 ? 0 : copies > s_nMaxCopies ? s_nMaxCopies : copies;
    }
    const Float step = n >= 3 ? Float(luaL_checknumber(L, 3)) : 0.02f;
    const Float alpha = n >= 4 ? Float(luaL_checknumber(L, 4)) : 0.9f;
    if (IsDrawing())
        Draw(count, step, alpha);
    return 0;
}

void GlowEffect::Enable()
{
    if (!IsDrawing())
        return;
    // White with alpha 0, so the copies take their colour from what was drawn.
    static const Float kClearRgba[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    m_target.Bind(kClearRgba);
}

void GlowEffect::Disable()
{
    if (!IsDrawing())
        return;
    m_target.Unbind();
}

void GlowEffect::Draw(Int32 count, Float step, Float alpha)
{
    if (count > 0)
    {
        // Where the halo goes in the end: the window or the target bound now, as it is.
        GLint destination = 0, viewport[4];
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &destination);
        glGetIntegerv(GL_VIEWPORT, viewport);

        // Most of a halo is the white around the glowing parts: there the layers are one
        // colour, which is far cheaper to lay over a large screen than the texture.
        m_bSplit = FindHalo(count, step, m_box);

        FullScreenScope fullScreen;
        BlendScope blend;
        glBindFramebuffer(GL_FRAMEBUFFER, m_layers.GetFramebuffer());
        glViewport(0, 0, s_nLayerSize, s_nLayerSize);
        {
            Texture& texture = m_target.GetTexture();
            texture.Bind();
            // Colour from the texture, alpha from the vertex colour.
            TextureEnvScope decal(GL_DECAL);
            Float a = alpha;
            Float o = 0.0f;
            for (Int32 i = 0; i < count; ++i)
            {
                // The first copy covers the whole target and replaces what the last display
                // left; each next one goes over it, colour premultiplied, coverage accumulated.
                if (i < 2)
                    glBlendFuncSeparate(GL_SRC_ALPHA, i == 0 ? GL_ZERO : GL_ONE_MINUS_SRC_ALPHA,
                                        GL_ONE, i == 0 ? GL_ZERO : GL_ONE_MINUS_SRC_ALPHA);
                glBegin(GL_QUADS);
                glColor4f(1.0f, 1.0f, 1.0f, a);
                UnitQuadVertices(o, o, 1.0f - o, 1.0f - o);
                glEnd();
                a -= alpha / Float(count);
                o += step;
            }
            texture.Unbind();
        }

        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(destination));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        Composite(m_bSplit ? m_box : nullptr);
    }
    CheckOpenGLError();
}

bool GlowEffect::FindHalo(Int32 count, Float step, Float box[4])
{
    // Copy i shows texels o to 1 - o of the target, o = i x step: past the middle it mirrors
    // or collapses, and then the whole screen is textured.
    if (step < 0.0f || Float(count - 1) * step >= 0.45f)
        return false;

    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target.GetFramebuffer());
    glReadPixels(0, 0, s_nSize, s_nSize, GL_RGB, GL_UNSIGNED_BYTE, m_pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);

    Int32 x0 = s_nSize, y0 = s_nSize, x1 = -1, y1 = -1;
    const Int8U* pixel = m_pixels;
    for (Int32 y = 0; y < s_nSize; ++y)
    {
        for (Int32 x = 0; x < s_nSize; ++x, pixel += 3)
        {
            if ((pixel[0] & pixel[1] & pixel[2]) != 0xFF)
            {
                x0 = x < x0 ? x : x0;
                x1 = x > x1 ? x : x1;
                y0 = y < y0 ? y : y0;
                y1 = y > y1 ? y : y1;
            }
        }
    }
    if (x1 < 0)
    {
        // All white: the layers are one colour everywhere.
        box[0] = box[1] = box[2] = box[3] = 0.0f;
        return true;
    }
    // The target's texture repeats: what touches its border bleeds into the opposite one.
    if (x0 == 0 || y0 == 0 || x1 == s_nSize - 1 || y1 == s_nSize - 1)
        return false;

    // The texels bilinear filtering reads from: one more on each side.
    const Float texel = 1.0f / Float(s_nSize);
    const Float lower[2] = {Float(x0 - 1) * texel, Float(y0 - 1) * texel};
    const Float upper[2] = {Float(x1 + 2) * texel, Float(y1 + 2) * texel};
    // Copy i puts target coordinate u at (u - o) / (1 - 2 o) in the layers: the widest is the
    // last, most cropped copy on the low side and on the high side.
    const Float margin = 1.0f / Float(s_nLayerSize);
    for (int axis = 0; axis < 2; ++axis)
    {
        Float low = 1.0f, high = 0.0f;
        for (Int32 i = 0; i < count; ++i)
        {
            const Float o = Float(i) * step;
            const Float scale = 1.0f / (1.0f - 2.0f * o);
            low = std::min(low, (lower[axis] - o) * scale);
            high = std::max(high, (upper[axis] - o) * scale);
        }
        box[axis] = std::max(0.0f, low - margin);
        box[axis + 2] = std::min(1.0f, high + margin);
    }
    // A halo over most of the screen gains nothing from the split.
    return (box[2] - box[0]) * (box[3] - box[1]) < 0.8f;
}

void GlowEffect::Composite(const Float* box)
{
    // Drawn in Draw's full-screen and blending scopes, with the destination bound.
    const Float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const Float* textured = box != nullptr ? box : whole;
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (box != nullptr && (box[0] > 0.0f || box[1] > 0.0f || box[2] < 1.0f || box[3] < 1.0f))
    {
        // What every layer texel outside the box holds: the one in the corner furthest from it.
        GLubyte flat[4] = {0, 0, 0, 0};
        const Int32 x = box[0] + box[2] > 1.0f ? 0 : s_nLayerSize - 1;
        const Int32 y = box[1] + box[3] > 1.0f ? 0 : s_nLayerSize - 1;
        GLint read = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_layers.GetFramebuffer());
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, flat);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));

        // Around the box: below it, above it, then left and right of it; nothing at all where
        // that colour would give the backdrop back.
        if (!m_backdrop.IsLeftAsItIs(flat, true))
        {
            const Float x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
            const Float strips[4][4] = {{0.0f, 0.0f, 1.0f, y0},
                                        {0.0f, y1, 1.0f, 1.0f},
                                        {0.0f, y0, x0, y1},
                                        {x1, y0, 1.0f, y1}};
            glColor4ub(flat[0], flat[1], flat[2], flat[3]);
            glBegin(GL_QUADS);
            for (const auto& strip : strips)
            {
                if (strip[2] > strip[0] && strip[3] > strip[1])
                {
                    glVertex2f(strip[0], strip[1]);
                    glVertex2f(strip[2], strip[1]);
                    glVertex2f(strip[2], strip[3]);
                    glVertex2f(strip[0], strip[3]);
                }
            }
            glEnd();
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
    if (textured[2] > textured[0] && textured[3] > textured[1])
    {
        // The layers cover the unit square: inside the box, texture and screen coordinates agree.
        Texture& layers = m_layers.GetTexture();
        layers.Bind();
        TextureEnvScope replace(GL_REPLACE);
        glBegin(GL_QUADS);
        glTexCoord2f(textured[0], textured[1]);
        glVertex2f(textured[0], textured[1]);
        glTexCoord2f(textured[2], textured[1]);
        glVertex2f(textured[2], textured[1]);
        glTexCoord2f(textured[2], textured[3]);
        glVertex2f(textured[2], textured[3]);
        glTexCoord2f(textured[0], textured[3]);
        glVertex2f(textured[0], textured[3]);
        glEnd();
        layers.Unbind();
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
