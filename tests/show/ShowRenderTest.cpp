// The whole show through corvalis-render, as a person would look at it: every second from sample
// 0 to the stop renders without a script error (320 x 240, one frame a second, so it stays
// quick), the frames either side of each act change show the background the intro's frame step
// sets, and a contact sheet (a frame every 2 s) and a 10-second video of the opening are left in
// <build>/show/ for a person to look at.
#include "support/Process.h"
#include "tools/SoundtrackPlan.h"

#include <gtest/gtest.h>
#include "support/PngImage.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const std::string kShowFolder = std::string(CORVALIS_BINARY_DIR) + "/show";
const int kFps = 1;

// The colour most pixels have: where the show leaves the background, it is the background.
std::array<int, 3> CommonestColour(const RgbImage& image)
{
    std::map<unsigned, int> counts;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
        ++counts[unsigned(image.rgb[i]) << 16 | unsigned(image.rgb[i + 1]) << 8 | image.rgb[i + 2]];
    unsigned best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most)
        {
            most = count;
            best = colour;
        }
    return {int(best >> 16), int(best >> 8 & 255), int(best & 255)};
}

std::string FindProgram(const std::string& name)
{
    std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin");
    std::string dir;
    while (std::getline(path, dir, ':'))
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return dir + "/" + name;
    return "";
}

std::string Describe(const ProcessResult& r)
{
    return "exit " + std::to_string(r.exitCode) + "\nstdout:\n" + r.out + "\nstderr:\n" + r.err;
}

// Each test process renders into a folder of its own: ctest runs the tests of this file in
// parallel processes.
const std::string kFrames = kShowFolder + "/frames-" + std::to_string(getpid());

std::string FramePath(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    return kFrames + "/" + name;
}

// One run of the whole show, shared by the tests of this file.
class WholeShow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        fs::create_directories(kShowFolder);
        s_run = RunProcess(BinaryPath("corvalis-render"),
                           {"--data", CORVALIS_BINARY_DIR, "--size", "320x240", "--fps",
                            std::to_string(kFps), "--frames", kFrames},
                           {"DISPLAY="});
    }
    static void TearDownTestSuite() { fs::remove_all(kFrames); }
    static ProcessResult s_run;
};
ProcessResult WholeShow::s_run;

TEST_F(WholeShow, RendersFromTheFirstSampleToTheStopWithoutAScriptError)
{
    ASSERT_EQ(s_run.exitCode, 0) << Describe(s_run);
    EXPECT_EQ(s_run.err.find("error"), std::string::npos) << s_run.err;
    // Frame n shows sample n * 44100 / fps: the last one is the last before the stop.
    const int last = int((soundtrack::kStop - 1) * kFps / 44100);
    EXPECT_TRUE(fs::exists(FramePath(0)));
    EXPECT_TRUE(fs::exists(FramePath(last)));
    EXPECT_FALSE(fs::exists(FramePath(last + 1)));

    // The contact sheet: one frame every 2 s, eight to a row.
    const std::string ffmpeg = FindProgram("ffmpeg");
    ASSERT_FALSE(ffmpeg.empty()) << "ffmpeg is in scripts/packages.txt";
    const std::string sheet = kFrames + "-contact-sheet.png";
    const ProcessResult tile = RunProcess(
        ffmpeg, {"-nostdin", "-loglevel", "error", "-y", "-framerate", std::to_string(kFps), "-i",
                 kFrames + "/frame-%06d.png", "-vf",
                 "select='not(mod(n\\," + std::to_string(2 * kFps) + "))',tile=8x11:padding=2",
                 "-frames:v", "1", sheet});
    ASSERT_EQ(tile.exitCode, 0) << Describe(tile);
    const RgbImage image = ReadRgbPng(sheet);
    EXPECT_EQ(image.width, 8 * 320 + 7 * 2);
    fs::rename(sheet, kShowFolder + "/contact-sheet.png");
}

TEST_F(WholeShow, FramesEitherSideOfEachActChangeShowTheIntrosBackground)
{
    ASSERT_EQ(s_run.exitCode, 0) << Describe(s_run);
    // The last frame up to the last sample of one act, and the first frame from the first
    // sample of the next.
    const struct
    {
        long sample;
        bool firstFrameFrom;
        int grey;
    } cases[] = {
        {soundtrack::kOpeningEnd - 1, false, 64}, // the opening's grey
        {soundtrack::kOpeningEnd, true, 255},     // white from the middle act on
        {soundtrack::kClosingStart, false, 255},  // the middle act's last sample is still white
        {soundtrack::kClosingStart + 1, true, 0}, // black in the closing act
    };
    for (const auto& c : cases)
    {
        const long frame =
            c.firstFrameFrom ? (c.sample * kFps + 44099) / 44100 : c.sample * kFps / 44100;
        SCOPED_TRACE("sample " + std::to_string(c.sample) + ", frame " + std::to_string(frame));
        const std::array<int, 3> colour = CommonestColour(ReadRgbPng(FramePath(int(frame))));
        for (int channel : colour)
            EXPECT_NEAR(channel, c.grey, 1);
    }
}

// The first frame with a frame time draws every scene once to warm the driver up, then hides
// it all: nothing of those scenes may show (a fade tested against their depth let near
// ribbons through for that one frame).
TEST_F(WholeShow, TheWarmUpFrameShowsNothingOfTheScenesItDraws)
{
    ASSERT_EQ(s_run.exitCode, 0) << Describe(s_run);
    const RgbImage image = ReadRgbPng(FramePath(1));
    int lit = 0;
    for (unsigned char channel : image.rgb)
        lit += channel > 8 ? 1 : 0;
    EXPECT_EQ(lit, 0);
}

TEST(ShowVideo, TenSecondsOfTheOpeningWithItsSoundtrack)
{
    const std::string ffprobe = FindProgram("ffprobe");
    ASSERT_FALSE(ffprobe.empty()) << "ffmpeg is in scripts/packages.txt";
    fs::create_directories(kShowFolder);
    const std::string video = kShowFolder + "/opening.mp4";
    fs::remove(video);
    const ProcessResult r = RunProcess(BinaryPath("corvalis-render"),
                                       {"--data", CORVALIS_BINARY_DIR, "--size", "320x240", "--fps",
                                        "30", "--end", "10", "--video", video},
                                       {"DISPLAY="});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_EQ(r.err.find("warning: no soundtrack"), std::string::npos) << r.err;
    const ProcessResult probe =
        RunProcess(ffprobe, {"-v", "error", "-show_entries", "stream=codec_type,duration", "-of",
                             "csv=p=0", video});
    ASSERT_EQ(probe.exitCode, 0) << Describe(probe);
    std::istringstream lines(probe.out);
    std::string line;
    int streams = 0;
    while (std::getline(lines, line))
    {
        const size_t comma = line.find(',');
        ASSERT_NE(comma, std::string::npos) << line;
        EXPECT_NEAR(std::atof(line.c_str() + comma + 1), 10.0, 0.2) << line;
        ++streams;
    }
    EXPECT_EQ(streams, 2) << probe.out; // picture and sound
}

} // namespace
