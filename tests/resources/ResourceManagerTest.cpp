// The resource manager over a folder and over a zip archive.
#include "TestPngWriter.h"
#include "ResourceFixtures.h"

#include "resources/ResourceManager.h"
#include "resources/ShaderLoader.h"
#include "resources/TextureLoader.h"

#include <gtest/gtest.h>

namespace
{

// Accepts every entry of one extension and fails to build it.
class FailingLoader : public DataLoader
{
public:
    // Only the pointer is stored, so the text must outlive the loader. The string literal passed
    // below does.
    explicit FailingLoader(const char* extension) : m_extension(extension) {}
    Bool CanLoad(File& file) override { return file.GetExtension() == m_extension; }
    BaseHandle* MakeHandle(File&) override { throw RunTimeException("cannot build it"); }

private:
    const char* m_extension;
};

class ResourceManagerTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        std::string scratch = TestScratchFolder();
        Store store(scratch);
        WritePng(scratch + "/logo.png", PatternPng(4, 2, PNG_COLOR_TYPE_RGBA));
        // The entry has a capital L although its source file does not. The tests on case rely on
        // this name.
        store.AddFile("Logo.png", scratch + "/logo.png");
        store.Add("broken.png", "not an image");
        store.Add("glow.vs", "void main() {}");
        store.Add("readme.txt", "hello");
        path = store.Write(GetParam());
        // The list is static and outlives each test, so it is emptied here to make the indexes
        // start at 0. It holds weak pointers and does not keep any texture alive.
        MadeTextures().clear();
    }

    // Directory, then the texture and shader loaders, as the demo registers them.
    void Mount()
    {
        manager.SetDirectory(Directory(path.c_str()));
        // The loaders are handed over as raw pointers and the fixture keeps none of them.
        manager.GetLoaders().AddUnique(new TextureLoader(MakeTestTexture));
        manager.GetLoaders().AddUnique(new ShaderLoader);
    }

    void TearDown() override { manager.Clear(); }

    std::string path;
    ResourceManagerContent manager;
};

INSTANTIATE_TEST_SUITE_P(Stores, ResourceManagerTest, testing::Values(false, true), BackendName);

TEST_P(ResourceManagerTest, LoadingANameTwiceKeepsBothAndTheFirstWins)
{
    Mount();
    manager.LoadResource("Logo.png");
    manager.LoadResource("Logo.png");
    ASSERT_EQ(MadeTextures().size(), 2u); // decoded twice, both kept by the table
    // Locking takes a share in the first texture. The second is only asked whether it has expired,
    // so the table stays its sole owner and Clear can destroy it.
    std::shared_ptr<Texture> first = MadeTextures()[0].lock();
    ASSERT_TRUE(first && !MadeTextures()[1].expired());

    Handle<Texture> a = manager.GetTexture("Logo.png");
    Handle<Texture> b = manager.GetTexture("Logo.png");
    EXPECT_EQ(a.Get(), first.get());
    EXPECT_EQ(b.Get(), first.get());
    EXPECT_TRUE(a->image.HasPixels());
    EXPECT_EQ(a->image.width, 4u);

    // Clear drops the table's shares; copies handed out keep their object alive.
    manager.Clear();
    EXPECT_TRUE(MadeTextures()[1].expired());
    // The address is still valid because first, a and b each hold a share after the table has
    // dropped its own.
    EXPECT_EQ(a.Get(), first.get());
    EXPECT_TRUE(manager.GetTexture("Logo.png").IsNull());
}

TEST_P(ResourceManagerTest, LookupsAreExactAndTyped)
{
    Mount();
    manager.LoadResource("Logo.png");
    manager.LoadResource("glow.vs");

    EXPECT_TRUE(manager.GetTexture("logo.png").IsNull()); // names are case-sensitive
    EXPECT_TRUE(manager.GetTexture("Logo").IsNull());
    EXPECT_FALSE(manager.GetTexture("Logo.png").IsNull());

    Handle<String> shader = manager.GetString("glow.vs");
    ASSERT_FALSE(shader.IsNull());
    EXPECT_STREQ(shader->GetBuffer(), "void main() {}");
    EXPECT_EQ(shader.GetUseCount(), 2); // the table's handle and this copy

    // Asking for the wrong kind gives nothing rather than a reinterpreted object.
    EXPECT_TRUE(manager.GetTexture("glow.vs").IsNull());
    EXPECT_TRUE(manager.GetString("Logo.png").IsNull());
}

