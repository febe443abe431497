// The data folder: the working directory's data/ first, then the one installed beside the
// program (<prefix>/share/corvalis-qmx/data for <prefix>/bin/<program>), else both places named.
#include "application/DataFolder.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

namespace fs = std::filesystem;

TEST(DataFolder, WorkingDirectoryFirstThenTheInstallElseNeither)
{
    struct Case
    {
        const char* name;
        bool workingArchive;   // <work>/data/data.wdt
        bool workingDataOnly;  // <work>/data/ without data.wdt (someone else's data/ folder)
        bool installedArchive; // <prefix>/share/corvalis-qmx/data/data.wdt
        const char* found;     // the folder holding data/ below the root, or ""
    };
    const Case cases[] = {
        {"both", true, false, true, "work"},
        {"working only", true, false, false, "work"},
        {"installed only", false, false, true, "prefix/share/corvalis-qmx"},
        {"an unrelated data folder", false, true, true, "prefix/share/corvalis-qmx"},
        {"neither", false, true, false, ""},
    };
    for (const Case& c : cases)
    {
        const std::string root = MakeTestScratchFolder(CORVALIS_BINARY_DIR "/test-tmp/application");
        fs::create_directories(root + "/work");
        if (c.workingArchive)
            WriteBytes(root + "/work/data/data.wdt", "zip");
        if (c.workingDataOnly)
            WriteBytes(root + "/work/data/notes.txt", "not ours");
        if (c.installedArchive)
            WriteBytes(root + "/prefix/share/corvalis-qmx/data/data.wdt", "zip");

        WorkingDirectoryScope scope(root + "/work");
        const DataFolderSearch search = FindDataFolder(root + "/prefix/bin/corvalis-intro");
        const std::string expected = *c.found ? root + "/" + c.found : "";
        EXPECT_EQ(search.found, expected) << c.name;
        EXPECT_EQ(search.working, root + "/work/data") << c.name;
        EXPECT_EQ(search.installed, root + "/prefix/share/corvalis-qmx/data") << c.name;
    }
}

TEST(DataFolder, EnteringMakesTheFolderHoldingDataTheWorkingDirectory)
{
    const std::string root = MakeTestScratchFolder(CORVALIS_BINARY_DIR "/test-tmp/application");
    WriteBytes(root + "/data/data.wdt", "zip");
    WorkingDirectoryScope scope(root);
    std::string message;
    EXPECT_TRUE(EnterDataFolder(message)) << message;
    EXPECT_EQ(fs::current_path(), fs::path(root));

    // The test program's own install place (<build>/../share/...) holds no data either.
    fs::remove(root + "/data/data.wdt");
    EXPECT_FALSE(EnterDataFolder(message));
    EXPECT_NE(message.find(root + "/data "), std::string::npos) << message;
    EXPECT_NE(message.find("/share/corvalis-qmx/data"), std::string::npos) << message;
    EXPECT_EQ(fs::current_path(), fs::path(root));
}

} // namespace
