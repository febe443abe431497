#include "effects/Transition.h"

#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"
#include "effects/EffectArguments.h"
#include "effects/GLState.h"
#include "effects/OffscreenRender.h"
#include "effects/RenderTarget.h"
#include "effects/ShaderProgram.h"
#include "effects/Texture.h"
#include "math/MathUtils.h"

#include <cmath>

Transition::Transition() = default;
Transition::~Transition() = default;

void Transition::SetResolution(Int32 width, Int32 height)
{
    if (width <= 0 || height <= 0)
    {
        m_pReduced.reset();
        return;
    }
    if (m_pReduced && m_pReduced->GetWidth() == width && m_pReduced->GetHeight() == height)
        return;
    auto target = std::make_unique<RenderTarget>(width, height, true, false);
    target->GetTexture().ClampToEdge();
    m_pReduced = std::move(target);
    CheckOpenGLError();
}

void Transition::SetFront(Float a, Float b, Float c)
{
    m_front[0] = a;
    m_front[1] = b;
    m_front[2] = c;
}

void Transition::SetBack(Float a, Float b, Float c)
{
    // Kept as the half-plane -a x - b y >= -c, so both lines cut the same way.
    m_back[0] = -a;
    m_back[1] = -b;
    m_back[2] = -c;
}

namespace
{
// One step of polygon clipping: walks the polygon's edges, keeps the corners where
// a x + b y >= c and adds one where an edge crosses the line. Returns the corner count of out,
// which has room for one corner more than in.
Int32U ClipToHalfPlane(const Float (*in)[2], Int32U corners, const Float* line, Float slack,
                       Float (*out)[2])
{
    const Float a = line[0], b = line[1], c = line[2] - slack;
    Int32U kept = 0;
    for (Int32U i = 0; i < corners; ++i)
    {
        const Float* p = in[i];
        const Float* q = in[(i + 1) % corners];
        const Float dp = a * p[0] + b * p[1] - c, dq = a * q[0] + b * q[1] - c;
        if (dp >= 0.0f)
        {
            out[kept][0] = p[0];
            out[kept][1] = p[1];
            ++kept;
        }
        if ((dp >= 0.0f) != (dq >= 0.0f))
        {
            const Float t = dp / (dp - dq);
            out[kept][0] = p[0] + t * (q[0] - p[0]);
            out[kept][1] = p[1] + t * (q[1] - p[1]);
            ++kept;
        }
    }
    return kept;
}
} // namespace

void Transition::Cut(Float texelWidth, Float texelHeight)
{
    static const Float square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Float once[5][2];
    const Int32U corners = ClipToHalfPlane(
        square, 4, m_front,
        std::fabs(m_front[0]) * texelWidth + std::fabs(m_front[1]) * texelHeight, once);
    m_nCorners = ClipToHalfPlane(
        once, corners, m_back,
        std::fabs(m_back[0]) * texelWidth + std::fabs(m_back[1]) * texelHeight, m_polygon);
}

template <class TextureAt>
void Transition::DrawCut(Int32U textures, TextureAt textureAt) const
{
    // Four corners as a quad, as when nothing is cut.
    glBegin(m_nCorners == 4 ? GL_QUADS : GL_POLYGON);
    for (Int32U k = 0; k < m_nCorners; ++k)
    {
        const Float x = m_polygon[k][0], y = m_polygon[k][1];
        for (Int32U i = 0; i < textures; ++i)
        {
            Float s, t;
            textureAt(i)->GetTexCoordExtent(s, t);
            glMultiTexCoord2f(GL_TEXTURE0 + i, x * s, y * t);
        }
        glVertex2f(x, y);
    }
    glEnd();
}

void Transition::AddTexture(const char* name, Texture* texture)
{
    if (m_nUsed == m_samplers.GetSize())
        m_samplers.PushBack(Sampler());
    Sampler& sampler = m_samplers[m_nUsed++];
    sampler.name = name;
    sampler.texture = texture;
}

