// Where the keys of the preview move to: beats, bars and sections of the show, from the tempo
// table a script declares (global Tempo: origin, beat, rate, barBeats, middleFirstBeat,
// closingFirstBeat, all in samples or beats) or, without one, from whole seconds. Sections
// begin where the intro's background changes, where the script's acts begin, and every 16
// bars (every 32 s without a tempo).
#pragma once

#include "core/Types.h"

#include <cstddef>
#include <vector>

struct lua_State;

struct TempoInfo
{
    bool defined = false;
    double origin = 0.0;   // sample of beat 0
    double beat = 44100.0; // samples per beat
    int barBeats = 4;
    std::vector<double> actBeats; // the beats where the script's acts begin
};

// The global Tempo of a script's state, or an undefined one when it has no usable table.
TempoInfo ReadTempo(lua_State* L);

class Timeline
{
public:
    // stop: the show's last sample (excluded); times are clamped to [0, stop).
    Timeline(const TempoInfo& tempo, Int64 stop);

    bool IsOnBeat() const { return m_tempo.defined; }
    // The beat line `beats` beats (bars with barBeats) from t: from between two lines one step
    // goes to the next line in that direction. Beat lines before the origin are counted too.
    Int64 StepBeats(Int64 t, int beats) const;
    Int64 StepBars(Int64 t, int bars) const { return StepBeats(t, bars * m_tempo.barBeats); }
    Int64 StepSeconds(Int64 t, int seconds) const;
    // The bar line at or before t, and the one at or after it.
    Int64 BarFloor(Int64 t) const;
    Int64 BarCeil(Int64 t) const;
    // The start of the section before the one holding t (the start of its own when t is past
    // it by more than a beat), and the next section's start (stop - 1 after the last).
    Int64 PreviousSection(Int64 t) const;
    Int64 NextSection(Int64 t) const;
    const std::vector<Int64>& GetSections() const { return m_sections; }
    // "bar:beat", both counted from 1 at the origin (negative bars before it), or whole
    // seconds and tenths without a tempo. Into a caller's buffer: the display asks every frame.
    void Describe(Int64 t, char* text, size_t size) const;

private:
    Int64 Clamp(double t) const;
    double BeatOf(Int64 t) const { return (double(t) - m_tempo.origin) / m_tempo.beat; }
    // Lines fall between samples and times are whole samples: a time within one sample of
    // a line is on it.
    double OneSample() const { return 1.0 / m_tempo.beat; }
    Int64 SampleOf(double beat) const;

    TempoInfo m_tempo;
    Int64 m_nStop;
    std::vector<Int64> m_sections; // sorted starts, 0 first
};
