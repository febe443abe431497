// corvalis-music: synthesizes and sequences the intro's soundtrack at build time.
//   corvalis-music OUTPUT.mp3 TEMPO.lua
// Writes the track (44.1 kHz stereo, 192 kbit/s CBR, with the LAME tag so decoders know its exact
// length) and the tempo table the script reads. Everything is computed here: drums, bass, pads,
// arpeggio and lead are plain oscillators and noise with envelopes, mixed in floating point and
// scaled once so the loudest sample stays well below full scale.
#include "Loudness.h"
#include "SoundtrackPlan.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace soundtrack;

namespace
{

constexpr double kPi = 3.14159265358979323846;

struct Bus
{
    std::vector<float> left, right;
    explicit Bus(long n) : left(size_t(n), 0.f), right(size_t(n), 0.f) {}
    void Add(long i, double l, double r)
    {
        if (i < 0 || i >= long(left.size()))
            return;
        left[size_t(i)] += float(l);
        right[size_t(i)] += float(r);
    }
};

// A repeatable noise source (the track is the same on every build).
struct Noise
{
    uint32_t state = 0x2545F491u;
    double Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483648.0 - 1.0;
    }
};

double Midi(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

long At(double beat)
{
    return long(std::lround(SampleOfBeat(beat)));
}

// Equal-power pan: -1 left, +1 right.
void Pan(double pan, double& l, double& r)
{
    const double a = (pan + 1) * kPi / 4;
    l = std::cos(a);
    r = std::sin(a);
}

void Kick(Bus& bus, long start, double gain)
{
    double phase = 0;
    const long n = long(0.35 * kRate);
    for (long i = 0; i < n; ++i)
    {
        const double t = double(i) / kRate;
        phase += 2 * kPi * (48 + 130 * std::exp(-t * 28)) / kRate;
        const double v = gain * std::sin(phase) * std::exp(-t * 7) * std::min(1.0, i / 40.0);
        bus.Add(start + i, v, v);
    }
}

void Snare(Bus& bus, Noise& noise, long start, double gain)
{
    const long n = long(0.25 * kRate);
    double previous = 0;
    for (long i = 0; i < n; ++i)
    {
        const double t = double(i) / kRate;
        const double white = noise.Next();
        const double bright = white - 0.6 * previous;
        previous = white;
        const double v = gain * (0.55 * bright * std::exp(-t * 16) +
                                 0.45 * std::sin(2 * kPi * 185 * t) * std::exp(-t * 28));
        bus.Add(start + i, v * 0.95, v);
    }
}

void Hat(Bus& bus, Noise& noise, long start, double gain, double pan, double decay = 70)
{
    const long n = long(0.08 * kRate);
    double previous = 0, l, r;
    Pan(pan, l, r);
    for (long i = 0; i < n; ++i)
    {
        const double t = double(i) / kRate;
        const double white = noise.Next();
        const double v = gain * (white - previous) * 0.5 * std::exp(-t * decay);
        previous = white;
        bus.Add(start + i, v * l, v * r);
    }
}

// Two slightly detuned saws through a one-pole low-pass whose cutoff falls after the attack.
void Bass(Bus& bus, long start, long length, int note, double gain)
{
    const double f = Midi(note);
    double p1 = 0, p2 = 0.3, low = 0;
    const long release = long(0.01 * kRate);
    for (long i = 0; i < length + release; ++i)
    {
        const double t = double(i) / kRate;
        p1 += f / kRate;
        p2 += f * 1.006 / kRate;
        const double saw = (p1 - std::floor(p1)) * 2 - 1 + (p2 - std::floor(p2)) * 2 - 1;
        const double cutoff = 180 + 1400 * std::exp(-t * 18);
        low += (1 - std::exp(-2 * kPi * cutoff / kRate)) * (saw - low);
        double env = std::min(1.0, i / 60.0);
        if (i > length)
            env *= 1 - double(i - length) / release;
        const double v = gain * low * env;
        bus.Add(start + i, v, v);
    }
}

// Three detuned saws per note, spread across the stereo field, slow attack and release.
void Pad(Bus& bus, long start, long length, int note, double gain, double cutoffHz)
{
    const double f = Midi(note);
    const double detune[3] = {0.995, 1.0, 1.005};
    const double pans[3] = {-0.85, 0.0, 0.85};
    double phase[3] = {0.1, 0.5, 0.8}, low[3] = {0, 0, 0};
    const double attack = 0.25 * kRate, release = 0.4 * kRate;
    const double k = 1 - std::exp(-2 * kPi * cutoffHz / kRate);
    double pl[3], pr[3];
    for (int v = 0; v < 3; ++v)
        Pan(pans[v], pl[v], pr[v]);
    for (long i = 0; i < length + long(release); ++i)
    {
        double env = std::min(1.0, i / attack);
        if (i > length)
            env *= std::max(0.0, 1 - (i - length) / release);
        double l = 0, r = 0;
        for (int v = 0; v < 3; ++v)
        {
            phase[v] += f * detune[v] / kRate;
            const double saw = (phase[v] - std::floor(phase[v])) * 2 - 1;
            low[v] += k * (saw - low[v]);
            l += low[v] * pl[v];
            r += low[v] * pr[v];
        }
        bus.Add(start + i, gain * env * l, gain * env * r);
    }
}

// A plucked sine with a touch of its octave: the opening's arpeggio and the closing's bells.
void Pluck(Bus& bus, long start, int note, double gain, double pan, double decay)
{
    const double f = Midi(note);
    const long n = long(std::min(1.5, 6.0 / decay) * kRate);
    double l, r;
    Pan(pan, l, r);
    for (long i = 0; i < n; ++i)
    {
        const double t = double(i) / kRate;
        const double v = gain * std::exp(-t * decay) * std::min(1.0, i / 30.0) *
                         (std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t));
        bus.Add(start + i, v * l, v * r);
    }
}

