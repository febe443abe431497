// Helpers of the sound tests: scratch folders, environment switches for SDL's audio backends,
// reference decoding and checks of what SDL's disk backend recorded.
#pragma once

#include "Mp3Fixture.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Frames per callback of the sound system: recordings are made of whole blocks of this size.
const size_t g_nRecordBlockFrames = 1024;

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvalis-sound-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// One folder for the test tracks of the whole test program.
inline const ScratchFolder& SharedFolder()
{
    static ScratchFolder folder;
    return folder;
}

// Sets (or, with null, removes) environment variables for the life of the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (auto& [name, value] : values)
        {
            const char* old = std::getenv(name);
            m_saved.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved
    {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> m_saved;
};

// SDL's disk backend: the output is written to file; delayMs "0" plays as fast as it can.
inline ScopedEnvironment DiskOutput(const std::string& file, const char* delayMs = nullptr)
{
    return ScopedEnvironment({{"SDL_AUDIODRIVER", "disk"},
                              {"SDL_DISKAUDIOFILE", file.c_str()},
                              {"SDL_DISKAUDIODELAY", delayMs}});
}

// Decodes a whole MP3 the reference way: gapless, 44.1 kHz 16-bit stereo.
inline std::vector<int16_t> DecodeReference(const std::string& path)
{
    std::vector<int16_t> out;
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_STEREO, 0);
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(h, path.c_str()) != MPG123_OK)
    {
        mpg123_delete(h);
        throw std::runtime_error("cannot decode " + path);
    }
    int16_t buffer[8192];
    for (;;)
    {
        size_t done = 0;
        int result = mpg123_read(h, reinterpret_cast<unsigned char*>(buffer), sizeof buffer, &done);
        out.insert(out.end(), buffer, buffer + done / sizeof(int16_t));
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_delete(h);
    return out;
}

inline std::vector<int16_t> ReadSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Checks a recording of the disk backend: whole silent blocks, and the blocks of the expected
// track in order, unchanged, nothing lost or repeated (the last track block ends in silence).
// gaps counts the silent runs between two track blocks (pauses). expectedAt(index) gives the
// expected sample; looping tracks pass a function that wraps.
inline testing::AssertionResult RecordingIsTrack(const std::vector<int16_t>& recorded,
                                                 size_t expectedSamples,
                                                 const std::function<int16_t(size_t)>& expectedAt,
                                                 int* gaps, size_t* consumed = nullptr,
                                                 bool mayStopEarly = false)
{
    const size_t blockSamples = g_nRecordBlockFrames * 2;
    size_t next = 0; // index in the expected track
    bool started = false, inGap = false;
    *gaps = 0;
    for (size_t b = 0; b < recorded.size(); b += blockSamples)
    {
        size_t end = std::min(recorded.size(), b + blockSamples);
        bool silent = true;
        for (size_t i = b; i < end && silent; ++i)
            silent = recorded[i] == 0;
        if (silent)
        {
            inGap = started;
            continue;
        }
        if (inGap && next < expectedSamples)
            ++*gaps;
        inGap = false;
        started = true;
        for (size_t i = b; i < end; ++i, ++next)
        {
            int16_t want = next < expectedSamples ? expectedAt(next) : 0;
            if (recorded[i] != want)
                return testing::AssertionFailure()
                       << "recorded sample " << i << " (block " << b / blockSamples << ") is "
                       << recorded[i] << ", track sample " << next << " is " << want;
        }
    }
    if (consumed)
        *consumed = next;
    if (!started)
        return testing::AssertionFailure() << "the recording is silent";
    if (next < expectedSamples && !mayStopEarly)
        return testing::AssertionFailure()
               << "the recording holds " << next << " of " << expectedSamples << " samples";
    return testing::AssertionSuccess();
}

// Polls cond every millisecond until it holds or timeout passes.
inline bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!cond())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// With SDL_DISKAUDIODELAY=0 the disk backend writes as fast as it can, silence included, so a
// wait on such a recording gives up once the file passes 256 MB, or after a minute (generous:
// a busy machine may starve the backend's thread).
inline bool WaitForFastRecording(const std::function<bool()>& cond, const std::string& recording)
{
    bool tooLarge = false;
    bool met = WaitFor(
        [&] {
            if (cond())
                return true;
            std::error_code error;
            auto size = std::filesystem::file_size(recording, error);
            tooLarge = !error && size > (256u << 20);
            return tooLarge;
        },
        std::chrono::seconds(60));
    return met && !tooLarge;
}

// Writes (once per process) a test track of the given format and length and returns its path
// together with the synthesized signal.
struct TestTrack
{
    std::string path;
    std::vector<int16_t> signal; // interleaved, as synthesized
    int rate, channels, frames;
};

inline const TestTrack& MakeTrack(const std::string& name, int rate, int channels, int frames)
{
    static std::vector<std::unique_ptr<TestTrack>> tracks;
    std::string path = SharedFolder() / name;
    for (auto& t : tracks)
        if (t->path == path)
            return *t;
    auto track = std::make_unique<TestTrack>();
    track->path = path;
    track->rate = rate;
    track->channels = channels;
    track->frames = frames;
    track->signal = SynthesizeSignal(rate, channels, frames);
    WriteMp3(path, track->signal, rate, channels);
    tracks.push_back(std::move(track));
    return *tracks.back();
}
