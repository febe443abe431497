// Files and directories over a folder and over a zip archive holding the same entries.
#include "core/Exception.h"
#include "files/Directory.h"
#include "files/File.h"
#include "files/FileOperations.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{

// The tests compare exact bytes, so changing a text here breaks the numbers below: foo.png holds
// 13 bytes, and notes.txt holds 10, read as "some " and then "notes". Foo.png in Textures differs
// from foo.png in both folder and case, which the case tests need.
const std::vector<ZipEntry> g_entries = {
    {"foo.png", "FOO-PNG-BYTES"},
    {"Textures/Foo.png", "texture foo", false},
    {"notes.txt", "some notes"},
    {"shaders/glow.vert", "void main() {}"},
};

std::string ScratchFolder()
{
    return MakeTestScratchFolder(CORVALIS_BINARY_DIR "/test-tmp/files");
}

// The same entries as a folder tree and as the archive data/data.wdt.
std::string WriteStore(const std::string& scratch, bool archive)
{
    // Returns the path of whichever form was written, ready to be passed to Directory.
    // RelativePathStartsAtTheWorkingDirectory spells out these two locations again, so they have
    // to change together.
    return WriteEntries(g_entries, archive, scratch + "/data/data.wdt", scratch + "/tree");
}

// Expects an open file positioned at its start, because GetSize throws on a closed file and the
// loop asks for the full size from the current position.
std::string ReadAll(File& file)
{
    std::string text(size_t(file.GetSize()), '\0');
    Int32 total = 0;
    // Read may deliver less than was asked, so the pieces are gathered until the size is reached.
    // Stopping at the size also matters: one more read at the end of a folder file throws instead
    // of returning 0.
    while (total < Int32(text.size()))
    {
        Int32 count = file.Read(text.data() + total, Int32(text.size()) - total);
        if (count <= 0)
            break;
        total += count;
    }
    // If reading stopped early, the unread zero bytes are cut off, so a short read shows up as a
    // short text in the comparison.
    return text.substr(0, size_t(total));
}

// The parameter selects the store: false for the folder tree, true for the archive. Each TEST_P
// below therefore states behaviour that both must share, and branches on GetParam() where they
// differ.
class StoreTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        scratch = ScratchFolder();
        path = WriteStore(scratch, GetParam());
    }

    std::string scratch;
    std::string path;
};

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, testing::Values(false, true), BackendName);