// A pulse wave with delayed vibrato.
void Lead(Bus& bus, long start, long length, int note, double gain)
{
    const double f = Midi(note);
    double phase = 0, low = 0;
    const long release = long(0.06 * kRate);
    const double k = 1 - std::exp(-2 * kPi * 2600.0 / kRate);
    for (long i = 0; i < length + release; ++i)
    {
        const double t = double(i) / kRate;
        const double vibrato = 1 + 0.004 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t * 4);
        phase += f * vibrato / kRate;
        const double pulse = (phase - std::floor(phase)) < 0.3 ? 1.0 : -0.43;
        low += k * (pulse - low);
        double env = std::min(1.0, i / 200.0) * (0.75 + 0.25 * std::exp(-t * 6));
        if (i > length)
            env *= 1 - double(i - length) / release;
        const double v = gain * low * env;
        bus.Add(start + i, v, v);
    }
}

// Rising filtered noise: the build-up into a new act.
void Riser(Bus& bus, Noise& noise, long start, long length, double gain)
{
    double low = 0;
    for (long i = 0; i < length; ++i)
    {
        const double x = double(i) / length;
        const double cutoff = 300 + 6000 * x * x;
        low += (1 - std::exp(-2 * kPi * cutoff / kRate)) * (noise.Next() - low);
        const double v = gain * low * x * x;
        bus.Add(start + i, v * (1 - 0.3 * x), v * (0.7 + 0.3 * x));
    }
}

// A tom: a sine falling in pitch, with a little noise on the stroke.
void Tom(Bus& bus, Noise& noise, long start, double hz, double gain, double pan)
{
    const long n = long(0.3 * kRate);
    double phase = 0, l, r;
    Pan(pan, l, r);
    for (long i = 0; i < n; ++i)
    {
        const double t = double(i) / kRate;
        phase += 2 * kPi * hz * (1 + 0.6 * std::exp(-t * 30)) / kRate;
        const double v =
            gain * (std::sin(phase) * std::exp(-t * 9) + 0.2 * noise.Next() * std::exp(-t * 60)) *
            std::min(1.0, i / 30.0);
        bus.Add(start + i, v * l, v * r);
    }
}

