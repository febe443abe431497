// corvalis-pack: builds the demo's data archive, a plain zip file, from folders.
//   corvalis-pack OUTPUT FOLDER...
// Every regular file under each folder becomes one entry named by its path relative to that
// folder ("textures/logo.png"). Entries are sorted and dated 1 January 2007, so the same
// content always makes the same archive.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct Entry
{
    std::string name;
    fs::path source;
};

bool ReadWhole(const fs::path& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: corvalis-pack OUTPUT FOLDER...\n");
        return 2;
    }
    std::vector<Entry> entries;
    for (int i = 2; i < argc; ++i)
    {
        const fs::path root = argv[i];
        std::error_code error;
        if (!fs::is_directory(root, error))
        {
            std::fprintf(stderr, "corvalis-pack: %s is no folder\n", argv[i]);
            return 1;
        }
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(root))
            if (file.is_regular_file())
                entries.push_back({fs::relative(file.path(), root).generic_string(), file.path()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].name == entries[i - 1].name)
        {
            std::fprintf(stderr, "corvalis-pack: %s is given twice\n", entries[i].name.c_str());
            return 1;
        }

    // Written next to the target first: a failed run never leaves a half archive in place.
    const std::string output = argv[1];
    const std::string partial = output + ".part";
    zipFile zip = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
    {
        std::fprintf(stderr, "corvalis-pack: cannot create %s\n", partial.c_str());
        return 1;
    }
    bool ok = true;
    std::vector<char> bytes;
    for (const Entry& entry : entries)
    {
        if (!ReadWhole(entry.source, bytes))
        {
            std::fprintf(stderr, "corvalis-pack: cannot read %s\n", entry.source.c_str());
            ok = false;
            break;
        }
        zip_fileinfo info = {};
        info.tmz_date.tm_year = 2007;
        info.tmz_date.tm_mon = 0;
        info.tmz_date.tm_mday = 1;
        ok = zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_BEST_COMPRESSION,
                                   bytes.size() >= 0xFFFFFFFFu) == ZIP_OK &&
             (bytes.empty() ||
              zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size())) == ZIP_OK) &&
             zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok)
        {
            std::fprintf(stderr, "corvalis-pack: cannot add %s\n", entry.name.c_str());
            break;
        }
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    std::error_code error;
    if (ok)
        fs::rename(partial, output, error);
    if (!ok || error)
    {
        fs::remove(partial, error);
        return 1;
    }
    return 0;
}
