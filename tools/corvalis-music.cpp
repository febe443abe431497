// corvalis-music: synthesizes and sequences the intro's soundtrack at build time.
//   corvalis-music OUTPUT.mp3 TEMPO.lua
// Writes the track (44.1 kHz stereo, 192 kbit/s CBR, with the LAME tag so decoders know its exact
// length) and the tempo table the script reads. Everything is computed here: drums, bass, pads,
// arpeggio and lead are plain oscillators and noise with envelopes, mixed in floating point and
// scaled once so the loudest sample stays well below full scale.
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

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

long At(double beat) { return long(std::lround(SampleOfBeat(beat))); }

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
    const double pans[3] = {-0.6, 0.0, 0.6};
    double phase[3] = {0.1, 0.5, 0.8}, low[3] = {0, 0, 0};
    const double attack = 0.25 * kRate, release = 0.4 * kRate;
    const double k = 1 - std::exp(-2 * kPi * cutoffHz / kRate);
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
            double pl, pr;
            Pan(pans[v], pl, pr);
            l += low[v] * pl;
            r += low[v] * pr;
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

// Rising filtered noise leading into the middle act.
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

// A minor: Am, F, C, G, one chord a bar.
const int kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
const int kRoots[4] = {33, 29, 36, 31};

// The lead: four bars of eighths, 0 a rest; a note lasts until the next one.
const int kTheme[32] = {76, 0, 72, 74, 76, 0, 79, 0,  77, 0, 76, 72, 69, 0, 72, 0,
                        72, 0, 74, 76, 79, 0, 76, 74, 74, 0, 71, 67, 74, 0, 0, 0};
const int kAnswer[32] = {81, 0, 79, 76, 72, 0, 76, 0, 77, 0, 0, 76, 77, 79, 81, 0,
                         79, 0, 76, 0, 72, 74, 76, 0, 74, 0, 0, 0, 71, 0, 0, 0};

void PlayMelody(Bus& bus, const int* melody, double firstBeat, double gain, int transpose)
{
    for (int s = 0; s < 32; ++s)
    {
        if (!melody[s])
            continue;
        int end = s + 1;
        while (end < 32 && !melody[end])
            ++end;
        const long start = At(firstBeat + s * 0.5);
        Lead(bus, start, At(firstBeat + end * 0.5) - start - long(0.02 * kRate),
             melody[s] + transpose, gain);
    }
}

struct Track
{
    Bus drums{kLength}, bass{kLength}, pads{kLength}, lead{kLength}, keys{kLength};
    Noise noise;

    // Bars are counted from the grid's start; bar b covers beats 4b to 4b + 4.
    void Opening()
    {
        for (int bar = 0; bar < kOpeningBeats / kBeatsPerBar; ++bar)
        {
            const int chord = bar % 4;
            const double beat = bar * 4.0;
            // The pads swell in over the first two bars, as the picture fades in from black.
            const double swell = std::min(1.0, (bar + 1) / 2.0);
            for (int n = 0; n < 3; ++n)
                Pad(pads, At(beat), At(beat + 4) - At(beat), kChords[chord][n], 0.05 * swell, 1200);
            // Arpeggio of the chord over two octaves, in sixteenths from the third bar.
            if (bar >= 2)
                for (int s = 0; s < 16; ++s)
                {
                    const int note = kChords[chord][s % 3] + 12 * (1 + (s / 3) % 2);
                    Pluck(keys, At(beat + s * 0.25), note, 0.05, (s % 2) ? 0.5 : -0.5, 9);
                }
            if (bar >= 4)
                for (int s = 0; s < 8; ++s)
                    Hat(drums, noise, At(beat + s * 0.5), s % 2 ? 0.10 : 0.05, 0.3);
        }
        // Kicks on the last bar's four beats and a riser into the change.
        for (int b = 0; b < 4; ++b)
            Kick(drums, At(kOpeningBeats - 4 + b), 0.35);
        Riser(drums, noise, At(kOpeningBeats - 8), At(kOpeningBeats) - At(kOpeningBeats - 8), 0.25);
    }

