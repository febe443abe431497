// Music: one mpg123 stream on a channel of the sound system, and its smoothed play clock.
#include "sound/Music.h"

#include "core/Exception.h"
#include "core/String.h"
#include "sound/SoundSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace
{
// The clock follows real time and is pulled toward the device's count with this time
// constant; each step corrects by at most 10% of the elapsed time and never more than
// 1.5 ms, so the position moves like a clock and not by device buffers.
const Float64 g_fPullSeconds = 0.1;
const Float64 g_fMaxCorrectionShare = 0.1;
const Float64 g_fMaxCorrectionSeconds = 0.0015;
// Farther than this from the device the clock jumps instead (a device that runs at its own
// pace, e.g. one writing to a file as fast as it can).
const Float64 g_fJumpSeconds = 0.25;

class DeviceLock
{
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : m_device(device)
    {
        SDL_LockAudioDevice(m_device);
    }
    ~DeviceLock() { SDL_UnlockAudioDevice(m_device); }

private:
    SDL_AudioDeviceID m_device;
};

// Our decoder setup: gapless (the encoder delay and padding of the LAME/Xing tag are cut),
// quiet, ID3v2 skipped rather than parsed. With toOutput the output is fixed to the device's
// format (mono doubled, other rates resampled by mpg123); without, the track's own rate.
mpg123_handle* OpenDecoder(const char* path, bool toOutput)
{
    mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
    if (!decoder)
        return nullptr;
    long flags = MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2;
    if (toOutput)
        flags |= MPG123_FORCE_STEREO;
    long rate = 0;
    int channels = 0, encoding = 0;
    bool ok = mpg123_param(decoder, MPG123_ADD_FLAGS, flags, 0.0) == MPG123_OK;
    if (ok && toOutput)
        ok = mpg123_format_none(decoder) == MPG123_OK &&
             mpg123_format(decoder, g_nSoundOutputRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) ==
                 MPG123_OK;
    ok = ok && mpg123_open(decoder, path) == MPG123_OK;
    ok = ok && mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK;
    if (ok && toOutput)
        ok = rate == g_nSoundOutputRate && channels == 2 && encoding == MPG123_ENC_SIGNED_16;
    if (!ok)
    {
        mpg123_delete(decoder); // closes the file too
        return nullptr;
    }
    return decoder;
}
} // namespace

Music::Music(SoundSystem* system, const char* path)
    : m_pSystem(system), m_pSound(nullptr), m_pChannel(nullptr), m_bPlaying(false), m_bLoop(false),
      m_nOutputLength(0), m_nTrackLength(0), m_nTrackRate(g_nSoundOutputRate), m_fClock(0.0),
      m_nClockTime(0), m_bAwaitingDevice(false), m_nHeldPosition(0), m_pPrevious(nullptr),
      m_pNext(nullptr)
{
    struct stat info;
    if (!path || stat(path, &info) != 0 || S_ISDIR(info.st_mode))
        throw RunTimeException(String::Format("File not found : %s", path ? path : ""));

    mpg123_handle* decoder = OpenDecoder(path, true);
    if (!decoder)
        throw RunTimeException(String::Format("Not an MPEG audio file : %s", path));

    off_t length = mpg123_length(decoder);
    m_nOutputLength = length > 0 ? Int64U(length) : 0;
    mpg123_frameinfo frame;
    if (mpg123_info(decoder, &frame) == MPG123_OK && frame.rate > 0)
        m_nTrackRate = frame.rate;
    m_nTrackLength = m_nOutputLength;
    if (m_nTrackRate != g_nSoundOutputRate)
    {
        // mpg123 counts in output frames; the track's own length needs a decoder at its rate.
        m_nTrackLength = m_nOutputLength * Int64U(m_nTrackRate) / g_nSoundOutputRate;
        if (mpg123_handle* native = OpenDecoder(path, false))
        {
            off_t nativeLength = mpg123_length(native);
            if (nativeLength > 0)
                m_nTrackLength = Int64U(nativeLength);
            mpg123_delete(native);
        }
    }
    m_pSound = decoder;
    SetLoop(false);
}

Music::~Music()
{
    Release();
}

