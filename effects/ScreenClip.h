// Cuts what is drawn under the camera in use to one side of a straight line across the screen:
// a user clip plane made from the projection in use when it is enabled, so it costs no pass
// over the pixels (under another projection the same plane cuts elsewhere: disable it before).
// A transition draws its second picture only where that picture will show.
#pragma once

#include "core/Types.h"
#include "script/Effect.h"

class ScreenClip : public Effect
{
public:
    ScreenClip() = default;

    // set("line", a, b, c): what stays drawn is where a x + b y >= c, x and y running from 0
    // to 1 across the viewport (as a Transition's front); a = b = 0 keeps all of it for
    // c <= 0 and nothing for c > 0. action("enable") cuts from now on, under the projection in
    // use now (display the camera first); action("disable") stops. A frame starts uncut.
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;
    // Does nothing: the clip acts through enable and disable.
    int display(lua_State* L) override;

    void SetLine(Float a, Float b, Float c);
    void Enable();
    void Disable();

    // The plane in eye coordinates made from projection (column-major, as GL keeps it):
    // points of eye space p with plane · (p, 1) >= 0 land on the kept side.
    static void PlaneFor(const Float* projection, Float a, Float b, Float c, double plane[4]);

private:
    Float m_line[3] = {0.0f, 0.0f, 0.0f};
};
