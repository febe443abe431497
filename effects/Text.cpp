/*
 * Draws a string with a Font at a position and orientation, either plain or in one of two animated
 * modes. display reads the mode and its parameter from the script and passes them to Draw, which
 * checks the font and picks the drawing method. All three methods start from PushFrameTransform,
 * which leaves a matrix pushed that they must pop. The animations keep no state between frames:
 * each glyph's place follows from the parameter, its index and the elapsed time.
 */
#include "effects/Text.h"

#include "display/OpenGL.h"
#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"
#include "effects/EffectArguments.h"
#include "effects/Font.h"
#include "script/DemoContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const Float kPi = 3.1415927f;

// Comparing the length first means a script string with an embedded zero, such as "scroll"
// followed by a zero byte, does not match.
bool Equals(const char* text, size_t length, const char* word)
{
    return length == std::strlen(word) && std::memcmp(text, word, length) == 0;
}
} // namespace

Text::Text()
    : m_scale(1.0f, 1.0f, 1.0f), m_color(1.0f, 1.0f, 1.0f), m_bCentered(true), m_pFont(nullptr)
{
    m_frame.SetPosition(Vector3Df(0.0f, 0.0f, 0.0f));
    m_frame.SetOrientation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
}

namespace
{
const char kFontWanted[] = "Font effect (or its get(\"this\"))";

// No key in this table turns centring back on after "begin".
const EffectKey kTextSetKeys[] = {
    {"position", ValueType::Vector3, 1, nullptr, "(0, 0, 0)", "where the text stands",
     SetKey<Text, &Text::SetPosition>},
    {"orientation", ValueType::Quaternion, 1, nullptr, "(0, 0, 0, 1)", "how the text is turned",
     SetKey<Text, &Text::SetOrientation>},
    {"scale", ValueType::Vector3, 1, nullptr, "(1, 1, 1)", "size of the glyphs (about 1 unit high)",
     SetKey<Text, &Text::SetScale>},
    {"color", ValueType::Vector3, 1, nullptr, "(1, 1, 1)", "red, green, blue from 0 to 1",
     SetKey<Text, &Text::SetColor>},
    {"text", ValueType::Text, 1, nullptr, "\"\"", "what is written", SetKey<Text, &Text::SetText>},
    {"begin", ValueType::None, 0, nullptr, nullptr,
     "start the text at its position instead of centring it there (plain mode)",
     [](Effect& effect, lua_State*, const ParameterValue&) {
         static_cast<Text&>(effect).SetCentered(false);
         return 0;
     }},
    {"font", ValueType::Effect, 1, kFontWanted, "none",
     "the font to draw with; without one nothing is drawn",
     [](Effect& effect, lua_State* L, const ParameterValue& value) {
         // The cast gives null for a null pointer as well as for an effect of another type, so
         // both end in the argument error.
         const Font* font = dynamic_cast<const Font*>(value.effect);
         if (font == nullptr)
             WrongEffectArgument(L, 2, kFontWanted);
         static_cast<Text&>(effect).SetFont(font);
         return 0;
     }},
};
} // namespace

const EffectKeys Text::s_keys = {
    "Text",
    "A string in extruded glyphs, still or animated (display(ctx, \"scroll\" or \"jackpot\", 0, "
    "param)).",
    {},
    Keys(kTextSetKeys),
    {}};

// Arguments are checked even when nothing is drawn. An unknown mode name falls back to plain, and
// arguments 3 and 4 are then not looked at. For the two animations argument 3 must be a number,
// but its value is not used.
int Text::display(lua_State* L)
{
    const int n = lua_gettop(L);
    double seconds = 0.0;
    if (n >= 1)
        seconds = ScriptBinding<DemoContext>::Check(L, 1)->GetElapsedTime();
    Mode mode = Mode::Plain;
    Float param = 0.0f;
    if (n >= 2)
    {
        size_t length = 0;
        const char* name = luaL_checklstring(L, 2, &length);
        if (Equals(name, length, "scroll"))
            mode = Mode::Scroll;
        else if (Equals(name, length, "jackpot"))
            mode = Mode::Jackpot;
        if (mode != Mode::Plain)
        {
            luaL_checknumber(L, 3);
            param = static_cast<Float>(luaL_checknumber(L, 4));
        }
    }
    if (IsDrawing())
        Draw(mode, param, seconds);
    return 0;
}

