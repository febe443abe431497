/*
 * Resolves a path once, at construction, into one of three states: a folder, an open zip archive
 * or nothing, with the operations table that fits. FindFile then lists that place, through minizip
 * or readdir, and returns the first matching entry as a File built from this object. Copies of an
 * archive directory share one listing handle. Errors of the regular expression library leave here
 * as RunTimeException.
 */
#include "files/Directory.h"

#include "core/Exception.h"
#include "files/File.h"

#include <boost/regex.hpp>
#include <minizip/unzip.h>

#include <stdexcept>

#include <dirent.h>
#include <sys/stat.h>

namespace
{

// Value-initialised, so its entries are null: HasOperations has to be checked before one is
// called.
const FileOperations g_noOperations = {};

// Matching can give up on pathological expressions; that becomes an engine error too.
Bool MatchesWholeName(const char* name, const boost::regex& expression, const String& pattern)
{
    try
    {
        return boost::regex_match(name, expression);
    }
    catch (const std::runtime_error& error)
    {
        throw RunTimeException(String("Cannot match file names against the pattern \"") + pattern +
                               "\": " + error.what());
    }
}

} // namespace

Directory::UnzFile::UnzFile(void* archive) : m_archive(archive)
{
}

Directory::UnzFile::~UnzFile()
{
    if (m_archive != nullptr)
        unzClose(m_archive);
}

Directory::Directory(const String& path)
    : m_operations(g_noOperations), m_hasOperations(false), m_basePath(path),
      m_absolutePath(NormalizeFolderPath(path))
{
    struct stat info;
    Bool exists = stat(m_absolutePath.GetBuffer(), &info) == 0;
    // A path that names nothing takes this branch too, but keeps the empty table.
    if (!exists || S_ISDIR(info.st_mode))
    {
        // Entry names are appended to these paths.
        for (String* folder : {&m_basePath, &m_absolutePath})
            if (folder->GetLength() > 0 && (*folder)[folder->GetLength() - 1] != '/')
                *folder += "/";
        if (exists)
        {
            m_operations = GetFolderOperations();
            m_hasOperations = true;
        }
        return; // a path naming nothing lists nothing and opens nothing
    }

    unzFile archive = OpenArchive(m_absolutePath.GetBuffer());
    if (archive == nullptr)
    {
        throw RunTimeException(String("The file ") + m_absolutePath +
                               " is not a zip file. You are trying to build a directory object "
                               "from a non archive file !");
    }
    m_archive = std::make_shared<UnzFile>(archive);
    m_operations = GetArchiveOperations();
    m_hasOperations = true;
    // The slash completes the ".zip/" at which ArchiveOpen splits a path: "/data/a.zip" and the
    // entry "maps/b.txt" give "/data/a.zip/maps/b.txt".
    m_basePath += "/";
    m_absolutePath += "/";
}

Bool Directory::IsArchive() const
{
    return m_archive && m_archive->GetHandle() != nullptr;
}

// Archive entries carry their folders in the name, so "b\.txt" does not match "maps/b.txt"; in a
// folder only the direct entries are tried. readdir does not sort, so a pattern that fits several
// names can return any one of them.
File* Directory::FindFile(const String& pattern) const
{
    boost::regex expression;
    try
    {
        expression.assign(pattern.GetBuffer());
    }
    catch (const boost::regex_error& error)
    {
        throw RunTimeException(String("Invalid file name pattern \"") + pattern +
                               "\": " + error.what());
    }

    if (IsArchive())
    {
        // The listing walks the shared handle; open entries have handles of their own.
        unzFile archive = m_archive->GetHandle();
        char name[g_nMaxEntryName + 1];
        for (int status = unzGoToFirstFile(archive); status == UNZ_OK;
             status = unzGoToNextFile(archive))
        {
            // An entry header that cannot be read ends the search as if nothing had matched.
            if (!ReadCurrentEntryName(archive, name))
                return nullptr;
            if (MatchesWholeName(name, expression, pattern))
                return new File(*this, String(name));
        }
        return nullptr;
    }

    DIR* folder = opendir(m_absolutePath.GetBuffer());
    if (folder == nullptr)
        return nullptr;
    File* found = nullptr;
    // Matching and building the File can both throw, and the DIR stream has no owner that would
    // close it.
    try
    {
        while (dirent* entry = readdir(folder))
        {
            if (MatchesWholeName(entry->d_name, expression, pattern))
            {
                found = new File(*this, String(entry->d_name));
                break;
            }
        }
    }
    catch (...)
    {
        closedir(folder);
        throw;
    }
    closedir(folder);
    return found;
}
