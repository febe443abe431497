// Music played through SDL's disk backend: what reaches the device, and the play clock.
#include "SoundSupport.h"

#include "sound/SoundManager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

SoundDevice DefaultDevice()
{
    return SoundDevice(String("Default output"), true, 0);
}
} // namespace

// The reference decode itself is what the synthesized signal should give: same length, no
// encoder delay (best alignment at lag 0), within the codec's error.
TEST(MusicFixture, ReferenceDecodeIsTheSignalWithoutEncoderDelay)
{
    const TestTrack& track = MakeTrack("ten.mp3", 44100, 2, 441000);
    std::vector<int16_t> reference = DecodeReference(track.path);
    ASSERT_EQ(reference.size(), track.signal.size());

    auto correlation = [&](int lag) {
        double sum = 0.0;
        for (size_t i = 20000; i < 60000; ++i)
            sum += double(reference[2 * (i + lag)]) * track.signal[2 * i];
        return sum;
    };
    int bestLag = 0;
    double best = correlation(0);
    for (int lag = -1500; lag <= 1500; ++lag)
        if (double c = correlation(lag); c > best)
            best = c, bestLag = lag;
    EXPECT_EQ(bestLag, 0);

    double signal = 0.0, noise = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        double d = double(reference[i]) - track.signal[i];
        noise += d * d;
        signal += double(track.signal[i]) * track.signal[i];
    }
    EXPECT_GT(10.0 * std::log10(signal / noise), 20.0);
}

// As fast as the disk backend can write: the whole track, every sample from the first one on,
// and the clock ends exactly on the track's length. The time it took is printed (a figure, not
// a check: a busy machine may take longer).
TEST(MusicPlayback, TenSecondTrackReachesTheDeviceWholeAndFromSampleZero)
{
    const TestTrack& track = MakeTrack("ten.mp3", 44100, 2, 441000);
    std::vector<int16_t> reference = DecodeReference(track.path);
    ScratchFolder folder;
    std::string recording = folder / "out.raw";
    {
        ScopedEnvironment env = DiskOutput(recording, "0");
        SoundManagerContent& sound = SoundManager::Instance();
        ASSERT_TRUE(sound.Initialize(DefaultDevice()));
        EXPECT_STREQ(sound.GetOutputDriverName(), "disk");
        Music* music = sound.CreateMusic(track.path.c_str());
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->GetLength(), 441000u);

        music->SetLoop(false);
        Clock::time_point start = Clock::now();
        music->Play();
        music->SetVolume(1.0f);
        Int32U last = 0;
        bool monotonic = true;
        bool ended = WaitForFastRecording(
            [&] {
                Int32U position = music->GetPosition();
                monotonic = monotonic && position >= last;
                last = position;
                return position == 441000u;
            },
            recording);
        double elapsed = Milliseconds(Clock::now() - start);
        EXPECT_TRUE(ended) << "position " << last;
        EXPECT_TRUE(monotonic);
        std::printf("10 s track played in %.1f ms\n", elapsed);
        EXPECT_TRUE(music->IsPlaying());

        sound.DestroyMusic(music);
        sound.Shutdown();
    }
    int gaps = -1;
    EXPECT_TRUE(RecordingIsTrack(
        ReadSamples(recording), reference.size(), [&](size_t i) { return reference[i]; }, &gaps));
    EXPECT_EQ(gaps, 0);
}

// Watches a recording of the disk backend grow: when each device buffer was written.
class DeviceWatch
{
public:
    explicit DeviceWatch(const std::string& path) : m_path(path), m_thread([this] { Run(); }) {}
    ~DeviceWatch() { Stop(); }
    void Stop()
    {
        if (m_thread.joinable())
        {
            m_bStop = true;
            m_thread.join();
        }
    }