namespace
{
const char kShaderWanted[] = "shader (a Shader effect or its get(\"this\"))";
const char kTextureWanted[] =
    "texture (a Texture or OffscreenRender effect, or its get(\"this\") / get(\"texture\"))";

// The front and the back: three finite numbers.
template <void (Transition::*Set)(Float, Float, Float)>
int SetLine(Effect& effect, lua_State* L, const ParameterValue& value)
{
    const Float a = Float(value.number), b = Float(luaL_checknumber(L, 3)),
                c = Float(luaL_checknumber(L, 4));
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        luaL_argerror(L, 2, "a, b, c: finite numbers");
    (static_cast<Transition&>(effect).*Set)(a, b, c);
    return 0;
}

const EffectKey kTransitionSetKeys[] = {
    {"shader", ValueType::EffectOrNil, 0, kShaderWanted, "none",
     "the program whose samplers display points at the texture units; nil removes it",
     [](Effect& effect, lua_State* L, const ParameterValue& value) {
         ShaderProgram* shader = nullptr;
         if (value.effect != nullptr)
         {
             shader = dynamic_cast<ShaderProgram*>(value.effect);
             if (shader == nullptr)
                 WrongEffectArgument(L, 2, kShaderWanted);
         }
         static_cast<Transition&>(effect).SetShader(shader);
         return 0;
     }},
    {"texture", ValueType::Text, 2, "sampler name (string), texture (effect)", nullptr,
     "adds a texture on the next unit for the next display only",
     [](Effect& effect, lua_State* L, const ParameterValue& value) {
         Effect* given = CheckEffectArgument(L, 3, kTextureWanted);
         Texture* texture = dynamic_cast<Texture*>(given);
         if (auto* target = dynamic_cast<OffscreenRender*>(given))
             texture = &target->GetTexture();
         if (texture == nullptr)
             WrongEffectArgument(L, 3, kTextureWanted);
         static_cast<Transition&>(effect).AddTexture(value.text, texture);
         return 0;
     }},
    {"front", ValueType::Number, 3, "a, b, c (numbers)", "0, 0, 0",
     "draws only the part of the quad where a x + b y >= c (x, y from 0 to 1 across it), for "
     "a wipe whose one side shows nothing; 0, 0, 0: all of it",
     SetLine<&Transition::SetFront>},
    {"back", ValueType::Number, 3, "a, b, c (numbers)", "0, 0, 0",
     "draws only the part of the quad where a x + b y <= c; with front, a band between two "
     "lines; 0, 0, 0: all of it",
     SetLine<&Transition::SetBack>},
    {"resolution", ValueType::Integer, 2, "width, height (pixels)", "0, 0",
     "a screen with at least twice width x height pixels gets the quad drawn at that size and "
     "stretched over it (a costly shader then runs over fewer pixels; the stretch is one more "
     "pass over the screen); 0, 0: the screen's size",
     [](Effect& effect, lua_State* L, const ParameterValue& value) {
         const Int32 height = SaturatingTruncate<Int32>(luaL_checknumber(L, 3));
         // As for render targets: no side beyond what the driver can allocate.
         const Int32 largest = RenderTarget::GetLargestSide();
         if ((value.integer > 0) != (height > 0) || value.integer > largest || height > largest)
         {
             lua_pushfstring(L, "width and height both 0, or both 1 to %d", int(largest));
             luaL_argerror(L, 2, lua_tostring(L, -1));
         }
         static_cast<Transition&>(effect).SetResolution(value.integer, height);
         return 0;
     }},
};
} // namespace

const EffectKeys Transition::s_keys = {
    "Transition",
    "One full-screen quad over textures on consecutive units, optionally through a shader: "
    "cross-fades, wipes, full-screen passes.",
    {},
    Keys(kTransitionSetKeys),
    {}};

int Transition::display(lua_State* L)
{
    Draw(lua_gettop(L) >= 2 && IsKey(L, 2, "blend"));
    return 0;
}

void Transition::Draw(bool blend)
{
    // The textures are for this display only, drawn or not.
    if (!IsDrawing())
    {
        m_nUsed = 0;
        return;
    }
    Cut(0.0f, 0.0f);
    if (m_nCorners < 3)
    {
        m_nUsed = 0;
        return;
    }
    // On a screen of at least twice the reduced target's pixels, the quad goes into that target
    // first: the stretch costs about what a simple pass over the screen does, so a smaller
    // reduction would not pay for it.
    GLint destination = 0, viewport[4] = {0, 0, 0, 0};
    bool reduced = false;
    if (m_pReduced)
    {
        glGetIntegerv(GL_VIEWPORT, viewport);
        reduced = Int64(viewport[2]) * Int64(viewport[3]) >=
                  2 * Int64(m_pReduced->GetWidth()) * Int64(m_pReduced->GetHeight());
    }
    if (reduced)
    {
        // A texel more beyond each cut: the stretch filters across the edges.
        Cut(1.0f / Float(m_pReduced->GetWidth()), 1.0f / Float(m_pReduced->GetHeight()));
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &destination);
        glBindFramebuffer(GL_FRAMEBUFFER, m_pReduced->GetFramebuffer());
        glViewport(0, 0, m_pReduced->GetWidth(), m_pReduced->GetHeight());
    }
    {
        // Into the reduced target the quad is written as it is; the stretch blends it.
        BlendScope blending(blend && !reduced);
        for (Int32U i = 0; i < m_nUsed; ++i)
        {
            glActiveTexture(GL_TEXTURE0 + i);
            m_samplers[i].texture->Bind();
            // Errors are checked once, after the state is put back.
            if (m_pShader != nullptr)
                glUniform1i(m_pShader->FindUniformLocation(m_samplers[i].name.GetBuffer()),
                            GLint(i));
        }
        {
            FullScreenScope fullScreen;
            // Without a shader the textures are drawn as they are, whatever colour was left.
            if (m_pShader == nullptr)
                glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            // Every unit gets coordinates over its whole texture (texels for rectangle ones);
            // a shader makes its own.
            DrawCut(m_pShader == nullptr ? m_nUsed : 0,
                    [this](Int32U i) { return m_samplers[i].texture; });
        }
        for (Int32U i = 0; i < m_nUsed; ++i)
        {
            glActiveTexture(GL_TEXTURE0 + i);
            m_samplers[i].texture->Unbind();
        }
        glActiveTexture(GL_TEXTURE0);
    }
    if (reduced)
    {
        Cut(0.0f, 0.0f);
        Stretch(Int32U(destination), viewport, blend);
    }
    m_nUsed = 0;
    CheckOpenGLError();
}

void Transition::Stretch(Int32U destination, const Int32* viewport, bool blend)
{
    glBindFramebuffer(GL_FRAMEBUFFER, destination);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // The stretch is fixed-function: the script's program stays in use around it.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program != 0)
        glUseProgram(0);
    {
        BlendScope blending(blend);
        FullScreenScope fullScreen;
        const Texture& texture = m_pReduced->GetTexture();
        texture.Bind();
        TextureEnvScope replace(GL_REPLACE);
        // Only what the quad covered: the rest of the target is left from earlier displays.
        DrawCut(1, [&texture](Int32U) { return &texture; });
        texture.Unbind();
    }
    if (program != 0)
        glUseProgram(GLuint(program));
}