// A crash: two independent noise bursts, one per side, so it spreads across the whole image.
void Crash(Bus& bus, Noise& noise, long start, double gain)
{
    const long n = long(1.6 * kRate);
    double previousL = 0, previousR = 0;
    for (long i = 0; i < n; ++i)
    {
        const double t = double(i) / kRate;
        const double env = gain * std::exp(-t * 2.6) * std::min(1.0, i / 20.0);
        const double wl = noise.Next(), wr = noise.Next();
        bus.Add(start + i, env * (wl - previousL) * 0.5, env * (wr - previousR) * 0.5);
        previousL = wl;
        previousR = wr;
    }
}

// Stereo echo of a bus, fed back, added onto the output.
void Echo(const Bus& in, Bus& out, long delay, double feedback, double wet)
{
    std::vector<float> l(in.left), r(in.right);
    for (size_t i = size_t(delay); i < l.size(); ++i)
    {
        // Ping-pong: each repeat changes side.
        l[i] += float(feedback * r[i - size_t(delay)]);
        r[i] += float(feedback * l[i - size_t(delay)]);
    }
    for (size_t i = 0; i < l.size(); ++i)
    {
        out.left[i] += in.left[i] + float(wet * (l[i] - in.left[i]));
        out.right[i] += in.right[i] + float(wet * (r[i] - in.right[i]));
    }
}

// A plate-like stereo reverb: eight damped combs and four all-passes per side, the right side's
// delays a little longer than the left's so the two tails differ and the room spreads wide.
class Reverb
{
public:
    Reverb()
    {
        const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        const int passes[4] = {556, 441, 341, 225};
        for (int side = 0; side < 2; ++side)
        {
            for (int c = 0; c < 8; ++c)
                m_combs[side][c].line.assign(size_t(combs[c] + side * s_nSpread), 0.f);
            for (int a = 0; a < 4; ++a)
                m_passes[side][a].line.assign(size_t(passes[a] + side * s_nSpread), 0.f);
        }
    }
    // Adds the reverb of the send (mixed to mono) onto the output.
    void Run(const Bus& send, Bus& out, double wet)
    {
        for (size_t i = 0; i < send.left.size(); ++i)
        {
            const float in = 0.015f * (send.left[i] + send.right[i]);
            for (int side = 0; side < 2; ++side)
            {
                float sum = 0;
                for (Comb& c : m_combs[side])
                    sum += c.Run(in);
                for (AllPass& a : m_passes[side])
                    sum = a.Run(sum);
                (side ? out.right : out.left)[i] += float(wet) * sum;
            }
        }
    }

private:
    static constexpr int s_nSpread = 23;
    struct Comb
    {
        std::vector<float> line;
        size_t at = 0;
        float low = 0;
        float Run(float in)
        {
            const float out = line[at];
            low = out * 0.75f + low * 0.25f;
            line[at] = in + low * 0.84f;
            if (++at == line.size())
                at = 0;
            return out;
        }
    };
    struct AllPass
    {
        std::vector<float> line;
        size_t at = 0;
        float Run(float in)
        {
            const float delayed = line[at];
            line[at] = in + delayed * 0.5f;
            if (++at == line.size())
                at = 0;
            return delayed - in;
        }
    };
    Comb m_combs[2][8];
    AllPass m_passes[2][4];
};

// The master's last stage: a look-ahead limiter on the true peak. The gain needed at each sample
// (ceiling over the peak of it and the points interpolated after it) goes through a minimum and
// then a moving average over the look-ahead, so the gain is already down when a peak arrives and
// never above what the peak needs; it recovers with a short release.
class Limiter
{
public:
    static constexpr long kLookAhead = 64;

