#include "effects/Layer.h"

#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"
#include "effects/EffectArguments.h"
#include "effects/GLState.h"
#include "effects/Texture.h"
#include "math/MathUtils.h"

namespace
{
// The 2D overlay maps this reference screen onto the unit square.
const Float kReferenceWidth = 800.0f;
const Float kReferenceHeight = 600.0f;
} // namespace

Layer::Layer(Texture* texture)
    : m_pTexture(texture), m_alpha(1.0f), m_position(0.0f, 0.0f, 0.0f), m_size(1.0f, 1.0f, 1.0f),
      m_scale(1.0f, 1.0f, 1.0f), m_rotation(0.0f)
{
}

namespace
{
const EffectKey kLayerSetKeys[] = {
    {"alpha", ValueType::Float, 1, nullptr, "1", "opacity; 0 or less draws nothing",
     SetKey<Layer, &Layer::SetAlpha>},
    {"position", ValueType::Vector3, 1, nullptr, "(0, 0, 0)",
     "centre of the quad (x and y in the 2D overlay's unit square)",
     SetKey<Layer, &Layer::SetPosition>},
    {"scale", ValueType::Vector3, 1, nullptr, "(1, 1, 1)", "multiplies the quad's size (x and y)",
     SetKey<Layer, &Layer::SetScale>},
    {"size", ValueType::Vector3, 1, nullptr, "(1, 1, 1)",
     "size of the quad in 3D (x and y); the 2D overlay uses the texture's pixel size",
     SetKey<Layer, &Layer::SetSize>},
    {"rotation", ValueType::Float, 1, nullptr, "0", "turn in radians (2D overlay only)",
     SetKey<Layer, &Layer::SetRotation>},
};

const EffectKey kLayerGetKeys[] = {
    {"alpha", ValueType::None, 0, nullptr, nullptr, "the opacity",
     [](Effect& effect, lua_State* L, const ParameterValue&) {
         lua_pushnumber(L, static_cast<Layer&>(effect).GetAlpha());
         return 1;
     }},
};
} // namespace

const EffectKeys Layer::s_keys = {
    "Layer",
    "A texture drawn as one blended quad, in 3D or in a 2D overlay (display(ctx, \"2D\")).",
    {},
    Keys(kLayerSetKeys),
    Keys(kLayerGetKeys)};

int Layer::display(lua_State* L)
{
    const bool overlay = lua_gettop(L) >= 2 && (IsKey(L, 2, "2D") || IsKey(L, 2, "2d"));
    if (IsDrawing())
        Draw(overlay);
    return 0;
}

void Layer::Draw(bool overlay)
{
    if (m_alpha <= 0.0f || m_pTexture == nullptr)
        return;
    if (overlay)
    {
        UnitOrthoScope ortho;
        DrawQuad(true);
    }
    else
    {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        DrawQuad(false);
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    CheckOpenGLError();
}

// Overlay quads are sized by the texture against the reference screen and placed by the
// modelview matrix; scene quads are sized and placed in world units.
void Layer::DrawQuad(bool overlay)
{
    m_pTexture->Bind();
    TextureEnvScope modulate(GL_MODULATE);
    BlendScope blend;

    Float smax, tmax;
    m_pTexture->GetTexCoordExtent(smax, tmax);
    Float hw, hh, px = 0.0f, py = 0.0f, pz = 0.0f;
    if (overlay)
    {
        hw = (m_pTexture->GetWidth() / kReferenceWidth) * 0.5f * m_scale.x;
        hh = (m_pTexture->GetHeight() / kReferenceHeight) * 0.5f * m_scale.y;
        glTranslatef(m_position.x, m_position.y, 0.0f);
        if (m_rotation != 0.0f)
            glRotatef(RadToDeg(m_rotation), 0.0f, 0.0f, 1.0f);
    }
    else
    {
        hw = m_size.x * 0.5f * m_scale.x;
        hh = m_size.y * 0.5f * m_scale.y;
        px = m_position.x;
        py = m_position.y;
        pz = m_position.z;
    }
    // The quad as a grid of cells split at the breaks (fractions of its width and height); a
    // texture without a one-coloured core has the single cell [0, 1] × [0, 1].
    const SolidCore& core = m_pTexture->GetSolidCore();
    const bool split = !core.IsEmpty();
    Float u[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    Float v[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    if (split)
    {
        // The core inset by a texel on each side: there bilinear filtering reads core texels
        // only, so the textured cells and the plain middle give the same colours at the seam.
        const Float w = Float(m_pTexture->GetWidth()), h = Float(m_pTexture->GetHeight());
        u[1] = Float(core.x0 + 1) / w;
        u[2] = Float(core.x1 - 1) / w;
        v[1] = Float(core.y0 + 1) / h;
        v[2] = Float(core.y1 - 1) / h;
    }
    const int cells = split ? 3 : 1;
    const auto corner = [&](int i, int j, bool textured) {
        if (textured)
            glTexCoord2f(smax * u[i], tmax * v[j]);
        glVertex3f(px - hw + 2.0f * hw * u[i], py - hh + 2.0f * hh * v[j], pz);
    };
    glBegin(GL_QUADS);
    glColor4f(1.0f, 1.0f, 1.0f, m_alpha);
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i)
        {
            if (split && i == 1 && j == 1)
                continue;
            corner(i, j, true);
            corner(i + 1, j, true);
            corner(i + 1, j + 1, true);
            corner(i, j + 1, true);
        }
    glEnd();
    if (split)
    {
        // The middle untextured, in the core's colour; unblended when nothing shows through.
        m_pTexture->Unbind();
        if (m_alpha >= 1.0f && core.colour[3] == 255)
            glDisable(GL_BLEND);
        glColor4f(core.colour[0] / 255.0f, core.colour[1] / 255.0f, core.colour[2] / 255.0f,
                  core.colour[3] / 255.0f * m_alpha);
        glBegin(GL_QUADS);
        corner(1, 1, false);
        corner(2, 1, false);
        corner(2, 2, false);
        corner(1, 2, false);
        glEnd();
        glColor4f(1.0f, 1.0f, 1.0f, m_alpha);
    }
    else
        m_pTexture->Unbind();
}
