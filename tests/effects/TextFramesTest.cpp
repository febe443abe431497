// The three text modes through corvalis-render, as the show draws them. The frames stay in
// <build>/text-frames for a person to look at.
#include "support/Process.h"

#include <gtest/gtest.h>
#include "support/PngImage.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct Picture : RgbImage
{

    bool Is(std::size_t i, int r, int g, int b) const
    {
        return std::abs(rgb[i] - r) <= 4 && std::abs(rgb[i + 1] - g) <= 4 &&
               std::abs(rgb[i + 2] - b) <= 4;
    }

    int Count(int r, int g, int b) const
    {
        int n = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            n += Is(i, r, g, b);
        return n;
    }
};

TEST(TextFrames, RenderToolDrawsTheThreeModes)
{
    const std::string folder = CORVALIS_BINARY_DIR "/text-frames";
    fs::remove_all(folder);
    const ProcessResult run =
        RunProcess(BinaryPath("corvalis-render"),
                   {"--data", CORVALIS_BINARY_DIR, "--script",
                    CORVALIS_SOURCE_DIR "/tests/effects/scenes/text_modes.lua", "--size", "800x600",
                    "--fps", "2", "--end", "8", "--frames", folder},
                   {"DISPLAY="});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const Picture first{ReadRgbPng(folder + "/frame-000000.png")};
    const Picture last{ReadRgbPng(folder + "/frame-000015.png")};
    ASSERT_EQ(last.width, 800u);
    ASSERT_EQ(last.height, 600u);
    ASSERT_EQ(first.rgb.size(), last.rgb.size());
    EXPECT_FALSE(fs::exists(folder + "/frame-000016.png"));

    // The settled title, the still subtitle and the scroll text, each in its own colour.
    const int title = last.Count(102, 204, 255);
    EXPECT_GT(title, 2000);
    EXPECT_GT(last.Count(255, 255, 255), 1000);
    EXPECT_GT(last.Count(255, 204, 76), 500);
    // The title still tumbles at the start: its pixels lie elsewhere.
    int moved = 0;
    for (std::size_t i = 0; i < last.rgb.size(); i += 3)
        moved += first.Is(i, 102, 204, 255) != last.Is(i, 102, 204, 255);
    EXPECT_GT(moved, 2000);
}
} // namespace