    // The true-peak envelope of the signal before any gain: computed once, reused by every pass.
    explicit Limiter(const Bus& bus) : m_peak(bus.left.size(), 0.f)
    {
        const loudness::Oversampler over;
        const long n = long(bus.left.size());
        for (const std::vector<float>* channel : {&bus.left, &bus.right})
        {
            const std::vector<float>& x = *channel;
            const auto get = [&](long j) { return j < 0 || j >= n ? 0.0 : double(x[size_t(j)]); };
            const auto inside = [&](long j) { return double(x[size_t(j)]); };
            const long margin = loudness::Oversampler::s_nTaps;
            for (long i = 0; i < n; ++i)
            {
                // The peak between i - 1 and i counts for both samples' gain.
                const bool edge = i < margin || i >= n - margin;
                const float p = float(edge ? over.PeakAfter(i, get) : over.PeakAfter(i, inside));
                m_peak[size_t(i)] = std::max(m_peak[size_t(i)], p);
                if (i + 1 < n)
                    m_peak[size_t(i + 1)] = std::max(m_peak[size_t(i + 1)], p);
            }
        }
    }

    // The gain per sample for the signal scaled by `drive`, peaks held at `ceiling` (linear).
    void Gains(double drive, double ceiling, std::vector<float>& gain) const
    {
        const long n = long(m_peak.size());
        std::vector<float> need(m_peak.size());
        for (long i = 0; i < n; ++i)
        {
            const double p = drive * m_peak[size_t(i)];
            need[size_t(i)] = float(p > ceiling ? ceiling / p : 1.0);
        }
        // Minimum over [i, i + L) (a monotone queue), then the mean over [i - L + 1, i].
        std::vector<float> lowest(m_peak.size());
        std::vector<long> queue(size_t(n) + 1);
        size_t head = 0, tail = 0;
        for (long i = n - 1; i >= 0; --i)
        {
            while (tail > head && need[size_t(queue[tail - 1])] >= need[size_t(i)])
                --tail;
            queue[tail++] = i;
            if (queue[head] >= i + kLookAhead)
                ++head;
            lowest[size_t(i)] = need[size_t(queue[head])];
        }
        gain.assign(m_peak.size(), 1.f);
        double sum = 0;
        const double release = 1 - std::exp(-1.0 / (0.08 * kRate));
        double held = 1;
        for (long i = 0; i < n; ++i)
        {
            sum += lowest[size_t(i)];
            if (i >= kLookAhead)
                sum -= lowest[size_t(i - kLookAhead)];
            const double mean =
                i >= kLookAhead - 1 ? sum / kLookAhead : std::min(1.0, sum / double(i + 1));
            held = std::min(mean, held + (1 - held) * release);
            gain[size_t(i)] = float(held);
        }
    }

private:
    std::vector<float> m_peak;
};

// The chords, in A minor, as three notes and a bass root.
struct Chord
{
    int notes[3];
    int root;
};
const Chord kAm{{57, 60, 64}, 33}, kF{{53, 57, 60}, 29}, kC{{55, 60, 64}, 36}, kG{{55, 59, 62}, 31},
    kEm{{52, 55, 59}, 28}, kDm{{53, 57, 62}, 38}, kE{{56, 59, 64}, 28};
// Three progressions, one chord a bar: the verse, the answer (it lifts to F), the breakdown (it
// ends on E major, pulling back to A minor).
const Chord* const kVerse[4] = {&kAm, &kF, &kC, &kG};
const Chord* const kLift[4] = {&kF, &kG, &kEm, &kAm};
const Chord* const kTurn[4] = {&kDm, &kAm, &kF, &kE};

// The lead: four bars of eighths, 0 a rest; a note lasts until the next one. The theme opens with
// the hook (E-C-D-E-G, falling back to A), which returns at every lead section, in the bells of
// the opening and the breakdown and an octave down in the closing. The answer goes over kLift.
const int kTheme[32] = {76, 0, 72, 74, 76, 0, 79, 0,  77, 0, 76, 72, 69, 0, 72, 0,
                        72, 0, 74, 76, 79, 0, 76, 74, 74, 0, 71, 67, 74, 0, 0,  0};
