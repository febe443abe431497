// The benchmark scenes of the post effects (bench/scene_target.lua, scene_blur.lua,
// scene_glow.lua, scene_shader.lua) run in the real corvalis-render and draw something.
#include "support/FileFixtures.h"
#include "support/Process.h"

#include <gtest/gtest.h>
#include "support/PngImage.h"

#include <set>

namespace
{
// The distinct colours of a PNG frame.
std::set<unsigned> Colours(const std::string& path)
{
    const std::vector<unsigned char> rgb = ReadRgbPng(path).rgb;
    std::set<unsigned> colours;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        colours.insert(unsigned(rgb[i]) << 16 | unsigned(rgb[i + 1]) << 8 | rgb[i + 2]);
    return colours;
}

TEST(PostEffectScenes, EachBenchmarkSceneRendersFrames)
{
    for (const char* scene : {"scene_target", "scene_blur", "scene_glow", "scene_shader"})
    {
        SCOPED_TRACE(scene);
        const std::string folder =
            MakeScratchFolder(CORVALIS_BINARY_DIR "/test-tmp/render", std::string("post-") + scene);
        const ProcessResult run =
            RunProcess(BinaryPath("corvalis-render"),
                       {"--data", CORVALIS_BINARY_DIR, "--script",
                        std::string(CORVALIS_SOURCE_DIR "/bench/") + scene + ".lua", "--size",
                        "200x150", "--end", "0.1", "--frames", folder},
                       {"DISPLAY="});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        // The last of frames 0 to 5: the blur has a previous frame to lay under it.
        const std::set<unsigned> colours = Colours(folder + "/frame-000005.png");
        EXPECT_GT(colours.size(), 20u) << "the frame is (nearly) one colour";
    }
}

} // namespace
