// A string drawn with an extruded Font somewhere in 3D space: still ("plain"), flying in along a
// helix as it scrolls past ("scroll"), or tumbling through neighbouring codes like slot-machine
// reels before it settles ("jackpot").
#pragma once

#include "core/String.h"
#include "math/Reference3D.h"
#include "math/Vector3D.h"
#include "script/Effect.h"

class Font;

class Text : public Effect
{
public:
    enum class Mode
    {
        Plain,
        Scroll,
        Jackpot
    };

    Text();

    // set("position" | "scale" | "color", vector), set("orientation", quaternion),
    // set("text", string), set("begin"), set("font", font).
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;
    // display(context [, mode, spare, param]); mode "scroll" or "jackpot" needs the two numbers.
    int display(lua_State* L) override;

    void SetPosition(const Vector3Df& position) { m_frame.SetPosition(position); }
    void SetOrientation(const Quaternionf& orientation) { m_frame.SetOrientation(orientation); }
    void SetScale(const Vector3Df& scale) { m_scale = scale; }
    void SetColor(const Vector3Df& color) { m_color = color; }
    void SetText(const String& text) { m_text = text; }
    void SetFont(const Font* font) { m_pFont = font; }
    // false: the text starts at its position instead of being centred on it (plain mode).
    void SetCentered(bool centered) { m_bCentered = centered; }

    const String& GetText() const { return m_text; }
    const Font* GetFont() const { return m_pFont; }
    bool IsCentered() const { return m_bCentered; }

    // What display draws; seconds is the demo time. Nothing without a live font.
    void Draw(Mode mode, Float param, double seconds) const;

private:
    void PushFrameTransform() const;
    void DrawPlain() const;
    void DrawScroll(Float param, double seconds) const;
    void DrawJackpot(Float param, double seconds) const;

    Reference3Df m_frame;
    String m_text;
    Vector3Df m_scale;
    Vector3Df m_color;
    bool m_bCentered;
    const Font* m_pFont;
};