    // False when the backend's own pacing around time was off: over the 500 ms before it, its
    // rate differed from real time by more than 5%, or from 500 ms before it up to the first
    // write after it, data reached the file more than half a buffer (11.6 ms) later than the
    // sound written before lasts. (The clock absorbs a lagging device at 1.5 ms a step, so a
    // buffer that came late goes on showing in its steps for a good while after.) The file grows in stdio-sized chunks (here two buffers), each
    // one due when the sound of the chunk before has played, so a buffer that came late shows
    // only when its chunk is written, up to a chunk after it was due: the chunk under way at
    // time is judged by the write that ends it. False too when the watch stopped before that
    // write, so keep watching a little past the last time asked about.
    bool PacedAt(Clock::time_point time) const
    {
        const double halfBuffer = g_nRecordBlockFrames / 44.1 / 2.0; // ms
        const Write* first = nullptr;    // first write of the 500 ms before time
        const Write* last = nullptr;     // last write at or before time
        const Write* previous = nullptr; // last write looked at
        double lastChunk = 0.0;          // ms of sound in the chunk before previous
        for (const Write& write : m_writes)
        {
            double age = Milliseconds(time - write.time); // negative after time
            if (previous)
            {
                double gap = Milliseconds(write.time - previous->time);
                if (age <= 500.0 && gap - lastChunk > halfBuffer)
                    return false;
                lastChunk = (write.frames - previous->frames) / 44.1;
            }
            previous = &write;
            if (write.time > time)
                break; // ends the chunk under way at time
            if (age <= 500.0 && !first)
                first = &write;
            last = &write;
        }
        if (!previous || previous->time <= time)
            return false; // the chunk under way at time was never seen to end
        if (!first || !last || last == first)
            return false;
        double real = Milliseconds(last->time - first->time);
        double played = (last->frames - first->frames) / 44.1;
        return real > 200.0 && std::fabs(played / real - 1.0) <= 0.05;
    }

    // When the file first held more than frames frames; max() if it never did while watched.
    Clock::time_point WrittenPast(double frames) const
    {
        for (const Write& write : m_writes)
            if (write.frames > frames)
                return write.time;
        return Clock::time_point::max();
    }

private:
    struct Write
    {
        Clock::time_point time;
        double frames;
    };

