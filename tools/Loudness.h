// Loudness figures of a stereo track, as broadcast meters give them: integrated loudness (K-weighted,
// 400 ms blocks every 100 ms, absolute gate at -70 LUFS and relative gate 10 LU below), true peak
// (the samples and three points between each pair, from a windowed-sinc interpolator) and the
// side/mid energy of the stereo image. Used by corvalis-music to set its master level and by the
// soundtrack test to check the built MP3.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace loudness
{

constexpr double kPi = 3.14159265358979323846;

struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double Run(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting (a high shelf for the head, a high pass), derived for any rate
// from the analogue prototypes the 48 kHz coefficients come from.
inline void KWeighting(double rate, Biquad& shelf, Biquad& highPass)
{
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(kPi * f0 / rate);
        const double vh = std::pow(10.0, gainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(kPi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / q + k * k) / a0;
    }
}

// Integrated loudness in LUFS of `frames` stereo frames; sample(i, c) gives channel c of frame i
// in full-scale units. -70 when nothing passes the gates.
template <class Sample>
double Integrated(long frames, double rate, Sample sample)
{
    const long step = long(std::lround(rate * 0.1));
    const long steps = frames / step;
    // Mean square of the K-weighted signal per 100 ms step, channels summed.
    std::vector<double> power(size_t(std::max(0L, steps)), 0.0);
    for (int c = 0; c < 2; ++c)
    {
        Biquad shelf, highPass;
        KWeighting(rate, shelf, highPass);
        for (long s = 0; s < steps; ++s)
        {
            double sum = 0;
            for (long i = s * step; i < (s + 1) * step; ++i)
            {
                const double y = highPass.Run(shelf.Run(sample(i, c)));
                sum += y * y;
            }
            power[size_t(s)] += sum / double(step);
        }
    }
    std::vector<double> blocks;
    for (long s = 0; s + 4 <= steps; ++s)
        blocks.push_back((power[size_t(s)] + power[size_t(s + 1)] + power[size_t(s + 2)] +
                          power[size_t(s + 3)]) /
                         4.0);
    const auto level = [](double z) { return -0.691 + 10.0 * std::log10(z); };
    const auto gatedMean = [&](double threshold) {
        double sum = 0;
        long n = 0;
        for (double z : blocks)
            if (z > 0 && level(z) > threshold)
            {
                sum += z;
                ++n;
            }
        return n ? sum / double(n) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0)
        return -70.0;
    const double relative = gatedMean(level(absolute) - 10.0);
    return relative > 0 ? level(relative) : -70.0;
}

// 4x interpolation: 12 taps per phase of a Hann-windowed sinc, cut at the original Nyquist.
class Oversampler
{
public:
    static constexpr int s_nFactor = 4, s_nTaps = 12;
    Oversampler()
    {
        const int length = s_nFactor * s_nTaps;
        for (int p = 0; p < s_nFactor; ++p)
            for (int t = 0; t < s_nTaps; ++t)
            {
                // Tap t of phase p weighs the input sample (t - s_nTaps / 2 + 1) from the left one.
                const int n = t * s_nFactor + (s_nFactor - p);
                const double x = double(n - length / 2) / s_nFactor;
                const double sinc = x == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
                const double window = 0.5 - 0.5 * std::cos(2 * kPi * n / length);
                m_taps[p][t] = sinc * window;
            }
        // Unity gain at DC in every phase.
        for (auto& phase : m_taps)
        {
            double sum = 0;
            for (double tap : phase)
                sum += tap;
            for (double& tap : phase)
                tap /= sum;
        }
    }
    // The highest magnitude among x[i] and the three interpolated points after it; x is read
    // through get(j), which returns 0 outside the signal.
    template <class Get>
    double PeakAfter(long i, Get get) const
    {
        double peak = std::fabs(get(i));
        for (int p = 1; p < s_nFactor; ++p)
        {
            double y = 0;
            for (int t = 0; t < s_nTaps; ++t)
                y += m_taps[p][t] * get(i + t - s_nTaps / 2 + 1);
            peak = std::max(peak, std::fabs(y));
        }
        return peak;
    }

private:
    double m_taps[s_nFactor][s_nTaps];
};

// True peak in dBTP of the stereo signal.
template <class Sample>
double TruePeak(long frames, Sample sample)
{
    const Oversampler over;
    double peak = 0;
    for (int c = 0; c < 2; ++c)
    {
        const auto get = [&](long j) { return j < 0 || j >= frames ? 0.0 : sample(j, c); };
        const auto inside = [&](long j) { return sample(j, c); };
        const long margin = Oversampler::s_nTaps;
        for (long i = 0; i < frames; ++i)
        {
            const bool edge = i < margin || i >= frames - margin;
            peak = std::max(peak, edge ? over.PeakAfter(i, get) : over.PeakAfter(i, inside));
        }
    }
    return peak > 0 ? 20.0 * std::log10(peak) : -200.0;
}

// Side against mid energy in dB: RMS of (L - R) / 2 over RMS of (L + R) / 2.
template <class Sample>
double SideToMid(long frames, Sample sample)
{
    double side = 0, mid = 0;
    for (long i = 0; i < frames; ++i)
    {
        const double l = sample(i, 0), r = sample(i, 1);
        side += (l - r) * (l - r) / 4;
        mid += (l + r) * (l + r) / 4;
    }
    return mid > 0 && side > 0 ? 10.0 * std::log10(side / mid) : -200.0;
}

} // namespace loudness