TEST_P(ResourceManagerTest, NamesThatMatchNothingLoadNothing)
{
    Mount();
    // These names differ from real entries by case or lack the extension, or have no entry at all.
    // Each is passed over silently, with no exception and nothing stored.
    for (const char* name : {"logo.png", "missing.png", "Logo", "glow"})
    {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(manager.LoadResource(name));
        EXPECT_TRUE(manager.GetTexture(name).IsNull());
        EXPECT_TRUE(manager.GetString(name).IsNull());
    }
    // The factory records each texture it makes, so an empty list proves it was never called.
    EXPECT_TRUE(MadeTextures().empty());
}

TEST_P(ResourceManagerTest, EntryNoLoaderAcceptsIsAnError)
{
    Mount();
    // The entry name is appended without a separator, so the absolute path has to end with one
    // already.
    std::string absolute = Directory(path.c_str()).GetAbsolutePath().GetBuffer();
    // The entry exists here, which sets this case apart from a missing name: finding a file that
    // no loader accepts throws.
    EXPECT_EQ(MessageOf<RunTimeException>([&] { manager.LoadResource("readme.txt"); }),
              "Cannot find any loader for the resource " + absolute + "readme.txt");
    EXPECT_TRUE(manager.GetString("readme.txt").IsNull());
}

TEST_P(ResourceManagerTest, BrokenImageStillGivesATexture)
{
    Mount();
    // Loading does not throw for undecodable data. A caller can tell the failure only by checking
    // the texture for pixels.
    manager.LoadResource("broken.png");
    Handle<Texture> texture = manager.GetTexture("broken.png");
    ASSERT_FALSE(texture.IsNull());
    EXPECT_FALSE(texture->image.HasPixels());
}

TEST_P(ResourceManagerTest, LoadersAreRegisteredOnceAndAskedInOrder)
{
    // Mount is not used because the failing loader must be registered ahead of the shader loader,
    // which accepts the same extension.
    manager.SetDirectory(Directory(path.c_str()));
    // The pointer is kept so that the same object can be offered twice. The second offer is
    // refused, so three calls leave two loaders.
    DataLoader* failing = new FailingLoader("vs");
    EXPECT_TRUE(manager.GetLoaders().AddUnique(failing));
    EXPECT_FALSE(manager.GetLoaders().AddUnique(failing));
    EXPECT_TRUE(manager.GetLoaders().AddUnique(new ShaderLoader));
    EXPECT_EQ(manager.GetLoaders().GetSize(), 2u);

    // The first loader that accepts wins, and what it throws reaches the caller.
    EXPECT_EQ(MessageOf<RunTimeException>([&] { manager.LoadResource("glow.vs"); }),
              "cannot build it");
    // The shader loader could have built this entry, but it is not tried after the first one
    // throws, and nothing is stored under the name.
    EXPECT_TRUE(manager.GetString("glow.vs").IsNull());
}

TEST_P(ResourceManagerTest, DirectoryIsAPrivateCopy)
{
    {
        // The inner scope destroys this directory before anything is loaded, so the load below
        // works only if the manager holds its own copy.
        Directory directory(path.c_str());
        EXPECT_TRUE(manager.SetDirectory(directory));
    }
    manager.GetLoaders().AddUnique(new ShaderLoader);
    manager.LoadResource("glow.vs");
    EXPECT_FALSE(manager.GetString("glow.vs").IsNull());

    // Replacing the directory keeps what was loaded.
    EXPECT_TRUE(manager.SetDirectory(Directory((path + "-nothing").c_str())));
    // The new directory has no such entry, so this call adds nothing, and the lookup after it
    // finds the shader loaded earlier.
    manager.LoadResource("glow.vs");
    EXPECT_FALSE(manager.GetString("glow.vs").IsNull());
}

TEST(ResourceManagerSingletonTest, OneInstanceWithLongevity90)
{
    ResourceManagerContent& instance = ResourceManager::Instance();
    EXPECT_EQ(&instance, &ResourceManager::Instance());
    EXPECT_EQ(GetLongevity(&instance), 90u);

    // This check must come before SetDirectory below, since the error depends on no directory
    // having been set on the shared instance.
    EXPECT_EQ(MessageOf<LogicException>([&] { instance.LoadResource("glow.vs"); }),
              "Cannot load the resource glow.vs: no directory is set");

    std::string scratch = TestScratchFolder();
    WriteBytes(scratch + "/tree/glow.vs", "void main() {}");
    instance.SetDirectory(Directory((scratch + "/tree").c_str()));
    instance.GetLoaders().AddUnique(new ShaderLoader);
    instance.LoadResource("glow.vs");
    EXPECT_FALSE(instance.GetString("glow.vs").IsNull());

    // The instance outlives this test, so its contents are released here. Clear removes the
    // registered loaders as well as the resources, so loading again would first need new loaders.
    instance.Clear();
    EXPECT_TRUE(instance.GetString("glow.vs").IsNull());
    EXPECT_EQ(instance.GetLoaders().GetSize(), 0u);
}

} // namespace
