/*
 * Merges a base zip with a folder of loose files and writes the result as a new zip. Pack reads
 * the base's entries into a map keyed by name, lets the folder's files replace or add to them,
 * then writes the map out. The path the caller sees changes only once the new zip is complete, so
 * a failed Pack leaves the earlier one in use. The private folder is made by the first Pack and
 * lives as long as the object.
 */
#include "preview/ContentArchive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace
{

bool ReadEntries(const std::string& path, std::map<std::string, std::string>& entries,
                 std::string& error)
{
    unzFile archive = unzOpen64(path.c_str());
    if (!archive)
    {
        error = "cannot open the archive " + path;
        return false;
    }
    bool ok = true;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK && ok;
         status = unzGoToNextFile(archive))
    {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            unzOpenCurrentFile(archive) != UNZ_OK)
        {
            ok = false;
            break;
        }
        std::string bytes(size_t(info.uncompressed_size), '\0');
        const int got =
            bytes.empty() ? 0 : unzReadCurrentFile(archive, bytes.data(), unsigned(bytes.size()));
        unzCloseCurrentFile(archive);
        // A short or failed read (a negative count) differs from the size the entry declares, so
        // it ends the loop and fails the whole archive. The entry is closed before this test, on
        // either outcome.
        ok = got == int(bytes.size());
        // Folder entries, whose names end in a slash, and entries without bytes are not carried
        // over.
        if (ok && !bytes.empty() && name[std::strlen(name) - 1] != '/')
            entries[name] = std::move(bytes);
    }
    unzClose(archive);
    if (!ok)
        error = "cannot read the archive " + path;
    return ok;
}

} // namespace

ContentArchive::ContentArchive(const std::string& base, const std::string& contentArchive)
    : m_base(base), m_content(contentArchive)
{
}

ContentArchive::~ContentArchive()
{
    if (!m_folder.empty())
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
}

bool ContentArchive::Pack(std::string& error)
{
    if (m_folder.empty())
    {
        const fs::path temp = fs::temp_directory_path();
        // mkdtemp replaces the X's in place, so it needs a writable string, and that string then
        // holds the folder's real name.
        std::string pattern = (temp / "corvalis-preview-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
        {
            error = "cannot make a folder in " + temp.string() + ": " + std::strerror(errno);
            return false;
        }
        m_folder = pattern;
    }
    std::map<std::string, std::string> entries;
    if (!ReadEntries(m_base, entries, error))
        return false;
    std::error_code code;
    for (auto it = fs::recursive_directory_iterator(m_content, code);
         !code && it != fs::recursive_directory_iterator(); it.increment(code))
    {
        if (!it->is_regular_file(code))
            continue;
        // The name relative to the content folder, with forward slashes, is what makes a loose
        // file match and replace a zip entry.
        const std::string name = fs::relative(it->path(), m_content, code).generic_string();
        const std::string leaf = it->path().filename().string();
        if (name.empty() || leaf[0] == '.' || leaf.back() == '~')
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in && !in.eof())
        {
            error = "cannot read " + it->path().string();
            return false;
        }
        entries[name] = bytes.str();
    }

    // A new name each time: the resource manager may still hold the previous archive open.
    const std::string path = m_folder + "/data-" + std::to_string(++m_nGeneration) + ".wdt";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
    {
        error = "cannot write " + path;
        return false;
    }
    bool ok = true;
    for (const auto& [name, bytes] : entries)
    {
        zip_fileinfo info = {};
        ok = zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                                   0) == ZIP_OK &&
             zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok)
            break;
    }
    // zipClose stands before ok in the condition so that it runs after a failed entry too and
    // releases the handle.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok)
    {
        error = "cannot write " + path;
        return false;
    }
    if (!m_path.empty())
    {
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
    m_path = path;
    return true;
}
