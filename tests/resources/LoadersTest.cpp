// The two data loaders on their own.
#include "ResourceFixtures.h"
#include "TestPngWriter.h"

#include "resources/ShaderLoader.h"
#include "resources/TextureLoader.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// CanLoad is asked about names only: nothing is written to the folder and no file is opened here,
// so the answer has to come from the extension. The cases fix the edges of that rule. Upper case
// is refused, a bare "png" without a dot has no extension, and in "image.png.txt" only the last
// part counts.
TEST(LoadersTest, ExtensionsAreMatchedExactly)
{
    Directory directory((TestScratchFolder() + "/empty").c_str());
    ShaderLoader shaders;
    TextureLoader textures(MakeTestTexture);
    const struct
    {
        const char* name;
        bool shader;
        bool texture;
    } cases[] = {
        {"shader.vs", true, false},    {"shader.ps", true, false},      {"shader.VS", false, false},
        {"shader.glsl", false, false}, {"image.png", false, true},      {"image.PNG", false, false},
        {"png", false, false},         {"image.png.txt", false, false},
    };
    for (const auto& c : cases)
    {
        File file(directory, c.name);
        EXPECT_EQ(shaders.CanLoad(file), c.shader) << c.name;
        EXPECT_EQ(textures.CanLoad(file), c.texture) << c.name;
    }
}

class ShaderLoaderTest : public testing::TestWithParam<bool>
{
};

// The parameter goes to Store::Write: false runs each test over a folder, true over a zip archive
// with the same entries.
INSTANTIATE_TEST_SUITE_P(Stores, ShaderLoaderTest, testing::Values(false, true), BackendName);

TEST_P(ShaderLoaderTest, SourceIsTheTextBeforeTheFirstZeroByte)
{
    Store store(TestScratchFolder());
    store.Add("glow.vs", "void main() { gl_Position = ftransform(); }");
    // The explicit length keeps the bytes after the zero: 16 of text, the zero itself and 13 more
    // make 30. Without it the string would end at the zero and the case would test nothing.
    store.Add("zero.ps", std::string("uniform float a;\0garbage after", 30));
    store.Add("empty.vs", "");
    Directory directory(store.Write(GetParam()).c_str());

    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"glow.vs", "void main() { gl_Position = ftransform(); }"},
        {"zero.ps", "uniform float a;"},
        {"empty.vs", ""},
    };
    ShaderLoader loader;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        File file(directory, c.name);
        // MakeHandle returns a raw pointer that the caller must delete, so base owns it. The
        // dynamic_cast below only borrows it to check the concrete handle type.
        std::unique_ptr<BaseHandle> base(loader.MakeHandle(file));
        auto* handle = dynamic_cast<Handle<String>*>(base.get());
        ASSERT_NE(handle, nullptr);
        ASSERT_FALSE(handle->IsNull());
        EXPECT_STREQ(handle->Get()->GetBuffer(), c.text);
        EXPECT_TRUE(file.IsOpen()); // closed by whoever owns the file
    }
}

TEST_P(ShaderLoaderTest, MissingSourceIsAnError)
{
    Store store(TestScratchFolder());
    store.Add("other.vs", "void main() {}");
    Directory directory(store.Write(GetParam()).c_str());
    File file(directory, "missing.vs");
    ShaderLoader loader;
    // The two stores fail differently for a missing entry, in both exception type and text. The
    // delete matters only if MakeHandle wrongly returns, so that the handle is not leaked.
    if (GetParam())
        EXPECT_EQ(MessageOf<LogicException>([&] { delete loader.MakeHandle(file); }),
                  "File missing.vs is not openned");
    else
        EXPECT_EQ(MessageOf<RunTimeException>([&] { delete loader.MakeHandle(file); }),
                  std::string("Could not open file: ") + file.GetAbsolutePath().GetBuffer());
}

TEST(TextureLoaderTest, HandsTheDecodedImageToTheFactory)
{
    std::string scratch = TestScratchFolder();
    WritePng(scratch + "/tree/tile.png", PatternPng(4, 2, PNG_COLOR_TYPE_RGB));
    WriteBytes(scratch + "/tree/broken.png", "broken");
    Directory directory((scratch + "/tree").c_str());

    TextureLoader loader(MakeTestTexture);
    for (const char* name : {"tile.png", "broken.png"})
    {
        SCOPED_TRACE(name);
        File file(directory, name);
        std::unique_ptr<BaseHandle> base(loader.MakeHandle(file));
        auto* handle = dynamic_cast<Handle<Texture>*>(base.get());
        ASSERT_NE(handle, nullptr);
        ASSERT_FALSE(handle->IsNull());
        // A broken image still makes a texture, one without pixels.
        EXPECT_EQ((*handle)->image.HasPixels(), std::string(name) == "tile.png");
    }

    // Construction with a null factory stands outside the EXPECT_THROW, so it must succeed. The
    // error is due only when a handle is requested, even for a valid image.
    TextureLoader unusable(nullptr);
    File file(directory, "tile.png");
    EXPECT_THROW(delete unusable.MakeHandle(file), LogicException);
}

} // namespace