// The three drawing methods use m_pFont without a check of their own, so they must be reached
// through here.
void Text::Draw(Mode mode, Float param, double seconds) const
{
    // The font may have been deleted since it was set (only at shutdown).
    if (!Font::IsLive(m_pFont))
        return;
    switch (mode)
    {
    case Mode::Plain:
        DrawPlain();
        break;
    case Mode::Scroll:
        DrawScroll(param, seconds);
        break;
    case Mode::Jackpot:
        DrawJackpot(param, seconds);
        break;
    }
    CheckOpenGLError();
}

// Turns the quaternion into the angle and axis glRotatef wants. The caller owns the pushed matrix
// and must call glPopMatrix.
void Text::PushFrameTransform() const
{
    const Vector3Df p = m_frame.Position();
    const Quaternionf q = m_frame.Orientation();
    // An unnormalised quaternion from a script may carry |w| > 1; acos would give NaN and
    // poison the matrix.
    Float angle = 2.0f * std::acos(std::clamp(q.w, -1.0f, 1.0f));
    Float ax = q.x, ay = q.y, az = q.z;
    const Float length = std::sqrt(ax * ax + ay * ay + az * az);
    // Near the identity the axis has almost no length; dividing by it would blow up, and the angle
    // is then about 0 anyway.
    if (length >= 0.000001f)
        ax /= length, ay /= length, az /= length;
    // Takes the shorter way round about the opposite axis: w = -0.5 gives 240 degrees, which
    // becomes 120 about the negated axis.
    if (angle > kPi)
    {
        angle = 6.2831855f - angle;
        ax = -ax, ay = -ay, az = -az;
    }
    glPushMatrix();
    glTranslatef(p.x, p.y, p.z);
    if (angle != 0.0f)
        glRotatef(angle * 180.0f / kPi, ax, ay, az);
}

void Text::DrawPlain() const
{
    PushFrameTransform();
    // This shift comes before the scale, so the width is scaled by hand: a width of 4 at scale 2
    // moves the text left by 4, half of the 8 it covers.
    if (m_bCentered)
        glTranslatef(-m_pFont->Width(m_text) * 0.5f * m_scale.x, 0.0f, 0.0f);
    glScalef(m_scale.x, m_scale.y, m_scale.z);
    glColor3f(m_color.x, m_color.y, m_color.z);
    m_pFont->DrawString(m_text);
    glPopMatrix();
}

void Text::DrawScroll(Float param, double seconds) const
{
    glPushAttrib(GL_LIST_BIT | GL_POLYGON_BIT);
    glColor3f(m_color.x, m_color.y, m_color.z);
    PushFrameTransform();
    glScalef(m_scale.x, m_scale.y, m_scale.z);

    const char* text = m_text.GetBuffer();
    const int n = m_text.GetLength();
    // param slides the text left by its own width: at 0 its start is at the origin, at 1 its end
    // is.
    Float x = -param * m_pFont->Width(text, n);
    for (int i = 0; i < n; ++i)
    {
        const char c = text[i];
        // k is 0 at x = 0 and tends to 5 far away: characters settle as they reach the centre.
        const Float l = x / 2.5f;
        const Float m = 1.0f - 1.0f / (l * l + 1.0f);
        // At x = 2.5, l is 1 and m is 0.5, so k is about 0.31: the glyph circles at that radius
        // and is turned by about 109 degrees.
        const Float k = 5.0f * m * m * m * m;
        // Glyphs further out are skipped, but x still advances below so that the later ones keep
        // their places.
        if (x > -4.0f && x < 4.0f)
        {
            // Neighbours are one radian apart on the circle, which makes a wave along the text.
            const double phase = i + seconds;
            glPushMatrix();
            glTranslatef(x, static_cast<Float>(k * std::sin(phase)),
                         static_cast<Float>(k * std::cos(phase)));
            glRotatef(k * 350.0f, 0.0f, 1.0f, 0.0f);
            // Scaled a second time: glyphs grow with the square of the scale, spacing with it.
            glScalef(m_scale.x, m_scale.y, m_scale.z);
            m_pFont->DrawChar(c);
            glPopMatrix();
        }
        x += m_pFont->Advance(c);
    }
    glPopMatrix();
    glPopAttrib();
}