    // 68 bars: 8 of groove, 32 with the lead, 8 of breakdown, 20 with everything to the end.
    void Middle()
    {
        const int firstBar = kOpeningBeats / kBeatsPerBar;
        for (int i = 0; i < kMiddleBeats / kBeatsPerBar; ++i)
        {
            const int bar = firstBar + i;
            const int chord = i % 4;
            const double beat = bar * 4.0;
            const bool breakdown = i >= 40 && i < 48;
            const bool withLead = (i >= 8 && i < 40) || i >= 48;

            for (int n = 0; n < 3; ++n)
                Pad(pads, At(beat), At(beat + 4) - At(beat), kChords[chord][n],
                    breakdown ? 0.07 : 0.045, breakdown ? 900 : 2000);

            if (!breakdown)
            {
                for (int b = 0; b < 4; ++b)
                    Kick(drums, At(beat + b), 0.75);
                Snare(drums, noise, At(beat + 1), 0.32);
                Snare(drums, noise, At(beat + 3), 0.32);
                for (int s = 0; s < 8; ++s)
                    Hat(drums, noise, At(beat + s * 0.5), s % 2 ? 0.16 : 0.07, s % 2 ? 0.3 : -0.3);
                // Octave-jumping eighths on the root.
                for (int s = 0; s < 8; ++s)
                {
                    const long start = At(beat + s * 0.5);
                    Bass(bass, start, At(beat + s * 0.5 + 0.4) - start,
                         kRoots[chord] + ((s % 4 == 3) ? 12 : 0), 0.22);
                }
            }
            else
            {
                Bass(bass, At(beat), At(beat + 3.8) - At(beat), kRoots[chord], 0.18);
                for (int s = 0; s < 8; ++s)
                    Pluck(keys, At(beat + s * 0.5), kChords[chord][s % 3] + 24, 0.04,
                          (s % 2) ? 0.6 : -0.6, 5);
            }
            // A crash-like burst at each section start.
            if (i == 0 || i == 8 || i == 48)
                Hat(drums, noise, At(beat), 0.45, 0, 6);

            if (withLead && i % 4 == 0)
                PlayMelody(lead, (i / 4) % 2 ? kAnswer : kTheme, beat, 0.085, 0);
        }
    }

    // Pads, bells and the theme an octave down, without drums, fading out before the stop.
    void Closing()
    {
        for (int i = 0; i < 12; ++i)
        {
            const double beat = kClosingFirstBeat + i * 4.0;
            const int chord = i % 4;
            const double fade = i < 9 ? 1.0 : 0.6;
            const long end = std::min(At(beat + 4), kStop - long(0.5 * kRate));
            if (end <= At(beat))
                break;
            for (int n = 0; n < 3; ++n)
                Pad(pads, At(beat), end - At(beat), kChords[chord][n], 0.06 * fade, 1000);
            Bass(bass, At(beat), end - At(beat) - 2000, kRoots[chord] + 12, 0.10 * fade);
            for (int s = 0; s < 4; ++s)
                Pluck(keys, At(beat + s), kChords[chord][(s + i) % 3] + 24, 0.06 * fade,
                      (s % 2) ? 0.5 : -0.5, 3);
            if (i < 8 && i % 4 == 0)
                PlayMelody(lead, i ? kAnswer : kTheme, beat, 0.05, -12);
        }
    }

    // Mixes the buses to interleaved 16-bit samples, the peak scaled to -4 dBFS (room for the
    // encoder's overshoot), and fades the end out so the music is silent at the stop.
    std::vector<int16_t> Mix()
    {
        Bus master(kLength);
        Echo(lead, master, At(0.75) - At(0), 0.4, 0.35);
        Echo(keys, master, At(0.75) - At(0), 0.3, 0.25);
        for (const Bus* b : {&drums, &bass, &pads})
            for (size_t i = 0; i < master.left.size(); ++i)
            {
                master.left[i] += b->left[i];
                master.right[i] += b->right[i];
            }
        const long fadeStart = kStop - long(4 * kRate), fadeEnd = kStop - long(0.2 * kRate);
        float peak = 0;
        for (long i = 0; i < kLength; ++i)
        {
            double g = 1;
            if (i >= fadeEnd)
                g = 0;
            else if (i > fadeStart)
                g = 1 - double(i - fadeStart) / (fadeEnd - fadeStart);
            master.left[size_t(i)] *= float(g);
            master.right[size_t(i)] *= float(g);
            peak = std::max({peak, std::fabs(master.left[size_t(i)]), std::fabs(master.right[size_t(i)])});
        }
        const double scale = peak > 0 ? 0.63 / peak : 0;
        std::vector<int16_t> pcm(size_t(kLength) * 2);
        for (long i = 0; i < kLength; ++i)
        {
            pcm[size_t(i) * 2] = int16_t(std::lround(master.left[size_t(i)] * scale * 32767));
            pcm[size_t(i) * 2 + 1] = int16_t(std::lround(master.right[size_t(i)] * scale * 32767));
        }
        return pcm;
    }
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
    const int flushed = size < 0 ? -1 : lame_encode_flush(gf, mp3.data() + size, int(mp3.size()) - size);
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
    std::fprintf(file,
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
