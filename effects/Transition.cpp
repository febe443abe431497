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

#include <algorithm>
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
            // Measured from the lower corner, so an edge two neighbouring polygons share (in
            // opposite directions) is cut at the very same point: no seam between them.
            const bool fromP = p[0] < q[0] || (p[0] == q[0] && p[1] < q[1]);
            const Float* u = fromP ? p : q;
            const Float* v = fromP ? q : p;
            const Float du = fromP ? dp : dq, dv = fromP ? dq : dp;
            const Float t = du / (du - dv);
            out[kept][0] = u[0] + t * (v[0] - u[0]);
            out[kept][1] = u[1] + t * (v[1] - u[1]);
            ++kept;
        }
    }
    return kept;
}

// The rectangle x0, y0 to x1, y1 cut to front and back (each moved by its slack towards the
// side it hides) into out, which has room for six corners; returns the corner count.
Int32U CutToLines(Float x0, Float y0, Float x1, Float y1, const Float* front, Float frontSlack,
                  const Float* back, Float backSlack, Float (*out)[2])
{
    const Float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    Float once[5][2];
    const Int32U kept = ClipToHalfPlane(corners, 4, front, frontSlack, once);
    return ClipToHalfPlane(once, kept, back, backSlack, out);
}
} // namespace

void Transition::Cut(Float texelWidth, Float texelHeight)
{
    m_nCorners = CutToLines(
        0.0f, 0.0f, 1.0f, 1.0f, m_front,
        std::fabs(m_front[0]) * texelWidth + std::fabs(m_front[1]) * texelHeight, m_back,
        std::fabs(m_back[0]) * texelWidth + std::fabs(m_back[1]) * texelHeight, m_polygon);
}

void Transition::CutRectangle(Float x0, Float y0, Float x1, Float y1, bool textured, Float s,
                              Float t) const
{
    Float polygon[6][2];
    const Int32U corners = CutToLines(x0, y0, x1, y1, m_front, 0.0f, m_back, 0.0f, polygon);
    // A fan of triangles from the first corner.
    for (Int32U k = 1; k + 1 < corners; ++k)
    {
        for (const Float* corner : {polygon[0], polygon[k], polygon[k + 1]})
        {
            if (textured)
                glTexCoord2f(corner[0] * s, corner[1] * t);
            glVertex2f(corner[0], corner[1]);
        }
    }
}

bool Transition::FindPlainCells(const Texture& texture)
{
    const Int32U width = texture.GetWidth(), height = texture.GetHeight();
    if (width == 0 || height == 0)
        return false;
    const Int32U cell = std::max(kMinCell, (std::max(width, height) + kMaxCells - 1) / kMaxCells);
    m_nCellSize = cell;
    m_nCellsX = (width + cell - 1) / cell;
    m_nCellsY = (height + cell - 1) / cell;
    const size_t texels = size_t(width) * height;
    if (m_texels.size() < texels)
        m_texels.resize(texels);
    if (m_rowCells.size() < height)
        m_rowCells.resize(height);

    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE0);
    texture.Bind();
    glGetTexImage(GLenum(texture.GetTarget()), 0, GL_RGBA, GL_UNSIGNED_BYTE, m_texels.data());
    texture.Unbind();
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);

    // Bilinear filtering anywhere in a cell reads the texels up to one beyond its sides, the
    // far side's when it wraps: a texel of another colour marks the cells of its neighbours too.
    m_plainColour = m_texels[0];
    for (Int32U y = 0; y < height; ++y)
    {
        const Int32U* row = &m_texels[size_t(y) * width];
        Int64U marks = 0;
        for (Int32U x = 0; x < width; ++x)
        {
            if (row[x] != m_plainColour)
            {
                const Int32U left = x == 0 ? width - 1 : x - 1;
                const Int32U right = x + 1 == width ? 0 : x + 1;
                marks |= (Int64U(1) << (left / cell)) | (Int64U(1) << (x / cell)) |
                         (Int64U(1) << (right / cell));
            }
        }
        m_rowCells[y] = marks;
    }
    Int32U textured = 0;
    for (Int32U cy = 0; cy < m_nCellsY; ++cy)
    {
        Int64U marks = 0;
        // The rows of the cell and one more on each side, wrapping.
        const Int32U first = cy * cell, last = std::min(height, first + cell);
        marks |= m_rowCells[first == 0 ? height - 1 : first - 1];
        for (Int32U y = first; y < last; ++y)
            marks |= m_rowCells[y];
        marks |= m_rowCells[last == height ? 0 : last];
        m_cells[cy] = marks;
        textured += Int32U(__builtin_popcountll(marks));
    }
    m_nTexturedCells = textured;
    return textured < m_nCellsX * m_nCellsY;
}

