// A video file made by ffmpeg from raw frames on a pipe, with the soundtrack cut to the same
// span (or silence). ffmpeg runs as a child process with its arguments passed directly, no shell.
#pragma once

#include "core/Types.h"

#include <string>
#include <sys/types.h>

struct VideoSettings
{
    std::string path;
    Int32U width = 0;
    Int32U height = 0;
    Int32U fps = 60;
    std::string soundtrack; // empty: a silent track
    double startSeconds = 0.0;
    double durationSeconds = 0.0;
};

class VideoEncoder
{
public:
    // Starts ffmpeg; throws RunTimeException when it cannot (not installed, ...).
    explicit VideoEncoder(const VideoSettings& settings);
    // Without Finish the video is unfinished: ffmpeg is stopped and the file removed.
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // One frame of width * height RGB pixels, rows bottom-up (glReadPixels order).
    void Write(const unsigned char* bottomUpRgb);
    // Ends the input and waits for ffmpeg; throws when it failed.
    void Finish();

private:
    // Closes the pipe and waits; ffmpeg's exit status or -1.
    int Wait();

    VideoSettings m_settings;
    size_t m_nFrameBytes;
    pid_t m_pid = -1;
    int m_pipe = -1;
    bool m_bFinished = false;
};