void Music::Release()
{
    if (m_pChannel && m_pSystem)
    {
        DeviceLock lock(m_pSystem->device);
        m_pChannel->Reset();
    }
    m_pChannel = nullptr;
    if (m_pSound)
        mpg123_delete(m_pSound);
    m_pSound = nullptr;
}

void Music::SetLoop(Bool loop)
{
    m_bLoop = loop;
    if (m_pChannel && m_pSystem)
    {
        DeviceLock lock(m_pSystem->device);
        m_pChannel->loop = loop;
    }
}

void Music::Play()
{
    m_bPlaying = true;
    if (!m_pSystem || !m_pSystem->device || !m_pSound)
        return;
    if (m_pChannel && m_nClockTime != 0)
        return; // already running
    DeviceLock lock(m_pSystem->device);
    if (m_pChannel)
        m_pChannel->paused = false;
    else
    {
        for (SoundChannel& channel : m_pSystem->channels)
        {
            if (channel.decoder)
                continue;
            channel.Reset();
            channel.decoder = m_pSound;
            channel.loop = m_bLoop;
            m_pChannel = &channel;
            break;
        }
        if (!m_pChannel)
            return; // every channel is taken
        m_fClock = 0.0;
    }
    // The clock holds where it was (time spent paused is not played time) until the device
    // takes the track again, at its next callback: read under the lock, so that callback is
    // the first one stamped later than this.
    m_nClockTime = SoundClockNow();
    m_bAwaitingDevice = true;
}

void Music::Pause()
{
    m_bPlaying = false;
    if (!m_pChannel || !m_pSystem)
        return;
    Refresh(); // the position holds at the moment of the pause
    DeviceLock lock(m_pSystem->device);
    m_pChannel->paused = true;
    m_nClockTime = 0;
}

Bool Music::IsPlaying() const
{
    return m_bPlaying;
}

void Music::SetVolume(Float volume)
{
    if (!m_pChannel || !m_pSystem)
        return;
    if (!(volume > 0.0f))
        volume = 0.0f;
    else if (volume > 1.0f)
        volume = 1.0f;
    DeviceLock lock(m_pSystem->device);
    m_pChannel->volume = volume;
}

void Music::Seek(Int32U samples)
{
    if (!m_pChannel || !m_pSystem || !m_pSound)
        return;
    Int64U frames = Int64U(samples);
    if (m_nTrackRate != g_nSoundOutputRate)
        frames = frames * g_nSoundOutputRate / Int64U(m_nTrackRate);
    if (m_nOutputLength && frames > m_nOutputLength)
        frames = m_nOutputLength;
    SoundChannel state;
    {
        // The callback decodes from this decoder: both move together under the lock. The
        // channel's counts restart at the new place, as if the track had been played from it.
        DeviceLock lock(m_pSystem->device);
        mpg123_seek(m_pSound, off_t(frames), SEEK_SET);
        const bool paused = m_pChannel->paused;
        const bool loop = m_pChannel->loop;
        const float volume = m_pChannel->volume;
        m_pChannel->Reset();
        m_pChannel->decoder = m_pSound;
        m_pChannel->paused = paused;
        m_pChannel->loop = loop;
        m_pChannel->volume = volume;
        m_pChannel->handed = frames;
        m_pChannel->handedBefore = frames;
        m_pChannel->sinceWrap = frames;
        // A playing track runs again from the device's next callback, as after Play.
        if (m_nClockTime != 0)
        {
            m_nClockTime = SoundClockNow();
            m_bAwaitingDevice = true;
        }
        state = *m_pChannel;
    }
    m_fClock = Float64(frames);
    m_nHeldPosition = Report(state);
}

Int32U Music::GetPosition()
{
    Refresh();
    return m_nHeldPosition;
}

Int32U Music::GetLength() const
{
    return m_nTrackLength > 0xFFFFFFFFull ? 0xFFFFFFFFu : Int32U(m_nTrackLength);
}

