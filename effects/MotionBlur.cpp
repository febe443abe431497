/*
 * Two render targets swap roles each frame: one receives the new picture while the other supplies
 * the last one as a texture. A frame runs as BeginFrame, the scene's own drawing, Disable, then
 * Draw. The index of the current target ties these calls together, and only BeginFrame moves it.
 */
#include "effects/MotionBlur.h"

#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"
#include "effects/GLState.h"
#include "effects/OffscreenRender.h"

namespace
{
// A target's image over the whole viewport, blended, through the given texture environment.
void LayOver(const Texture& texture, GLenum environment)
{
    Float s, t;
    texture.GetTexCoordExtent(s, t);
    BlendScope blend;
    texture.Bind();
    TextureEnvScope env(environment);
    FullScreenScope fullScreen;
    DrawTexturedUnitQuad(s, t);
    texture.Unbind();
}
} // namespace

// The second target is released first, as members are.
MotionBlur::MotionBlur(Int32 width, Int32 height)
    : m_pTargets{std::make_unique<OffscreenRender>(width, height, true),
                 std::make_unique<OffscreenRender>(width, height, true)}
{
}

// Defined here because destroying the unique_ptr members needs the complete OffscreenRender, which
// the header only declares.
MotionBlur::~MotionBlur() = default;

namespace
{
const EffectKey kMotionBlurActionKeys[] = {
    {"enable", ValueType::Number, 0, "amount (number, optional)", "0.8",
     "start a frame: switch targets and lay the previous frame over at this opacity",
     [](Effect& effect, lua_State*, const ParameterValue& value) {
         // The default applies only when no amount was passed; an explicit 0 stays 0.
         static_cast<MotionBlur&>(effect).BeginFrame(value.present ? Float(value.number) : 0.8f);
         return 0;
     }},
    {"disable", ValueType::None, 0, nullptr, nullptr, "draw into the window again",
     DisableKey<MotionBlur>},
};
} // namespace

const EffectKeys MotionBlur::s_keys = {
    "MotionBlur",
    "Trails: two render targets used in turn, each frame laid over the previous one; display "
    "shows the result.",
    Keys(kMotionBlurActionKeys),
    {},
    {}};

int MotionBlur::display(lua_State*)
{
    Draw();
    return 0;
}

Int64 MotionBlur::s_nBlendedFrames = 0;

void MotionBlur::BeginFrame(Float amount)
{
    // The count and the switch come before the drawing check, so they advance even in frames that
    // draw nothing.
    ++s_nBlendedFrames;
    const Int32 previous = m_nCurrent;
    m_nCurrent = 1 - previous;
    if (!IsDrawing())
        return;
    const Vector3Df red(1.0f, 0.0f, 0.0f);
    m_pTargets[m_nCurrent]->Enable(&red);

    // GL_MODULATE multiplies the texture by this colour: white keeps its colours and amount scales
    // only its alpha.
    glColor4f(1.0f, 1.0f, 1.0f, amount);
    LayOver(m_pTargets[previous]->GetTexture(), GL_MODULATE);
    CheckOpenGLError();
}

void MotionBlur::Disable()
{
    if (!IsDrawing())
        return;
    m_pTargets[m_nCurrent]->Disable();
}

void MotionBlur::Draw()
{
    if (!IsDrawing())
        return;
    // GL_REPLACE ignores the current colour, so whatever opacity the frame's drawing left set
    // cannot dim the result.
    LayOver(m_pTargets[m_nCurrent]->GetTexture(), GL_REPLACE);
    CheckOpenGLError();
}