const int kAnswer[32] = {81, 0, 79, 76, 72, 0,  76, 0, 77, 0, 0,  76, 77, 79, 81, 0,
                         79, 0, 76, 0,  72, 74, 76, 0, 76, 0, 72, 0,  69, 0,  0,  0};

enum class Voice
{
    Lead,
    Bells
};

struct Track
{
    Bus drums{kLength}, bass{kLength}, pads{kLength}, lead{kLength}, keys{kLength};
    Noise noise;

    void PlayMelody(const int* melody, double firstBeat, double gain, int transpose, Voice voice)
    {
        for (int s = 0; s < 32; ++s)
        {
            if (!melody[s])
                continue;
            int end = s + 1;
            while (end < 32 && !melody[end])
                ++end;
            const long start = At(firstBeat + s * 0.5);
            if (voice == Voice::Lead)
                Lead(lead, start, At(firstBeat + end * 0.5) - start - long(0.02 * kRate),
                     melody[s] + transpose, gain);
            else
                Pluck(keys, start, melody[s] + transpose, gain, 0.35, 4);
        }
    }

    void Chords(const Chord& chord, double beat, double gain, double cutoff)
    {
        for (int n = 0; n < 3; ++n)
            Pad(pads, At(beat), At(beat + 4) - At(beat), chord.notes[n], gain, cutoff);
    }

    // Sixteenths of the chord over two octaves, alternating sides.
    void Arpeggio(const Chord& chord, double beat, double gain)
    {
        for (int s = 0; s < 16; ++s)
        {
            const int note = chord.notes[s % 3] + 12 * (1 + (s / 3) % 2);
            Pluck(keys, At(beat + s * 0.25), note, gain, (s % 2) ? 0.6 : -0.6, 9);
        }
    }

    // The groove of one bar: four on the floor, snares on two and four, off-beat hats.
    void Beat(double beat, bool withSnares, double hatGain = 1)
    {
        for (int b = 0; b < 4; ++b)
            Kick(drums, At(beat + b), 0.75);
        if (withSnares)
        {
            Snare(drums, noise, At(beat + 1), 0.32);
            Snare(drums, noise, At(beat + 3), 0.32);
        }
        for (int s = 0; s < 8; ++s)
            Hat(drums, noise, At(beat + s * 0.5), hatGain * (s % 2 ? 0.16 : 0.07),
                s % 2 ? 0.4 : -0.4);
    }

    // The second half of a bar before a section change: snare sixteenths rising, then toms
    // rolling from right to left. Replaces that half's groove; the kicks stay.
    void Fill(double beat)
    {
        for (int b = 0; b < 4; ++b)
            Kick(drums, At(beat + b), 0.75);
        Snare(drums, noise, At(beat + 1), 0.32);
        Hat(drums, noise, At(beat + 0.5), 0.16, 0.4);
        Hat(drums, noise, At(beat + 1.5), 0.16, 0.4);
        for (int s = 0; s < 4; ++s)
            Snare(drums, noise, At(beat + 2 + s * 0.25), 0.14 + 0.05 * s);
        const double toms[4] = {196, 165, 131, 98};
        for (int s = 0; s < 4; ++s)
            Tom(drums, noise, At(beat + 3 + s * 0.25), toms[s], 0.45, 0.5 - s * 0.33);
    }

    // Bass eighths on the root, jumping an octave on the last of each four.
    void BassLine(const Chord& chord, double beat, double gain)
    {
        for (int s = 0; s < 8; ++s)
        {
            const long start = At(beat + s * 0.5);
            Bass(bass, start, At(beat + s * 0.5 + 0.4) - start,
                 chord.root + ((s % 4 == 3) ? 12 : 0), gain);
        }
    }

