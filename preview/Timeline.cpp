#include "preview/Timeline.h"

#include "demo/IntroInvitApp.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

const double kSampleRate = 44100.0;
// A time this close to a line counts as on it (beat lines fall between samples).
const double kOnLine = 1e-6;

double Number(lua_State* L, const char* key, double fallback)
{
    lua_getfield(L, -1, key);
    const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : fallback;
    lua_pop(L, 1);
    return value;
}

} // namespace

TempoInfo ReadTempo(lua_State* L)
{
    TempoInfo tempo;
    lua_getglobal(L, "Tempo");
    if (lua_istable(L, -1))
    {
        const double rate = Number(L, "rate", kSampleRate);
        const double beat = Number(L, "beat", 0.0);
        const double bar = Number(L, "barBeats", 4.0);
        // Beats and origins are in samples of the table's rate; the demo's clock counts 44100.
        const double scale = rate > 0.0 ? kSampleRate / rate : 1.0;
        if (std::isfinite(beat) && beat * scale >= 100.0 && std::isfinite(rate) && rate > 0.0)
        {
            tempo.defined = true;
            tempo.beat = beat * scale;
            const double origin = Number(L, "origin", 0.0);
            tempo.origin = std::isfinite(origin) ? origin * scale : 0.0;
            tempo.barBeats = bar >= 1.0 && bar <= 64.0 ? int(bar) : 4;
            for (const char* key : {"middleFirstBeat", "closingFirstBeat"})
            {
                const double act = Number(L, key, NAN);
                if (std::isfinite(act))
                    tempo.actBeats.push_back(act);
            }
        }
    }
    lua_pop(L, 1);
    return tempo;
}

Timeline::Timeline(const TempoInfo& tempo, Int64 stop) : m_tempo(tempo), m_nStop(stop)
{
    m_sections.push_back(0);
    // The intro's own background changes.
    m_sections.push_back(IntroInvitApp::s_nWhiteFrom);
    m_sections.push_back(Int64(IntroInvitApp::s_nWhiteUntil) + 1);
    if (m_tempo.defined)
    {
        for (double act : m_tempo.actBeats)
            m_sections.push_back(SampleOf(act));
        // And every 16 bars from the origin, so a long act still has places to jump to.
        const double every = 16.0 * m_tempo.barBeats;
        for (double b = 0.0; m_tempo.origin + b * m_tempo.beat < double(stop); b += every)
            m_sections.push_back(SampleOf(b));
    }
    else
    {
        for (Int64 t = 0; t < stop; t += Int64(32 * kSampleRate))
            m_sections.push_back(t);
    }
    std::sort(m_sections.begin(), m_sections.end());
    // Lines closer than a frame (an act on the background's change) are one.
    m_sections.erase(std::unique(m_sections.begin(), m_sections.end(),
                                 [](Int64 a, Int64 b) { return b - a < 735; }),
                     m_sections.end());
    m_sections.erase(std::remove_if(m_sections.begin(), m_sections.end(),
                                    [stop](Int64 s) { return s < 0 || s >= stop; }),
                     m_sections.end());
}

Int64 Timeline::Clamp(double t) const
{
    if (!(t > 0.0))
        return 0;
    if (t >= double(m_nStop - 1))
        return m_nStop - 1;
    return Int64(t);
}

Int64 Timeline::SampleOf(double beat) const
{
    // The first sample at or after the line.
    return Clamp(std::ceil(m_tempo.origin + beat * m_tempo.beat - kOnLine));
}

Int64 Timeline::StepBeats(Int64 t, int beats) const
{
    if (!m_tempo.defined)
        return StepSeconds(t, beats);
    // Steps of whole bars go from bar line to bar line, others from beat line to beat line.
    const int unit = (std::abs(beats) % m_tempo.barBeats == 0) ? m_tempo.barBeats : 1;
    const double u = BeatOf(t) / unit, near = OneSample() / unit;
    const double line = beats > 0 ? std::floor(u + near) : std::ceil(u - near);
    return SampleOf(line * unit + beats);
}

Int64 Timeline::StepSeconds(Int64 t, int seconds) const
{
    const double s = double(t) / kSampleRate;
    const double line = seconds > 0 ? std::floor(s + kOnLine) : std::ceil(s - kOnLine);
    return Clamp(std::ceil((line + seconds) * kSampleRate - kOnLine));
}

Int64 Timeline::BarFloor(Int64 t) const
{
    if (!m_tempo.defined)
        return StepSeconds(t + 1, -1);
    const double bar = std::floor((BeatOf(t) + OneSample()) / m_tempo.barBeats);
    return SampleOf(bar * m_tempo.barBeats);
}

Int64 Timeline::BarCeil(Int64 t) const
{
    if (!m_tempo.defined)
        return Clamp(std::ceil(double(t) / kSampleRate - kOnLine) * kSampleRate);
    const double bar = std::ceil((BeatOf(t) - OneSample()) / m_tempo.barBeats);
    return SampleOf(bar * m_tempo.barBeats);
}

Int64 Timeline::PreviousSection(Int64 t) const
{
    // Within a beat of a section's start, Page Up goes to the one before, as a player's
    // previous-track key does.
    const Int64 grace = Int64(m_tempo.beat);
    Int64 found = 0;
    for (Int64 s : m_sections)
        if (s + grace < t)
            found = s;
    return found;
}

Int64 Timeline::NextSection(Int64 t) const
{
    for (Int64 s : m_sections)
        if (s > t)
            return s;
    return m_nStop - 1;
}

void Timeline::Describe(Int64 t, char* text, size_t size) const
{
    if (!m_tempo.defined)
    {
        std::snprintf(text, size, "%.1f s", double(t) / kSampleRate);
        return;
    }
    const double b = std::floor(BeatOf(t) + OneSample());
    const long long bar = (long long)std::floor(b / m_tempo.barBeats);
    const long long beat = (long long)(b - double(bar) * m_tempo.barBeats);
    std::snprintf(text, size, "%lld:%lld", bar + 1, beat + 1);
}
