// The soundtrack's timing, shared by the generator (corvalis-music), the tempo table it writes for
// the script, and the tests. Times are samples at 44.1 kHz, counted as the intro counts them.
#pragma once

namespace soundtrack
{

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kKbps = 192;

// Where the intro changes act (its background turns white, then black) and where it stops.
constexpr long kOpeningEnd = 674000;
constexpr long kClosingStart = 6351500;
constexpr long kStop = 7341780;

// One fixed tempo puts both act changes on a downbeat: 272 beats (68 bars) between them gives
// 126.77 beats per minute. The grid starts 32 beats (8 bars) before the first change, so the
// first downbeat falls a little after the start.
constexpr int kOpeningBeats = 32;
constexpr int kMiddleBeats = 272;
constexpr int kBeatsPerBar = 4;
constexpr double kSamplesPerBeat = double(kClosingStart - kOpeningEnd) / kMiddleBeats;
constexpr double kOrigin = kOpeningEnd - kOpeningBeats * kSamplesPerBeat;
constexpr int kClosingFirstBeat = kOpeningBeats + kMiddleBeats;

// The track runs a little past the stop, so the intro never runs out of music before it ends.
constexpr long kLength = 7400000;

constexpr double SampleOfBeat(double beat)
{
    return kOrigin + beat * kSamplesPerBeat;
}

} // namespace soundtrack
