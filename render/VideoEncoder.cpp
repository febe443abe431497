/*
 * Feeds raw frames to an ffmpeg child through a pipe on its standard input. The constructor builds
 * the arguments and starts the child, Write pushes one frame at a time, and Finish ends the input
 * and checks the exit status. A failed Write, Finish and the destructor of an unfinished video all
 * go through Wait, which closes the pipe, reaps the child and resets both members, so it can be
 * called again.
 */
#include "render/VideoEncoder.h"

#include "core/Exception.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

std::string Decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

} // namespace

VideoEncoder::VideoEncoder(const VideoSettings& settings)
    : m_settings(settings), m_nFrameBytes(size_t(settings.width) * settings.height * 3)
{
    const std::string duration = Decimal(settings.durationSeconds);
    // Order matters to ffmpeg: options before an -i describe that input, and the frames must be
    // input 0 and the sound input 1 for the -map arguments below.
    std::vector<std::string> args = {
        "ffmpeg",      "-hide_banner",
        "-nostdin",    "-loglevel",
        "error",       "-y",
        "-f",          "rawvideo",
        "-pix_fmt",    "rgb24",
        "-video_size", std::to_string(settings.width) + "x" + std::to_string(settings.height),
        "-framerate",  std::to_string(settings.fps),
        "-i",          "pipe:0"};
    if (settings.soundtrack.empty())
        args.insert(args.end(),
                    {"-f", "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=44100"});
    else
        args.insert(args.end(), {"-ss", Decimal(settings.startSeconds), "-t", duration, "-i",
                                 settings.soundtrack});
    args.insert(
        args.end(),
        {"-map", "0:v:0", "-map", "1:a:0",
         // GL rows come bottom-up; H.264 in 4:2:0 wants even sizes.
         "-vf", "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-preset", "veryfast",
         "-crf", "18", "-pix_fmt", "yuv420p",
         // A soundtrack shorter than the span is padded with silence; both streams end together.
         "-af", "apad", "-c:a", "aac", "-b:a", "192k", "-t", duration, "-movflags", "+faststart",
         settings.path});

    // These pointers lead into the strings of args, so args must not change until the child is
    // spawned.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps the write end out of ffmpeg, which would otherwise hold its own input
    // open and not see it end.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw RunTimeException(String::Format("cannot start ffmpeg: %s", std::strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    // A group of its own: Ctrl+C in the terminal reaches the tool, which decides what becomes
    // of the video, instead of ffmpeg too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int error = posix_spawnp(&m_pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    // posix_spawnp returns its error instead of relying on errno. A throwing constructor runs no
    // destructor, so the write end is closed by hand.
    if (error != 0)
    {
        ::close(fds[1]);
        m_pid = -1;
        throw RunTimeException(
            error == ENOENT
                ? String("--video needs ffmpeg, which is not installed (apt-get install ffmpeg)")
                : String::Format("cannot start ffmpeg: %s", std::strerror(error)));
    }
    m_pipe = fds[1];
}

VideoEncoder::~VideoEncoder()
{
    if (m_bFinished)
        return;
    // The signal goes before Wait closes the pipe, because the end of input alone would let ffmpeg
    // complete the file.
    if (m_pid > 0)
        ::kill(m_pid, SIGTERM);
    Wait();
    ::unlink(m_settings.path.c_str());
}

void VideoEncoder::Write(const unsigned char* bottomUpRgb)
{
    const unsigned char* data = bottomUpRgb;
    size_t left = m_nFrameBytes;
    while (left > 0)
    {
        // A pipe may take only part of a frame, so the loop carries on from where the last write
        // stopped.
        const ssize_t n = ::write(m_pipe, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // ffmpeg went away (SIGPIPE is ignored): its own message is already on stderr.
            const int status = Wait();
            throw RunTimeException(
                String::Format("ffmpeg stopped while encoding %s (exit status %d)",
                               m_settings.path.c_str(), status));
        }
        data += n;
        left -= size_t(n);
    }
}

void VideoEncoder::Finish()
{
    const int status = Wait();
    // Stays false on failure, so the destructor removes the file.
    m_bFinished = status == 0;
    if (status != 0)
        throw RunTimeException(String::Format("ffmpeg failed to make %s (exit status %d)",
                                              m_settings.path.c_str(), status));
}

int VideoEncoder::Wait()
{
    // Must come before waitpid: ffmpeg reads until its input ends, so waiting with the pipe open
    // could block for good.
    if (m_pipe >= 0)
    {
        ::close(m_pipe);
        m_pipe = -1;
    }
    if (m_pid <= 0)
        return -1;
    int status = 0;
    pid_t done;
    do
        done = ::waitpid(m_pid, &status, 0);
    while (done < 0 && errno == EINTR);
    m_pid = -1;
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