    // 8 bars, counted from the grid's start (bar b covers beats 4b to 4b + 4): the pads swell in as
    // the picture fades in from black, the arpeggio from the third bar, hats and the hook on the
    // bells from the fifth, and the last bar builds up into the drums of the middle act.
    void Opening()
    {
        const int bars = kOpeningBeats / kBeatsPerBar;
        for (int bar = 0; bar < bars; ++bar)
        {
            const Chord& chord = *kVerse[bar % 4];
            const double beat = bar * 4.0;
            Chords(chord, beat, 0.05 * std::min(1.0, (bar + 1) / 2.0), 1200);
            if (bar >= 2)
                Arpeggio(chord, beat, 0.045);
            if (bar >= 4 && bar < bars - 1)
                for (int s = 0; s < 8; ++s)
                    Hat(drums, noise, At(beat + s * 0.5), s % 2 ? 0.10 : 0.05, 0.4);
            if (bar == 4)
                PlayMelody(kTheme, beat, 0.05, 12, Voice::Bells);
        }
        const double last = kOpeningBeats - 4;
        for (int b = 0; b < 4; ++b)
            Kick(drums, At(last + b), 0.3);
        for (int s = 0; s < 8; ++s)
            Snare(drums, noise, At(last + 2 + s * 0.25), 0.05 + 0.02 * s);
        Riser(drums, noise, At(kOpeningBeats - 8), At(kOpeningBeats) - At(kOpeningBeats - 8), 0.2);
    }

    // 68 bars in sections of 8: groove; the theme; the answer; the theme; answer and theme;
    // the breakdown (no drums, the turn progression, the hook on the bells); everything with the
    // theme, answer and theme; and the build-up into the closing. A fill ends every section.
    void Middle()
    {
        const int firstBar = kOpeningBeats / kBeatsPerBar;
        const int bars = kMiddleBeats / kBeatsPerBar;
        for (int i = 0; i < bars; ++i)
        {
            const double beat = (firstBar + i) * 4.0;
            const bool breakdown = i >= 40 && i < 48;
            const bool buildUp = i >= 64;
            const bool lift = (i >= 16 && i < 24) || (i >= 32 && i < 36) || (i >= 56 && i < 60);
            const Chord& chord = *(breakdown || buildUp ? kTurn : lift ? kLift : kVerse)[i % 4];
            const bool sectionEnd = i % 8 == 7 || i == 59;

            if (breakdown)
            {
                Chords(chord, beat, 0.07, 900);
                Bass(bass, At(beat), At(beat + 3.8) - At(beat), chord.root, 0.18);
                for (int s = 0; s < 8; ++s)
                    Pluck(keys, At(beat + s * 0.5), chord.notes[s % 3] + 24, 0.035,
                          (s % 2) ? 0.7 : -0.7, 5);
                if (i == 44)
                    PlayMelody(kTheme, beat, 0.06, 12, Voice::Bells);
                if (i == 47)
                {
                    // Back in: snares doubling up under a riser.
                    for (int s = 0; s < 16; ++s)
                        Snare(drums, noise, At(beat + s * 0.25), 0.04 + 0.012 * s);
                    Riser(drums, noise, At(beat - 4), At(beat + 4) - At(beat - 4), 0.18);
                }
                continue;
            }

            if (buildUp)
            {
                // Four bars: the pads open up, the snares go from quarters to eighths to
                // sixteenths, a riser climbs, and the last beat breaks off for the closing.
                const int k = i - 64;
                Chords(chord, beat, 0.045 + 0.01 * k, 1500 + 800 * k);
                BassLine(chord, beat, 0.22);
                for (int b = 0; b < 4; ++b)
                    Kick(drums, At(beat + b), 0.75);
                const int perBeat = k < 2 ? 1 : k == 2 ? 2 : 4;
                for (int s = 0; s < 4 * perBeat; ++s)
                    Snare(drums, noise, At(beat + double(s) / perBeat),
                          0.12 + 0.05 * k + 0.003 * s);
                Arpeggio(chord, beat, 0.035 + 0.005 * k);
                if (k == 0)
                    Riser(drums, noise, At(beat), At(beat + 16) - At(beat), 0.3);
                continue;
            }

            Chords(chord, beat, 0.045, 2000);
            BassLine(chord, beat, 0.22);
            if (sectionEnd)
                Fill(beat);
            else
                Beat(beat, true);
            if (i < 8 || i >= 48)
                Arpeggio(chord, beat, i < 8 ? 0.045 : 0.03);
            // A crash on the first beat of every section.
            if (i % 8 == 0 || i == 60)
                Crash(drums, noise, At(beat), 0.3);

            if (i >= 8 && i % 4 == 0)
                PlayMelody(lift ? kAnswer : kTheme, beat, 0.085, 0, Voice::Lead);
        }
    }