Bool Music::Refresh()
{
    if (!m_pChannel || !m_pSystem)
        return false;
    SoundChannel state;
    {
        DeviceLock lock(m_pSystem->device);
        state = *m_pChannel;
    }
    if (m_nClockTime != 0 && !state.paused)
    {
        if (m_bAwaitingDevice && m_pSystem->realTimeClock && !state.loop)
            m_bAwaitingDevice = false; // nobody hears it: real time from Play on, whenever
                                       // the idle device calls next (late under load)
        if (m_bAwaitingDevice && state.callbackTime >= m_nClockTime)
        {
            // The track (re)started at the device's first callback after Play. Running from
            // Play instead would put the clock up to a buffer ahead of the device, and a
            // device buffer that then comes a little late would stop it at its ceiling.
            m_nClockTime = state.callbackTime;
            m_bAwaitingDevice = false;
        }
        if (!m_bAwaitingDevice)
            Advance(SoundClockNow(), state);
    }
    m_nHeldPosition = Report(state);
    return true;
}

void Music::Advance(Int64 now, const SoundChannel& state)
{
    const Float64 rate = g_nSoundOutputRate;
    if (m_pSystem && m_pSystem->realTimeClock && !state.loop)
    {
        // A silent output: real time, up to the track's end, or where the sound ran out for a
        // track shorter than announced (never backwards).
        const Float64 elapsed = now > m_nClockTime ? Float64(now - m_nClockTime) / 1e9 : 0.0;
        Float64 end = m_nOutputLength ? Float64(m_nOutputLength) : 1e300;
        if (state.ended)
            end = std::min(end, std::max(m_fClock, Float64(state.handed)));
        m_fClock = std::max(m_fClock, std::min(m_fClock + elapsed * rate, end));
        m_nClockTime = now;
        return;
    }
    // Where the device is: it started on the last buffer at the callback and goes through it
    // at the output rate.
    Float64 target = Float64(state.handedBefore);
    if (state.callbackTime != 0 && now > state.callbackTime)
        target += std::min(Float64(now - state.callbackTime) * rate / 1e9,
                           Float64(state.handed - state.handedBefore));

    Float64 elapsed = now > m_nClockTime ? Float64(now - m_nClockTime) / 1e9 : 0.0;
    Float64 next = m_fClock + elapsed * rate;
    Float64 error = target - next;
    if (std::fabs(error) > g_fJumpSeconds * rate)
        next = target;
    else
    {
        Float64 pull = error * (1.0 - std::exp(-elapsed / g_fPullSeconds));
        Float64 cap = std::min(g_fMaxCorrectionShare * elapsed, g_fMaxCorrectionSeconds) * rate;
        next += std::clamp(pull, -cap, cap);
    }
    // A late device callback may let the clock run half a buffer past what the device got,
    // never more; once the track ran out, never past its end.
    Float64 ceiling = Float64(state.handed);
    if (!state.ended)
    {
        ceiling += g_nSoundBufferFrames / 2;
        if (!state.loop && m_nOutputLength)
            ceiling = std::min(ceiling, Float64(std::max(state.handed, m_nOutputLength)));
    }
    next = std::min(next, ceiling);

    m_fClock = std::max(m_fClock, next);
    // Only a track whose length was estimated too long can get here: end on its real end.
    if (state.ended && m_fClock > Float64(state.handed))
        m_fClock = Float64(state.handed);
    m_nClockTime = now;
}

Int32U Music::Report(const SoundChannel& state) const
{
    Int64U played = Int64U(m_fClock);
    Int64U start = 0; // where the current pass over the track began (loops)
    if (played >= state.wrapAt)
        start = state.wrapAt;
    else if (played >= state.previousWrapAt)
        start = state.previousWrapAt;
    Int64U frames = played - start;
    if (m_nOutputLength && frames > m_nOutputLength && state.wrapAt != 0)
        frames %= m_nOutputLength; // several passes between two looks (very short loops)

    Int64U samples = frames;
    if (m_nTrackRate != g_nSoundOutputRate)
    {
        samples = frames * Int64U(m_nTrackRate) / g_nSoundOutputRate;
        // The whole track heard: its exact length, not the resampled estimate.
        if (state.ended && played >= state.handed && frames == m_nOutputLength)
            samples = m_nTrackLength;
    }
    return samples > 0xFFFFFFFFull ? 0xFFFFFFFFu : Int32U(samples);
}