TEST_P(StoreTest, FindFileMatchesTheWholeNameCaseSensitively)
{
    Directory directory(path.c_str());
    EXPECT_EQ(directory.IsArchive(), GetParam());

    // A pattern is a regular expression that has to cover the whole name: "foo" fails because
    // ".png" is left over, while "foo.png[.]*" succeeds because its tail may match zero dots. In
    // "f.o[.]png" the first dot stands for the middle "o" and the bracketed one for a real dot.
    const struct
    {
        const char* pattern;
        const char* found; // null: nothing
    } cases[] = {
        {"foo", nullptr},          {"fo", nullptr},
        {"foo.pn", nullptr},       {"foo.png[.]*", "foo.png"},
        {"f.o[.]png", "foo.png"},  {"FOO.png", nullptr},
        {".*\\.txt", "notes.txt"}, {"notes.txt[.]*", "notes.txt"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        std::unique_ptr<File> file(directory.FindFile(c.pattern));
        if (c.found == nullptr)
        {
            EXPECT_EQ(file, nullptr);
            continue;
        }
        ASSERT_NE(file, nullptr);
        EXPECT_STREQ(file->GetName().GetBuffer(), c.found);
        // FindFile only locates the file and hands over ownership; the caller still has to open
        // it.
        EXPECT_FALSE(file->IsOpen());
    }
}

TEST_P(StoreTest, InvalidPatternIsReportedWithThePattern)
{
    Directory directory(path.c_str());
    // Each pattern is broken in its own way: an unclosed group, an unclosed bracket, and a star
    // with nothing before it to repeat. The last is what a shell wildcard looks like, so it has to
    // be reported rather than match nothing.
    for (const char* pattern : {"foo(", "[unclosed", "*.png"})
    {
        SCOPED_TRACE(pattern);
        // The result is deleted so that a pattern wrongly accepted would not leak its file while
        // the test fails.
        std::string message =
            MessageOf<RunTimeException>([&] { delete directory.FindFile(pattern); });
        // Only the quoted pattern is looked for, which leaves the rest of the message free to
        // change.
        EXPECT_NE(message.find(std::string("\"") + pattern + "\""), std::string::npos) << message;
    }
}

TEST_P(StoreTest, OpenIsRefusedWhileOpenAndSizeWhileClosed)
{
    Directory directory(path.c_str());
    std::unique_ptr<File> file(directory.FindFile("foo[.]png"));
    ASSERT_NE(file, nullptr);

    EXPECT_EQ(MessageOf<LogicException>([&] { file->GetSize(); }), "File foo.png is not openned");
    file->Open(true);
    ASSERT_TRUE(file->IsOpen());
    EXPECT_EQ(file->GetSize(), 13u);
    EXPECT_EQ(MessageOf<LogicException>([&] { file->Open(true); }), "File foo.png is ever openned");

    file->Close();
    EXPECT_FALSE(file->IsOpen());
    file->Close(); // closing a closed file does nothing
    // Reopening starts again at the first byte, so the whole text comes back.
    file->Open(true);
    EXPECT_EQ(ReadAll(*file), "FOO-PNG-BYTES");
}

TEST_P(StoreTest, ReadingAtTheEnd)
{
    Directory directory(path.c_str());
    std::unique_ptr<File> file(directory.FindFile("notes[.]txt"));
    ASSERT_NE(file, nullptr);
    file->Open(true);

    char head[5] = {};
    // Five of the ten bytes are taken here, so the 64 byte request below can return only the other
    // five.
    ASSERT_EQ(file->Read(head, 5), 5);
    EXPECT_EQ(std::string(head, 5), "some ");
    EXPECT_EQ(file->Tell(), 5);
    char rest[64] = {};
    ASSERT_EQ(file->Read(rest, sizeof rest), 5); // only what is left
    EXPECT_EQ(std::string(rest, 5), "notes");

    char more[8];
    // The stores differ once nothing is left: the archive returns 0, the folder throws. Code meant
    // for both has to stop at GetSize rather than read until 0.
    if (GetParam())
        EXPECT_EQ(file->Read(more, sizeof more), 0);
    else
        EXPECT_EQ(MessageOf<RunTimeException>([&] { file->Read(more, sizeof more); }),
                  "Error Read file ");
}

TEST_P(StoreTest, PathsOfAFile)
{
    Directory directory(path.c_str());
    std::unique_ptr<File> file(directory.FindFile("foo[.]png"));
    ASSERT_NE(file, nullptr);
    // The base path ends in a slash even for an archive, so an entry's path looks like that of a
    // file in a folder named data.wdt.
    std::string base = path + "/";
    EXPECT_EQ(directory.GetBasePath(), base.c_str());
    EXPECT_EQ(directory.GetAbsolutePath(), base.c_str()); // already absolute
    EXPECT_EQ(file->GetPath(), (base + "foo.png").c_str());
    EXPECT_EQ(file->GetAbsolutePath(), (base + "foo.png").c_str());
    EXPECT_EQ(file->GetExtension(), "png");
}

TEST_P(StoreTest, RelativePathStartsAtTheWorkingDirectory)
{
    WorkingDirectoryScope scope(scratch);
    std::string relative = GetParam() ? "./data/data.wdt" : "./tree";
    // Dropping the leading dot turns "./tree" into "/tree", which is appended to the working
    // directory. That directory is asked for after the scope has changed it, since the system may
    // spell it differently from scratch, for instance with symbolic links resolved.
    std::string absolute = std::filesystem::current_path().string() + relative.substr(1) + "/";

    Directory directory(relative.c_str());
    EXPECT_EQ(directory.GetBasePath(), (relative + "/").c_str());
    EXPECT_EQ(directory.GetAbsolutePath(), absolute.c_str());

    std::unique_ptr<File> file(directory.FindFile("notes.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetAbsolutePath(), (absolute + "notes.txt").c_str());
    file->Open(true);
    EXPECT_EQ(ReadAll(*file), "some notes");
}

TEST(ArchiveTest, EntryOpensWithoutRegardToCaseButFindFileIsExact)
{
    std::string archive = WriteStore(ScratchFolder(), true);
    Directory directory(archive.c_str());

    // The lookup compares case, so the lower-case name finds nothing here, yet the File built
    // below from that same name opens the entry.
    EXPECT_EQ(std::unique_ptr<File>(directory.FindFile("textures/foo.png")), nullptr);
    std::unique_ptr<File> exact(directory.FindFile("Textures/Foo.png"));
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->GetName(), "Textures/Foo.png"); // archive names keep their folder part

    File file(directory, "textures/foo.png");
    file.Open(true);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(ReadAll(file), "texture foo");

    File nested(directory, "shaders/glow.vert");
    EXPECT_EQ(nested.GetAbsolutePath(), (archive + "/shaders/glow.vert").c_str());
    nested.Open(true);
    EXPECT_EQ(ReadAll(nested), "void main() {}");
}

TEST(ArchiveTest, MissingEntryLeavesTheFileClosed)
{
    Directory directory(WriteStore(ScratchFolder(), true).c_str());
    File file(directory, "nothing.png");
    // A missing archive entry is reported only through IsOpen, whereas a missing file in a folder
    // makes Open throw. Callers that handle both have to check for both.
    EXPECT_NO_THROW(file.Open(true));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_THROW(file.GetSize(), LogicException);
}

TEST(ArchiveTest, WritingAndSeekingAreRefused)
{
    Directory directory(WriteStore(ScratchFolder(), true).c_str());
    std::unique_ptr<File> file(directory.FindFile("foo[.]png"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetAccess(), g_nFileReadable);
    file->Open(false); // an archive opens its entry for reading whatever the mode
    ASSERT_TRUE(file->IsOpen());
    EXPECT_EQ(MessageOf<LogicException>([&] { file->Write("x", 1); }),
              "Writing into zip file is not supported yet !");
    EXPECT_EQ(MessageOf<LogicException>([&] { file->Seek(0, g_nSeekBegin); }),
              "Seeking into zip file is not supported yet !");
    // The refused write and seek must leave the read position alone: all 13 bytes are still there
    // to read.
    EXPECT_EQ(ReadAll(*file), "FOO-PNG-BYTES");

    const FileOperations& operations = GetArchiveOperations();
    // This operation takes only absolute paths and returns them unchanged. A Directory can still
    // be opened on "./data/data.wdt", as RelativePathStartsAtTheWorkingDirectory shows.
    EXPECT_EQ(MessageOf<RunTimeException>([&] { operations.normalize("./data/data.wdt"); }),
              "Cannot have relative path into Zip archive !");
    EXPECT_EQ(operations.normalize("/abs/data.wdt"), "/abs/data.wdt");
}

TEST(ArchiveTest, OpenEntriesReadIndependentlyAndOutliveTheDirectory)
{
    std::string archive = WriteStore(ScratchFolder(), true);
    // Declared outside the block so that the files live on after both directories are destroyed;
    // they are opened only after that.
    std::unique_ptr<File> first, second, third;
    {
        Directory directory(archive.c_str());
        Directory copy(directory);
        first.reset(directory.FindFile("notes[.]txt"));
        second.reset(copy.FindFile("notes[.]txt"));
        third.reset(copy.FindFile("shaders/.*"));
        EXPECT_TRUE(copy.IsArchive());
    }
    ASSERT_TRUE(first && second && third);
    first->Open(true);
    second->Open(true);
    third->Open(true);

    char a[5], b[5], c[4];
    // The reads are interleaved on purpose. If first and second shared one position in notes.txt,
    // second would get "notes" here instead of "some ".
    ASSERT_EQ(first->Read(a, 5), 5);
    ASSERT_EQ(third->Read(c, 4), 4);
    ASSERT_EQ(second->Read(b, 5), 5);
    EXPECT_EQ(std::string(a, 5), "some ");
    EXPECT_EQ(std::string(b, 5), "some ");
    EXPECT_EQ(std::string(c, 4), "void");
    ASSERT_EQ(first->Read(a, 5), 5);
    EXPECT_EQ(std::string(a, 5), "notes");
}

TEST(ArchiveTest, FileThatIsNotAnArchiveIsRefused)
{
    std::string scratch = ScratchFolder();
    WriteZip(scratch + "/good.zip", g_entries);
    std::string good = ReadBytes(scratch + "/good.zip");
    WriteBytes(scratch + "/plain.txt", "just some text");
    WriteBytes(scratch + "/empty.wdt", "");
    // A zip archive keeps its table of contents at the end, so the first half begins like an
    // archive but has lost the list of its entries.
    WriteBytes(scratch + "/truncated.zip", good.substr(0, good.size() / 2));

    for (const char* name : {"plain.txt", "empty.wdt", "truncated.zip"})
    {
        SCOPED_TRACE(name);
        std::string absolute = scratch + "/" + name;
        EXPECT_EQ(MessageOf<RunTimeException>([&] { Directory directory(absolute.c_str()); }),
                  "The file " + absolute +
                      " is not a zip file. You are trying to build a directory object from a "
                      "non archive file !");
    }
}

TEST(ArchiveTest, ArchiveBelowAFolderNamedLikeAnArchive)
{
    // The folder name contains ".zip", so code that cut the path at the first archive-like
    // extension would take pack.zip for the archive.
    std::string archive = ScratchFolder() + "/pack.zip.d/data.wdt";
    WriteZip(archive, g_entries);
    Directory directory(archive.c_str());
    std::unique_ptr<File> file(directory.FindFile("foo[.]png"));
    ASSERT_NE(file, nullptr);
    file->Open(true);
    ASSERT_TRUE(file->IsOpen());
    EXPECT_EQ(ReadAll(*file), "FOO-PNG-BYTES");
}

TEST(FolderTest, NameWithAFolderPartGetsItsOwnDirectory)
{
    std::string tree = WriteStore(ScratchFolder(), false);
    Directory directory(tree.c_str());
    // In a folder the name is split: Textures moves into the file's own directory and GetName
    // keeps only the last part. An archive entry keeps its whole name instead.
    File file(directory, "Textures/Foo.png");
    EXPECT_EQ(file.GetName(), "Foo.png");
    EXPECT_EQ(file.GetDirectory().GetBasePath(), (tree + "/Textures/").c_str());
    EXPECT_EQ(file.GetPath(), (tree + "/Textures/Foo.png").c_str());
    EXPECT_EQ(file.GetAccess(), g_nFileReadable | g_nFileWritable);
    file.Open(true);
    EXPECT_EQ(ReadAll(file), "texture foo");
}

TEST(FolderTest, WriteSeekAndTell)
{
    std::string tree = WriteStore(ScratchFolder(), false);
    Directory directory(tree.c_str());
    File file(directory, "out.bin");
    file.Open(false);
    EXPECT_EQ(file.Write("hello", 5), 5);
    EXPECT_EQ(file.GetSize(), 5u);
    // Seek returns false on success and true on failure, as the two refused seeks below show.
    EXPECT_FALSE(file.Seek(1, g_nSeekBegin));
    EXPECT_EQ(file.Tell(), 1);
    char text[4];
    ASSERT_EQ(file.Read(text, 4), 4);
    EXPECT_EQ(std::string(text, 4), "ello");
    // Two back from the end of five bytes is position 3.
    EXPECT_FALSE(file.Seek(-2, g_nSeekEnd));
    EXPECT_EQ(file.Tell(), 3);
    EXPECT_TRUE(file.Seek(0, 7));              // unknown origin
    EXPECT_TRUE(file.Seek(-10, g_nSeekBegin)); // before the start
    file.Close();
    EXPECT_EQ(ReadBytes(tree + "/out.bin"), "hello");

    file.Open(false); // writing truncates
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(MessageOf<RunTimeException>([&] { file.Read(text, 4); }), "Error Read file ");
}

TEST(FolderTest, WhatCannotBeOpened)
{
    std::string tree = WriteStore(ScratchFolder(), false);
    Directory directory(tree.c_str());

    // Opening for reading never creates the file.
    File missing(directory, "missing.png");
    EXPECT_EQ(MessageOf<RunTimeException>([&] { missing.Open(true); }),
              "Could not open file: " + tree + "/missing.png");
    EXPECT_FALSE(std::filesystem::exists(tree + "/missing.png"));
    EXPECT_FALSE(missing.IsOpen());

    // The listing also holds sub-folders, which are not files.
    std::unique_ptr<File> folder(directory.FindFile("Textures"));
    ASSERT_NE(folder, nullptr);
    // Finding the sub-folder succeeds; it is Open that fails, with the same message as for a
    // missing file.
    EXPECT_EQ(MessageOf<RunTimeException>([&] { folder->Open(true); }),
              "Could not open file: " + tree + "/Textures");
}

TEST(DirectoryTest, PathNamingNothing)
{
    std::string nothing = ScratchFolder() + "/nothing";
    // A path that names nothing is accepted by the constructor, unlike a file that is not an
    // archive. The directory then has no operations, its searches find nothing, and the error
    // appears only when a file is opened.
    Directory directory(nothing.c_str());
    EXPECT_FALSE(directory.HasOperations());
    EXPECT_FALSE(directory.IsArchive());
    EXPECT_EQ(std::unique_ptr<File>(directory.FindFile(".*")), nullptr);

    File file(directory, "x.png");
    EXPECT_EQ(MessageOf<RunTimeException>([&] { file.Open(true); }),
              "Could not open file: " + nothing + "/x.png");
    char byte;
    EXPECT_THROW(file.Read(&byte, 1), LogicException);
}

TEST(DirectoryTest, FolderNormalisation)
{
    std::string cwd = std::filesystem::current_path().string();
    // Only a lone "." or a leading "./" loses its dot, so ".hidden" keeps it. A ".." is kept in
    // the result, not resolved, and an absolute path passes unchanged.
    const struct
    {
        const char* path;
        std::string expected;
    } cases[] = {
        {"./data/data.wdt", cwd + "/data/data.wdt"},
        {"../data", cwd + "/../data"},
        {"/abs/data", "/abs/data"},
        {"data/x", cwd + "/data/x"},
        {".hidden", cwd + "/.hidden"},
        {".", cwd + "/"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NormalizeFolderPath(c.path), c.expected.c_str());
        EXPECT_EQ(GetFolderOperations().normalize(c.path), c.expected.c_str());
    }
}

TEST(DirectoryTest, ExtensionIsTheTextAfterTheLastDot)
{
    // An archive is used because it keeps names whole; a folder would split "dir.d/file" at the
    // slash. The last dot of the entire name counts, so that name yields "d/file".
    Directory directory(WriteStore(ScratchFolder(), true).c_str());
    const struct
    {
        const char* name;
        const char* extension;
    } cases[] = {
        {"a.png", "png"},          {"noext", ""},
        {"a.b.vs", "vs"},          {"trailing.", ""},
        {"textures/x.PNG", "PNG"}, {"dir.d/file", "d/file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(File(directory, c.name).GetExtension(), c.extension) << c.name;
}

} // namespace