    // A bar with the pads alone as the drums stop, then the theme an octave down over the verse,
    // the answer over the lift, and the pads and bells fading out before the stop.
    void Closing()
    {
        for (int i = 0; i < 12; ++i)
        {
            const double beat = kClosingFirstBeat + i * 4.0;
            const bool lift = i >= 5 && i < 9;
            const Chord& chord = i == 0 ? kAm : *(lift ? kLift : kVerse)[(i + 3) % 4];
            const double fade = i < 9 ? 1.0 : 0.6;
            const long end = std::min(At(beat + 4), kStop - long(0.5 * kRate));
            if (end <= At(beat))
                break;
            for (int n = 0; n < 3; ++n)
                Pad(pads, At(beat), end - At(beat), chord.notes[n], 0.06 * fade, 1000);
            if (i == 0)
                continue;
            Bass(bass, At(beat), end - At(beat) - 2000, chord.root + 12, 0.10 * fade);
            for (int s = 0; s < 4; ++s)
                Pluck(keys, At(beat + s), chord.notes[(s + i) % 3] + 24, 0.05 * fade,
                      (s % 2) ? 0.6 : -0.6, 3);
            if (i == 1)
                PlayMelody(kTheme, beat, 0.05, -12, Voice::Lead);
            if (i == 5)
                PlayMelody(kAnswer, beat, 0.05, -12, Voice::Lead);
        }
    }

    // The master: the lead and the keys through ping-pong echoes, pads, lead and keys into the
    // reverb, everything summed and faded out before the stop; then the level is set so the whole
    // track reads s_loudness, with the limiter holding the true peak at s_ceiling.
    std::vector<int16_t> Mix()
    {
        Bus master(kLength);
        Echo(lead, master, At(0.75) - At(0), 0.4, 0.3);
        Echo(keys, master, At(0.75) - At(0), 0.3, 0.25);
        {
            Bus send(kLength);
            for (size_t i = 0; i < send.left.size(); ++i)
            {
                send.left[i] = pads.left[i] + 0.8f * lead.left[i] + 0.5f * keys.left[i];
                send.right[i] = pads.right[i] + 0.8f * lead.right[i] + 0.5f * keys.right[i];
            }
            Reverb().Run(send, master, s_reverbWet);
        }
        for (const Bus* b : {&drums, &bass, &pads})
            for (size_t i = 0; i < master.left.size(); ++i)
            {
                master.left[i] += b->left[i];
                master.right[i] += b->right[i];
            }
        const long fadeStart = kStop - long(4 * kRate), fadeEnd = kStop - long(0.2 * kRate);
        for (long i = fadeStart; i < kLength; ++i)
        {
            const double g = i >= fadeEnd ? 0 : 1 - double(i - fadeStart) / (fadeEnd - fadeStart);
            master.left[size_t(i)] *= float(g);
            master.right[size_t(i)] *= float(g);
        }

        const Limiter limiter(master);
        const double ceiling = std::pow(10.0, s_ceiling / 20.0);
        std::vector<float> gain;
        const auto loudnessAt = [&](double drive) {
            limiter.Gains(drive, ceiling, gain);
            return loudness::Integrated(kLength, kRate, [&](long i, int c) {
                return drive * gain[size_t(i)] * (c ? master.right : master.left)[size_t(i)];
            });
        };
        // The limiter takes a little off as the drive rises: a few corrections settle it.
        double drive = std::pow(10.0, (s_loudness - loudnessAt(1.0)) / 20.0);
        for (int pass = 0; pass < 4; ++pass)
        {
            const double error = s_loudness - loudnessAt(drive);
            if (std::fabs(error) < 0.05)
                break;
            drive *= std::pow(10.0, error / 20.0);
        }
        limiter.Gains(drive, ceiling, gain);
        std::vector<int16_t> pcm(size_t(kLength) * 2);
        const auto toPcm = [](double v) {
            return int16_t(std::lround(std::clamp(v, -1.0, 32767.0 / 32768.0) * 32768.0));
        };
        for (long i = 0; i < kLength; ++i)
        {
            const double g = drive * gain[size_t(i)];
            pcm[size_t(i) * 2] = toPcm(g * master.left[size_t(i)]);
            pcm[size_t(i) * 2 + 1] = toPcm(g * master.right[size_t(i)]);
        }
        return pcm;
    }

