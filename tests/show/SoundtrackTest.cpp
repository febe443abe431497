// The built soundtrack, decoded as the intro decodes it (libmpg123, gapless through the LAME
// tag): its format, its exact length, no clipping, its loudness, true peak and stereo width, and
// the change of section at each act change.
#include "tools/Loudness.h"
#include "tools/SoundtrackPlan.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using namespace soundtrack;

struct Decoded
{
    long rate = 0;
    int channels = 0;
    int bitrate = 0;
    std::vector<int16_t> pcm; // interleaved stereo
    long Frames() const { return long(pcm.size() / 2); }
};

Decoded Decode(const std::string& path)
{
    Decoded d;
    mpg123_init();
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    if (!h)
        return d;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    if (mpg123_open(h, path.c_str()) != MPG123_OK)
    {
        mpg123_delete(h);
        return d;
    }
    int encoding = 0;
    mpg123_getformat(h, &d.rate, &d.channels, &encoding);
    mpg123_frameinfo info{};
    if (mpg123_info(h, &info) == MPG123_OK)
        d.bitrate = info.bitrate;
    std::vector<unsigned char> buffer(1 << 16);
    for (;;)
    {
        size_t done = 0;
        const int status = mpg123_read(h, buffer.data(), buffer.size(), &done);
        const int16_t* samples = reinterpret_cast<const int16_t*>(buffer.data());
        d.pcm.insert(d.pcm.end(), samples, samples + done / 2);
        if (status != MPG123_OK)
            break;
    }
    mpg123_close(h);
    mpg123_delete(h);
    return d;
}

const Decoded& Track()
{
    static const Decoded track =
        Decode(std::string(CORVALIS_BINARY_DIR) + "/data/tarnok-corvalis_art_party.mp3");
    return track;
}

double Rms(const Decoded& d, long from, long to)
{
    double sum = 0;
    for (long i = from * 2; i < to * 2; ++i)
        sum += double(d.pcm[size_t(i)]) * d.pcm[size_t(i)];
    return std::sqrt(sum / double((to - from) * 2)) / 32768.0;
}

TEST(Soundtrack, IsStereo44kAt192kbitWithItsExactLength)
{
    const Decoded& d = Track();
    ASSERT_FALSE(d.pcm.empty()) << "no decodable data/tarnok-corvalis_art_party.mp3";
    EXPECT_EQ(d.rate, 44100);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.bitrate, 192);
    // The LAME tag removes the encoder's delay and padding: exactly the synthesized length.
    EXPECT_EQ(d.Frames(), kLength);
    EXPECT_GE(d.Frames(), kStop);
}

TEST(Soundtrack, StaysBelowFullScaleAndIsSilentAtTheStop)
{
    const Decoded& d = Track();
    ASSERT_GE(d.Frames(), kStop);
    int peak = 0;
    for (int16_t s : d.pcm)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_LT(peak, 32767) << "clipped";
    EXPECT_LT(Rms(d, kStop - 4410, kStop), 0.002) << "the music has faded out by the stop";
}

// The meter the generator masters with, on signals whose figures are known: a 997 Hz tone at
// -20 dBFS in both channels reads -20 LUFS (with silence around it, which the gate leaves out);
// a tone at a quarter of the rate sampled 45 degrees off its crests peaks 3 dB above its
// samples; and a signal at half level on the right has side/mid (1 - 0.5) / (1 + 0.5).
TEST(Soundtrack, MeterReadsSignalsOfKnownFigures)
{
    const long n = 20 * kRate;
    const double amplitude = std::pow(10.0, -20.0 / 20.0);
    const auto tone = [&](long i, int) {
        return i < n / 2 ? amplitude * std::sin(2 * loudness::kPi * 997.0 * double(i) / kRate)
                         : 0.0;
    };
    EXPECT_NEAR(loudness::Integrated(n, kRate, tone), -20.0, 0.1);

    const auto quarter = [](long i, int) {
        return std::sin(loudness::kPi / 2 * double(i) + loudness::kPi / 4);
    };
    EXPECT_NEAR(loudness::TruePeak(kRate, quarter), 0.0, 0.25);

    const auto uneven = [&](long i, int c) { return (c ? 0.5 : 1.0) * tone(i, c); };
    EXPECT_NEAR(loudness::SideToMid(n, uneven), 20.0 * std::log10(0.5 / 1.5), 0.01);
}

// Mastered as released music is: about -14 LUFS, peaks held below -1 dBTP by the limiter (not
// clipped), and a stereo image with width (the drums and bass in the middle, pads, keys and
// their reverb and echoes spread).
TEST(Soundtrack, IsMasteredLoudWithHeadroomAndAStereoImage)
{
    const Decoded& d = Track();
    ASSERT_GE(d.Frames(), kStop);
    const auto sample = [&](long i, int c) { return d.pcm[size_t(i * 2 + c)] / 32768.0; };
    const double integrated = loudness::Integrated(d.Frames(), kRate, sample);
    EXPECT_NEAR(integrated, -14.0, 1.0) << "integrated loudness, LUFS";
    EXPECT_LE(loudness::TruePeak(d.Frames(), sample), -1.0) << "true peak, dBTP";
    const double sideToMid = loudness::SideToMid(d.Frames(), sample);
    EXPECT_GE(sideToMid, -16.0) << "side/mid, dB: too narrow";
    EXPECT_LE(sideToMid, -6.0) << "side/mid, dB: too wide";
}

TEST(Soundtrack, EverySectionHasEnergyAndChangesAtTheActChanges)
{
    const Decoded& d = Track();
    ASSERT_GE(d.Frames(), kStop);
    struct Section
    {
        const char* name;
        long from, to;
    } sections[] = {{"opening", 0, kOpeningEnd},
                    {"middle", kOpeningEnd, kClosingStart},
                    {"closing", kClosingStart, kStop}};
    for (const Section& s : sections)
        EXPECT_GT(Rms(d, s.from, s.to), 0.02) << s.name;

    // One second either side of each change: the drums come in at the first and leave at the
    // second, so the level jumps up, then down.
    const long second = kRate;
    EXPECT_GT(Rms(d, kOpeningEnd, kOpeningEnd + second),
              1.6 * Rms(d, kOpeningEnd - second, kOpeningEnd));
    EXPECT_GT(Rms(d, kClosingStart - second, kClosingStart),
              1.6 * Rms(d, kClosingStart, kClosingStart + second));
}

TEST(Soundtrack, TempoPutsBothActChangesOnADownbeat)
{
    // Whole bars from the grid's start to each change, to the sample.
    EXPECT_NEAR(SampleOfBeat(kOpeningBeats), double(kOpeningEnd), 1e-6);
    EXPECT_NEAR(SampleOfBeat(kClosingFirstBeat), double(kClosingStart), 1e-6);
    EXPECT_EQ(kOpeningBeats % kBeatsPerBar, 0);
    EXPECT_EQ(kMiddleBeats % kBeatsPerBar, 0);
    EXPECT_GE(kOrigin, 0.0);
}

} // namespace
