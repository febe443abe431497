// One streamed music track and the channel it plays on. The track is decoded from its file as
// the output device asks for sound, never loaded whole. Created and destroyed only by the
// sound manager (SoundManagerContent::CreateMusic / DestroyMusic); main thread only.
#pragma once

#include "core/Types.h"

struct SoundSystem;
struct SoundChannel;
struct mpg123_handle_struct;

class Music
{
public:
    void SetLoop(Bool loop);
    // First call takes a free channel and starts the track; later calls resume that channel.
    void Play();
    void Pause();
    // The flag set by Play and cleared by Pause (a track that ran out still counts as playing).
    Bool IsPlaying() const;
    // 0 = silent, 1 = full volume (clamped to that range). Needs a channel, as Pause does.
    void SetVolume(Float volume);
    // Samples of the track played so far, at the track's own rate. Advances smoothly with real
    // time while staying locked to what the device has consumed; never goes back while the
    // track plays once; holds while paused, and after Play until the device takes the track
    // (its next buffer, about 23 ms at the most); equals GetLength() once the track has run out.
    Int32U GetPosition();
    // Length of the track in samples at its own rate (exact for files with a LAME/Xing tag).
    Int32U GetLength() const;
    // Moves the track to samples (at its own rate, clamped to its length): the device's next
    // buffer starts there, and GetPosition answers samples until it does (and while paused).
    // Needs a channel, as Pause does. The authoring tool's seek.
    void Seek(Int32U samples);

private:
    friend class SoundManagerContent;

    // Throws RunTimeException "File not found : <path>" when the file does not exist, and
    // RunTimeException when it cannot be decoded as MPEG audio.
    Music(SoundSystem* system, const char* path);
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    void Release();
    void Advance(Int64 now, const SoundChannel& state);
    Int32U Report(const SoundChannel& state) const;
    // Brings the clock up to now and answers the position; false when there is no channel.
    Bool Refresh();

    SoundSystem* m_pSystem;         // not owned; null once the system shut down
    mpg123_handle_struct* m_pSound; // the stream's decoder
    SoundChannel* m_pChannel;       // null until the first Play
    Bool m_bPlaying;

    Bool m_bLoop;
    Int64U m_nOutputLength; // frames at the output rate
    Int64U m_nTrackLength;  // samples at the track's own rate
    Int64 m_nTrackRate;

    // Smoothed play clock in output frames (see GetPosition).
    Float64 m_fClock;
    Int64 m_nClockTime;     // when m_fClock was last advanced; 0 = hold
    Bool m_bAwaitingDevice; // played, but no device callback took it yet
    Int32U m_nHeldPosition; // what GetPosition answers while paused

    // Live musics of the system, so Shutdown can detach them.
    Music* m_pPrevious;
    Music* m_pNext;
};