    static constexpr double s_reverbWet = 1.8;
    // -14 LUFS as released music sits, measured on the MP3: the encoder's low-pass takes about a
    // quarter of a LU off the hats, so the master aims that much higher.
    static constexpr double s_loudness = -13.75;
    // Below -1 dBTP with room for what the encoder adds to the peaks.
    static constexpr double s_ceiling = -1.7;
};

bool WriteMp3(const std::string& path, std::vector<int16_t>& pcm)
{
    lame_global_flags* gf = lame_init();
    if (!gf)
        return false;
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_num_channels(gf, kChannels);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_brate(gf, kKbps);
    lame_set_VBR(gf, vbr_off);
    lame_set_quality(gf, 5);
    // The Info/LAME tag frame carries the encoder delay and padding: sample-exact length.
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0)
    {
        lame_close(gf);
        return false;
    }
    const int frames = int(pcm.size() / kChannels);
    std::vector<unsigned char> mp3(size_t(1.25 * frames) + 7200 + 16384);
    int size = lame_encode_buffer_interleaved(gf, pcm.data(), frames, mp3.data(), int(mp3.size()));
    const int flushed =
        size < 0 ? -1 : lame_encode_flush(gf, mp3.data() + size, int(mp3.size()) - size);
    unsigned char tag[8192];
    const size_t tagSize = flushed < 0 ? 0 : lame_get_lametag_frame(gf, tag, sizeof tag);
    lame_close(gf);
    if (flushed < 0 || tagSize == 0 || tagSize > size_t(size + flushed))
        return false;
    size += flushed;
    // LAME's first frame is the tag's placeholder.
    std::copy(tag, tag + tagSize, mp3.begin());

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(mp3.data(), 1, size_t(size), file) == size_t(size);
    return (std::fclose(file) == 0) && ok;
}

bool WriteTempo(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    std::fprintf(
        file,
        "-- Generated by corvalis-music from tools/SoundtrackPlan.h: the soundtrack's tempo,\n"
        "-- in samples at 44.1 kHz. Beat b of the track starts at origin + b * beat.\n"
        "Tempo = {\n"
        "  rate = %d,\n"
        "  beat = %.9f,\n"
        "  origin = %.9f,\n"
        "  barBeats = %d,\n"
        "  openingEnd = %ld,\n"
        "  closingStart = %ld,\n"
        "  stop = %ld,\n"
        "  middleFirstBeat = %d,\n"
        "  closingFirstBeat = %d,\n"
        "}\n",
        kRate, kSamplesPerBeat, kOrigin, kBeatsPerBar, kOpeningEnd, kClosingStart, kStop,
        kOpeningBeats, kClosingFirstBeat);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: corvalis-music OUTPUT.mp3 TEMPO.lua\n");
        return 2;
    }
    Track track;
    track.Opening();
    track.Middle();
    track.Closing();
    std::vector<int16_t> pcm = track.Mix();
    if (!WriteMp3(argv[1], pcm))
    {
        std::fprintf(stderr, "corvalis-music: cannot encode %s\n", argv[1]);
        return 1;
    }
    if (!WriteTempo(argv[2]))
    {
        std::fprintf(stderr, "corvalis-music: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