// Glyphs spin, squash and flicker through other characters, calming as param falls towards 0. The
// text is centred whatever m_bCentered says, and m_scale is applied to each glyph after it is
// placed, so it does not alter the spacing.
void Text::DrawJackpot(Float param, double seconds) const
{
    glPushAttrib(GL_LIST_BIT | GL_POLYGON_BIT);
    glColor3f(m_color.x, m_color.y, m_color.z);
    PushFrameTransform();

    const char* text = m_text.GetBuffer();
    const int n = m_text.GetLength();
    const Float h = m_pFont->Height('a') * 0.5f;
    Float x = -m_pFont->Width(text, n) * 0.5f;
    for (int i = 0; i < n; ++i)
    {
        const char c = text[i];
        // Each character runs 0.05 ahead of the one before, so the earlier ones settle first as
        // param falls.
        const Float l = param + 0.05f * i;
        const Float m = 1.0f - 1.0f / (l * l + 1.0f);
        const Float m2 = m * m, m4 = m2 * m2, m8 = m4 * m4;
        // The sixteenth power keeps t near 0 until l is well past 1: l = 1 gives about 0.0002, l =
        // 3 about 2.8, and the limit is 15.
        const Float t = 15.0f * m8 * m8;
        const Float r = -10.0f * t;

        glPushMatrix();
        glTranslatef(x, h, 0.0f);
        const Float s = 1.0f - l;
        const Float a = m_pFont->Advance(c);
        // True once l is above 0. s reaches 0 at l = 1, where the glyph is flat, and then goes
        // negative, which mirrors it.
        if (s < 1.0f)
        {
            // Squash about the glyph's middle along an axis that turns with s.
            glTranslatef(a * 0.5f, 0.0f, 0.0f);
            glRotatef(s * 360.0f, 0.0f, 0.0f, 1.0f);
            glScalef(1.0f, s, 1.0f);
            glRotatef(-s * 360.0f, 0.0f, 0.0f, 1.0f);
            glTranslatef(-a * 0.5f, 0.0f, 0.0f);
        }
        glRotatef(r * 360.0f, 1.0f, 0.0f, 0.0f);
        // Undoes the lift by h, so the spin turns about a line at half the height of an 'a'
        // instead of the baseline.
        glTranslatef(0.0f, -h, 0.0f);
        glScalef(m_scale.x, m_scale.y, m_scale.z);

        char d = c;
        if (c != ' ')
        {
            // The offset swings by up to 0.3 t codes, less than 4.5, and is 0 at t = 0. The
            // conversion drops the fraction: 'b' (98) with an offset of -0.2 is drawn as 'a' (97).
            const double code =
                static_cast<unsigned char>(c) + std::sin(t * seconds * 20.0) * (t * 0.3f);
            // A NaN phase from a script must not reach the integer conversion.
            if (std::isfinite(code))
                d = static_cast<char>(static_cast<int>(code));
        }
        m_pFont->DrawChar(d);
        glPopMatrix();
        // Uses the advance of the original character, not of the one drawn, so the flicker does
        // not shift the rest of the text.
        x += a;
    }
    glPopMatrix();
    glPopAttrib();
}