    void Run()
    {
        double last = -1.0;
        while (!m_bStop)
        {
            std::error_code error;
            double frames = double(std::filesystem::file_size(m_path, error)) / 4.0;
            if (!error && frames != last)
            {
                m_writes.push_back({Clock::now(), frames});
                last = frames;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    std::string m_path;
    std::vector<Write> m_writes;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

// Real time, polled at 60 Hz: the position never goes back, each step matches the real time
// that passed within 2 ms, it holds during a pause and goes on from there, and what the device
// got is the track with one silent gap.
//
// Tolerance for the backend's own pacing: the disk backend sleeps 23 ms per 1024-frame buffer
// (23.2 ms of sound) plus its own work, so its raw count jumps a buffer at a time and drifts a
// fraction of a percent from real time; the clock absorbs that (at most 1.5 ms of correction
// per step). A clock locked to the device cannot also follow real time when the device itself
// runs off pace, so steps are checked only while the backend kept within 5% of real time and
// none of its buffers came late by more than half a buffer (DeviceWatch::PacedAt). On a quiet
// machine that is every step; an overloaded one starves the backend's thread, and the number
// of excused steps is printed. Too few steps judged in one playback say nothing either way, so
// the playback is repeated (up to five times) until more than 60 steps have been judged.
//
// The track (re)starts with the first device buffer after Play: the position holds until then,
// so the steps up to that start are checked against the moment the sound reached the file
// instead. Each position is
// timed by the moment of the call and of its return; the step may match any time between those
// (a call held up on the device lock).
// One playback with its pause; the number of steps judged comes back in judgedSteps.
void PlayPauseResumeAndJudgeTheClock(int* judgedSteps)
{
    *judgedSteps = 0;
    const int frames = 3 * 44100;
    const TestTrack& track = MakeTrack("three.mp3", 44100, 2, frames);
    std::vector<int16_t> reference = DecodeReference(track.path);
    ScratchFolder folder;
    std::string recording = folder / "out.raw";

    struct Poll
    {
        Clock::time_point time;
        Int32U position;
        bool playing;
        bool firstAfterPlay;
        Clock::time_point answered;
    };
    std::vector<Poll> polls;
    Int32U pausedAt = 0;
    size_t resumedPoll = 0;
    std::unique_ptr<DeviceWatch> watch;
    {
        ScopedEnvironment env = DiskOutput(recording);
        SoundManagerContent& sound = SoundManager::Instance();
        ASSERT_TRUE(sound.Initialize(DefaultDevice()));
        Music* music = sound.CreateMusic(track.path.c_str());
        ASSERT_NE(music, nullptr);
        watch = std::make_unique<DeviceWatch>(recording);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // pace history

        const auto frame = std::chrono::microseconds(16667);
        Clock::time_point tick = Clock::now();
        auto poll = [&](bool firstAfterPlay) {
            tick += frame;
            std::this_thread::sleep_until(tick);
            Clock::time_point time = Clock::now();
            Int32U position = music->GetPosition();
            polls.push_back({time, position, music->IsPlaying(), firstAfterPlay, Clock::now()});
        };

        music->Play();
        poll(true);
        while (Milliseconds(polls.back().time - polls.front().time) < 1200.0)
            poll(false);

        music->Pause();
        pausedAt = music->GetPosition();
        for (int i = 0; i < 24; ++i) // 0.4 s
            poll(false);

        music->Play();
        resumedPoll = polls.size();
        poll(true);
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
        while (polls.back().position < Int32U(frames) && Clock::now() < deadline)
            poll(false);
        // Past the end of the chunk under way at the last poll, which judges it (PacedAt).
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        watch->Stop();
        sound.DestroyMusic(music);
        sound.Shutdown();
    }

    ASSERT_EQ(polls.back().position, Int32U(frames));
    std::vector<int16_t> recorded = ReadSamples(recording);

    // Where the track's sound begins in the recording: the first sample that is not silent, and
    // after the pause the first one past the silent blocks.
    const size_t blockSamples = g_nRecordBlockFrames * 2;
    auto silentBlock = [&](size_t b) {
        return std::all_of(recorded.begin() + b,
                           recorded.begin() + std::min(recorded.size(), b + blockSamples),
                           [](int16_t sample) { return sample == 0; });
    };
    size_t startSample = 0;
    while (startSample < recorded.size() && recorded[startSample] == 0)
        ++startSample;
    size_t resumeSample = (startSample / blockSamples + 1) * blockSamples;
    while (resumeSample < recorded.size() && !silentBlock(resumeSample))
        resumeSample += blockSamples;
    while (resumeSample < recorded.size() && recorded[resumeSample] == 0)
        ++resumeSample;
    ASSERT_LT(resumeSample, recorded.size()) << "no sound after the pause";

    // A (re)start: the clock moves no later than the track's first sample reached the file. (How
    // soon after Play that happens is the device thread's latency, which a busy machine can
    // stretch at will; it is not the clock's to keep.) Checked from the first poll after Play
    // to the first one where the position moved.
    auto checkStart = [&](size_t first, size_t sample, Int32U from, const char* what) {
        const Clock::time_point startedBy = watch->WrittenPast(double(sample / 2));
        for (size_t i = first; i < polls.size(); ++i)
        {
            const Poll& p = polls[i];
            if (p.time > startedBy)
            {
                double moved = (double(p.position) - from) / 44.1;
                EXPECT_GE(moved, Milliseconds(p.time - startedBy) - 2.0)
                    << "poll " << i << ": the track " << what << " late";
            }
            if (p.position != from)
                break;
        }
    };
    checkStart(0, startSample, 0, "started");
    checkStart(resumedPoll, resumeSample, pausedAt, "resumed");

    double worst = 0.0;
    int steps = 0, excused = 0;
    bool starting = polls[0].position == 0; // not moved yet since Play
    for (size_t i = 1; i < polls.size(); ++i)
    {
        const Poll& a = polls[i - 1];
        const Poll& b = polls[i];
        ASSERT_GE(b.position, a.position) << "poll " << i;
        if (!b.playing)
        {
            EXPECT_EQ(b.position, pausedAt) << "poll " << i << ": moved while paused";
            continue;
        }
        double step = (b.position - a.position) / 44.1;
        double shortest = Milliseconds(b.time - a.answered);
        double longest = Milliseconds(b.answered - a.time);
        starting = starting || b.firstAfterPlay;
        if (starting)
        {
            // Up to the moment the track (re)started: no more than the time that passed.
            EXPECT_LE(step, longest + 2.0) << "poll " << i;
            starting = b.position == a.position;
            if (b.firstAfterPlay && i > 1)
            {
                EXPECT_LE(b.position - pausedAt, Int32U(44.1 * (longest + 2.0)))
                    << "the position jumped on resume";
            }
            continue;
        }
        if (a.position == Int32U(frames) || b.position == Int32U(frames))
            continue; // the track ran out during this step
        if (!watch->PacedAt(b.time))
        {
            ++excused;
            continue;
        }
        double deviation = std::max({0.0, shortest - step, step - longest});
        EXPECT_LE(deviation, 2.0) << "poll " << i << ": a step of " << step << " ms in " << shortest
                                  << " to " << longest << " ms";
        worst = std::max(worst, deviation);
        ++steps;
    }
    std::printf("%d steps at 60 Hz, worst deviation from real time %.3f ms, %d steps excused "
                "(backend off pace)\n",
                steps, worst, excused);
    *judgedSteps = steps;
    EXPECT_GT(pausedAt, Int32U(0.5 * 44100));

    int gaps = -1;
    EXPECT_TRUE(RecordingIsTrack(
        recorded, reference.size(), [&](size_t i) { return reference[i]; }, &gaps));
    EXPECT_EQ(gaps, 1);
}

TEST(MusicPlayback, ClockIsSmoothMonotonicAndResumesAfterPause)
{
    int steps = 0;
    for (int attempt = 0; attempt < 5 && steps <= 60 && !HasFailure(); ++attempt)
        PlayPauseResumeAndJudgeTheClock(&steps);
    EXPECT_GT(steps, 60) << "the backend kept pace too rarely to judge the clock";
}

// A looping track restarts seamlessly (gapless at the seam too) and its position wraps.
TEST(MusicPlayback, LoopRestartsWithoutAGap)
{
    const int frames = 10007; // not a whole number of device buffers
    const TestTrack& track = MakeTrack("short.mp3", 44100, 2, frames);
    std::vector<int16_t> reference = DecodeReference(track.path);
    ASSERT_EQ(reference.size(), size_t(2 * frames));
    ScratchFolder folder;
    std::string recording = folder / "out.raw";
    bool wrapped = false;
    {
        ScopedEnvironment env = DiskOutput(recording, "0");
        SoundManagerContent& sound = SoundManager::Instance();
        ASSERT_TRUE(sound.Initialize(DefaultDevice()));
        Music* music = sound.CreateMusic(track.path.c_str());
        ASSERT_NE(music, nullptr);
        music->SetLoop(true);
        music->Play();
        // Until the track has restarted several times and the recording holds those rounds.
        Int32U last = 0;
        int wraps = 0;
        const bool looped = WaitForFastRecording(
            [&] {
                Int32U position = music->GetPosition();
                EXPECT_LE(position, Int32U(frames));
                wraps += position < last;
                last = position;
                std::error_code error;
                const auto bytes = std::filesystem::file_size(recording, error);
                return wraps >= 4 && !error && bytes >= 5u * 4u * Int32U(frames);
            },
            recording);
        EXPECT_TRUE(looped) << wraps << " restarts seen";
        wrapped = wraps > 0;
        music->Pause();
        sound.DestroyMusic(music);
        sound.Shutdown();
    }
    EXPECT_TRUE(wrapped);
    int gaps = -1;
    size_t consumed = 0;
    EXPECT_TRUE(RecordingIsTrack(
        ReadSamples(recording), SIZE_MAX, [&](size_t i) { return reference[i % reference.size()]; },
        &gaps, &consumed, true));
    EXPECT_EQ(gaps, 0);
    EXPECT_GT(consumed, 3 * reference.size());
}

// The volume scales the samples; until it applies the track plays at full volume.
TEST(MusicPlayback, VolumeScalesTheOutput)
{
    const TestTrack& track = MakeTrack("half.mp3", 44100, 2, 22050);
    std::vector<int16_t> reference = DecodeReference(track.path);
    ScratchFolder folder;
    std::string recording = folder / "out.raw";
    {
        ScopedEnvironment env = DiskOutput(recording); // real time: the volume lands early
        SoundManagerContent& sound = SoundManager::Instance();
        ASSERT_TRUE(sound.Initialize(DefaultDevice()));
        Music* music = sound.CreateMusic(track.path.c_str());
        ASSERT_NE(music, nullptr);
        music->Play();
        music->SetVolume(0.25f);
        EXPECT_TRUE(
            WaitFor([&] { return music->GetPosition() == 22050u; }, std::chrono::seconds(60)));
        sound.DestroyMusic(music);
        sound.Shutdown();
    }
    std::vector<int16_t> recorded = ReadSamples(recording);
    const size_t block = g_nRecordBlockFrames * 2;
    size_t next = 0, full = 0, quarter = 0;
    for (size_t b = 0; b < recorded.size() && next < reference.size(); b += block)
    {
        size_t end = std::min(recorded.size(), b + block);
        if (std::all_of(recorded.begin() + b, recorded.begin() + end,
                        [](int16_t s) { return s == 0; }))
            continue;
        bool isFull = quarter == 0, isQuarter = true;
        for (size_t i = b; i < end; ++i)
        {
            int16_t want = next + (i - b) < reference.size() ? reference[next + (i - b)] : 0;
            isFull = isFull && recorded[i] == want;
            isQuarter = isQuarter && recorded[i] == int16_t(std::lrint(float(want) * 0.25f));
        }
        ASSERT_TRUE(isFull || isQuarter) << "block " << b / block;
        (isFull ? full : quarter) += 1;
        next += end - b;
    }
    EXPECT_GE(next, reference.size());
    EXPECT_GE(quarter, 10u);
    std::printf("%zu blocks at full volume, %zu at a quarter\n", full, quarter);
}

// Tracks at other rates, and mono tracks, play in stereo at the output rate; the position and
// the length count samples of the track itself.
TEST(MusicPlayback, PositionCountsSamplesAtTheTracksOwnRate)
{
    struct Case
    {
        const char* name;
        int rate, channels, frames;
    } cases[] = {{"mono48.mp3", 48000, 1, 48077}, {"stereo22.mp3", 22050, 2, 22111}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TestTrack& track = MakeTrack(c.name, c.rate, c.channels, c.frames);
        ScratchFolder folder;
        std::string recording = folder / "out.raw";
        ScopedEnvironment env = DiskOutput(recording, "0");
        SoundManagerContent& sound = SoundManager::Instance();
        ASSERT_TRUE(sound.Initialize(DefaultDevice()));
        Music* music = sound.CreateMusic(track.path.c_str());
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->GetLength(), Int32U(c.frames));
        music->Play();
        Int32U last = 0;
        EXPECT_TRUE(WaitForFastRecording(
            [&] {
                Int32U position = music->GetPosition();
                EXPECT_GE(position, last);
                last = position;
                return position == Int32U(c.frames);
            },
            recording))
            << "position " << last;
        sound.DestroyMusic(music);
        sound.Shutdown();
    }
}
