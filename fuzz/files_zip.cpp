// libFuzzer target: the archive layer on arbitrary bytes. The input is written to a file,
// mounted as an archive directory, and every entry is listed, opened and read.
#include "core/Exception.h"
#include "files/Directory.h"
#include "files/File.h"

#include <minizip/unzip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Plain buffers: the clean-up at exit must not meet destroyed strings.
char g_folder[128];
char g_archive[160];

void RemoveScratch()
{
    std::remove(g_archive);
    rmdir(g_folder);
}

const char* ArchivePath()
{
    if (g_folder[0] == '\0')
    {
        std::snprintf(g_folder, sizeof g_folder, "/dev/shm/corvalis-fuzz-zip-%d", int(getpid()));
        std::snprintf(g_archive, sizeof g_archive, "%s/input.zip", g_folder);
        mkdir(g_folder, 0700);
        std::atexit(RemoveScratch);
    }
    return g_archive;
}

// Entry names as the archive lists them (bounded, so a huge listing stays quick).
std::vector<std::string> ListEntries(const std::string& path)
{
    std::vector<std::string> names;
    unzFile archive = OpenArchive(path.c_str());
    if (archive == nullptr)
        return names;
    char name[g_nMaxEntryName + 1];
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK && names.size() < 64;
         status = unzGoToNextFile(archive))
    {
        if (!ReadCurrentEntryName(archive, name))
            break;
        names.push_back(name);
    }
    unzClose(archive);
    return names;
}

void ReadEntry(File& file)
{
    file.Open(true);
    if (!file.IsOpen())
        return;
    file.GetSize();
    // Deflate can expand a small input a thousandfold; a bounded read is enough.
    char buffer[4096];
    Int64 total = 0;
    while (total < (Int64(1) << 20))
    {
        Int32 count = file.Read(buffer, sizeof buffer);
        if (count <= 0)
            break;
        total += count;
    }
    file.Tell();
    file.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = ArchivePath();
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size)
        std::abort();
    std::fclose(out);

    std::unique_ptr<Directory> directory;
    try
    {
        directory = std::make_unique<Directory>(path);
    }
    catch (const RunTimeException&)
    {
        return 0; // not a zip archive
    }
    if (!directory->IsArchive())
        std::abort();

    // Listing through the directory: one pattern that matches nothing walks every entry.
    delete directory->FindFile("(?!)");
    std::unique_ptr<File> first(directory->FindFile(".*"));
    if (first)
        ReadEntry(*first);

    for (const std::string& name : ListEntries(path))
    {
        File file(*directory, name.c_str());
        file.GetExtension();
        ReadEntry(file);
    }
    return 0;
}