void Transition::DrawCells(const Texture& texture)
{
    const Int32U width = texture.GetWidth(), height = texture.GetHeight();
    const Int32U cell = m_nCellSize;
    Float s, t;
    texture.GetTexCoordExtent(s, t);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // The plain cells change nothing where the screen holds their colour already: drawn
    // over it they give it again, blended or not.
    const bool known =
        m_backdrop.IsLeftAsItIs(reinterpret_cast<const Int8U*>(&m_plainColour), false);
    // Runs of cells alike along each row; the plain ones first, untextured.
    for (const bool textured : {false, true})
    {
        if (!textured && known)
            continue;
        if (textured)
        {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            texture.Bind();
        }
        else
        {
            texture.Unbind();
            glColor4ubv(reinterpret_cast<const GLubyte*>(&m_plainColour));
        }
        glBegin(GL_TRIANGLES);
        for (Int32U cy = 0; cy < m_nCellsY; ++cy)
        {
            const Float y0 = Float(cy * cell) / Float(height);
            const Float y1 = Float(std::min(height, (cy + 1) * cell)) / Float(height);
            Int32U cx = 0;
            while (cx < m_nCellsX)
            {
                const bool marked = ((m_cells[cy] >> cx) & 1) != 0;
                Int32U end = cx + 1;
                while (end < m_nCellsX && (((m_cells[cy] >> end) & 1) != 0) == marked)
                    ++end;
                if (marked == textured)
                    CutRectangle(Float(cx * cell) / Float(width), y0,
                                 Float(std::min(width, end * cell)) / Float(width), y1, textured, s,
                                 t);
                cx = end;
            }
        }
        glEnd();
    }
    glColor4fv(colour);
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
     SetLineKey<Transition, &Transition::SetFront>},
    {"back", ValueType::Number, 3, "a, b, c (numbers)", "0, 0, 0",
     "draws only the part of the quad where a x + b y <= c; with front, a band between two "
     "lines; 0, 0, 0: all of it",
     SetLineKey<Transition, &Transition::SetBack>},
    {"trim", ValueType::Custom, 1, "true or false", "false",
     "on a screen of at least twice the pixels of what is stretched over it (the one texture "
     "without a shader, or the reduced target), reads that back at each display and draws the "
     "cells holding only the colour of its first texel untextured: the same pixels, cheaper "
     "for a render target that is mostly its clear colour",
     [](Effect& effect, lua_State* L, const ParameterValue&) {
         static_cast<Transition&>(effect).SetTrim(lua_toboolean(L, 2) != 0);
         return 0;
     }},
    {"backdrop", ValueType::Vector3, 0, "colour (vector, optional)", "none",
     "the colour the screen already holds under the quad (the frame's clear colour where "
     "nothing was drawn yet): trimmed cells of just that colour are left out; no colour: not "
     "known",
     SetBackdropKey<Transition>},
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
    m_nTexturedCells = m_nCellsX = m_nCellsY = 0;
    if (m_pReduced || m_bTrim)
        glGetIntegerv(GL_VIEWPORT, viewport);
    const Int64 screen = Int64(viewport[2]) * Int64(viewport[3]);
    if (m_pReduced)
        reduced = screen >= 2 * Int64(m_pReduced->GetWidth()) * Int64(m_pReduced->GetHeight());
    // The one texture of a plain pass, when trimming pays.
    const Texture* trimmed = nullptr;
    if (m_bTrim && !reduced && m_pShader == nullptr && m_nUsed == 1)
    {
        const Texture* texture = m_samplers[0].texture;
        if (screen >= 2 * Int64(texture->GetWidth()) * Int64(texture->GetHeight()) &&
            FindPlainCells(*texture))
            trimmed = texture;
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
            if (trimmed != nullptr)
                DrawCells(*trimmed);
            else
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
        const bool trim = m_bTrim && FindPlainCells(texture);
        texture.Bind();
        TextureEnvScope replace(GL_REPLACE);
        // Only what the quad covered: the rest of the target is left from earlier displays.
        if (trim)
            DrawCells(texture);
        else
            DrawCut(1, [&texture](Int32U) { return &texture; });
        texture.Unbind();
    }
    if (program != 0)
        glUseProgram(GLuint(program));
}
