// What a pass over the screen may be told of what lies under it: the one colour the frame was
// cleared to, where nothing else was drawn yet (set("backdrop", colour)). The parts of the pass
// that would give that colour back unchanged can then be left out.
#pragma once

#include "core/Types.h"
#include "math/Vector3D.h"
#include "script/EffectParameters.h"

#include <cmath>

class Backdrop
{
public:
    // Null: not known (the default).
    void Set(const Vector3Df* colour)
    {
        m_bKnown = colour != nullptr;
        for (int i = 0; i < 3; ++i)
        {
            const Float c = colour != nullptr ? colour->Address()[i] : 0.0f;
            // NaN and anything out of range go to the nearest end.
            m_rgb[i] = c >= 1.0f ? 255 : c > 0.0f ? Int8U(std::lround(c * 255.0f)) : 0;
        }
    }
    bool IsKnown() const { return m_bKnown; }

    // Whether rgba (8 bits each) drawn over the backdrop leaves it as it was (to a level):
    // premultiplied under (1, 1 - source alpha) blending, else a colour that is the backdrop's
    // own, blended by its alpha or not.
    bool IsLeftAsItIs(const Int8U* rgba, bool premultiplied) const
    {
        if (!m_bKnown)
            return false;
        for (int i = 0; i < 3; ++i)
        {
            const Float expected =
                premultiplied ? Float(rgba[3]) * Float(m_rgb[i]) / 255.0f : Float(m_rgb[i]);
            if (std::fabs(Float(rgba[i]) - expected) > 0.5f)
                return false;
        }
        return true;
    }

private:
    bool m_bKnown = false;
    Int8U m_rgb[3] = {0, 0, 0};
};

// set("backdrop", colour) of kinds with SetBackdrop(const Vector3Df*); no colour: not known.
template <class T>
int SetBackdropKey(Effect& effect, lua_State*, const ParameterValue& value)
{
    static_cast<T&>(effect).SetBackdrop(value.present ? &value.vector3 : nullptr);
    return 0;
}
