// The benchmark scenes of the post effects (bench/scene_target.lua, scene_blur.lua,
// scene_glow.lua, scene_shader.lua) run in the real corvalis-render and draw something.
#include "support/FileFixtures.h"
#include "support/Process.h"

#include <gtest/gtest.h>
#include <png.h>

#include <set>

namespace
{
// The distinct colours of a PNG frame; empty when it cannot be read.
std::set<unsigned> Colours(const std::string& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return {};
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr))
        return {};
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
        const ProcessResult run = RunProcess(
            BinaryPath("corvalis-render"),
            {"--data", CORVALIS_BINARY_DIR, "--script",
             std::string(CORVALIS_SOURCE_DIR "/bench/") + scene + ".lua", "--size", "200x150",
             "--end", "0.1", "--frames", folder},
            {"DISPLAY="});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        // The last of frames 0 to 5: the blur has a previous frame to lay under it.
        const std::set<unsigned> colours = Colours(folder + "/frame-000005.png");
        EXPECT_GT(colours.size(), 20u) << "the frame is (nearly) one colour";
    }
}

} // namespace
