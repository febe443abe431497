/*
 * Lets scripts redirect drawing into a texture by wrapping a RenderTarget, which does the OpenGL
 * work, in an Effect. The key tables turn script actions into Enable and Disable and hand out the
 * target's texture. They cast the Effect they receive to OffscreenRender, so they may only be
 * reached through this class's s_keys. Enable has to come before Disable, since Unbind may restore
 * a viewport that Bind stored.
 */
#include "effects/OffscreenRender.h"

#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"

OffscreenRender::OffscreenRender(Int32 width, Int32 height, bool clear)
    : m_target(width, height, true, clear)
{
}

OffscreenRender::~OffscreenRender() = default;

void OffscreenRender::Enable(const Vector3Df* clearColour)
{
    // Disable makes the same test, so IsDrawing must answer alike for both calls of a pair.
    if (!IsDrawing())
        return;
    if (clearColour != nullptr)
    {
        const Float rgba[4] = {clearColour->x, clearColour->y, clearColour->z, 0.0f};
        m_target.Bind(rgba);
    }
    else
        m_target.Bind(nullptr);
    CheckOpenGLError();
}

void OffscreenRender::Disable()
{
    if (!IsDrawing())
        return;
    m_target.Unbind();
    CheckOpenGLError();
}

namespace
{
const EffectKey kOffscreenRenderActionKeys[] = {
    {"enable", ValueType::Vector3, 0, "colour (vector, optional)", "the clear colour in use",
     "draw into the target from now on, cleared to the colour with alpha 0",
     [](Effect& effect, lua_State*, const ParameterValue& value) {
         // Without a colour the null pointer makes Bind clear with the clear colour already set in
         // OpenGL.
         static_cast<OffscreenRender&>(effect).Enable(value.present ? &value.vector3 : nullptr);
         return 0;
     }},
    {"disable", ValueType::None, 0, nullptr, nullptr, "draw into the window again",
     DisableKey<OffscreenRender>},
};
const EffectKey kOffscreenRenderGetKeys[] = {
    {"texture", ValueType::None, 0, nullptr, nullptr,
     "the target's texture handle (a light userdata) for Transition; the target itself works "
     "as well",
     [](Effect& effect, lua_State* L, const ParameterValue& value) {
         return PushEffectHandle(static_cast<OffscreenRender&>(effect).GetTexture(), L, value);
     }},
};
} // namespace

const EffectKeys OffscreenRender::s_keys = {
    "OffscreenRender",
    "A render target: between its enable and disable actions everything drawn lands in its "
    "texture.",
    Keys(kOffscreenRenderActionKeys),
    {},
    Keys(kOffscreenRenderGetKeys)};

int OffscreenRender::display(lua_State*)
{
    // Nothing to draw by itself; 0 is the number of Lua results.
    return 0;
}
