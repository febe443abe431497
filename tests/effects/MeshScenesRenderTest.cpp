// The mesh effects through corvalis-render: two runs of the same scene write byte-identical
// frames, because the cluster effects draw from one source seeded the same way every run.
#include "support/FileFixtures.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

// Binary mode keeps the bytes as stored, so comparing two results compares the files exactly. A
// file that cannot be opened gives an empty string rather than an error, so callers must rule out
// empty results themselves.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

const char kScene[] = R"(
local factory = EffectFactory()
local camera = factory:create("Camera")
local grappe = factory:create("Grappe")
local cubes = factory:create("Grappe2")
local ribbon = factory:create("Ribbon")
local scheme = ColorScheme()
scheme:push(LuaWrapper.Vector3Df(0.2, 0.6, 1))
scheme:push(LuaWrapper.Vector3Df(1, 1, 1))
cubes:set("color", scheme)
cubes:set("position", LuaWrapper.Vector4Df(2, 0, 0, 1))
ribbon:set("color", scheme)
ribbon:set("path", 2)
ribbon:set("geo", 2)
camera:set("eye", LuaWrapper.Vector3Df(0, 2, 12))
function frame(context)
  camera:display(context)
  grappe:display(context)
  cubes:display(context)
  ribbon:display(context)
end
)";

TEST(MeshScenesRender, TwoRunsWriteIdenticalFrames)
{
    const std::string scratch = MakeTestScratchFolder(CORVALIS_BINARY_DIR "/test-tmp/effects");
    const std::string script = scratch + "/scene.lua";
    WriteBytes(script, kScene);
    std::vector<std::string> runs;
    for (const char* name : {"first", "second"})
    {
        const std::string folder = scratch + "/" + name;
        // Each run is a process of its own, so the random source starts from its seed again both
        // times. Two runs inside one process would continue the same sequence and draw different
        // clusters.
        const ProcessResult r =
            RunProcess(BinaryPath("corvalis-render"),
                       {"--data", CORVALIS_BINARY_DIR, "--script", script, "--size", "320x240",
                        "--end", "0.2", "--fps", "60", "--frames", folder},
                       {"DISPLAY="});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        runs.push_back(folder);
    }
    int frames = 0;
    for (const auto& entry : fs::directory_iterator(runs[0]))
    {
        const std::string name = entry.path().filename().string();
        const std::string a = ReadAll(entry.path().string());
        // A frame the second run did not write reads as an empty string. It then fails the
        // comparison, because the first run's file is known not to be empty.
        const std::string b = ReadAll(runs[1] + "/" + name);
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == b) << name << " differs between the runs";
        ++frames;
    }
    // 0.2 seconds at 60 frames per second make 12 frames. The count also keeps the loop above from
    // passing on an empty folder.
    EXPECT_EQ(frames, 12);
    // The clusters change from frame to frame: the runs agree on a moving picture.
    EXPECT_NE(ReadAll(runs[0] + "/frame-000000.png"), ReadAll(runs[0] + "/frame-000001.png"));
}
} // namespace
