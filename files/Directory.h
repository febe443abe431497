// A place files are read from: a folder of the file system or a zip archive (".zip",
// ".wdt"). Both sit behind one FileOperations table, so the File it hands out does not
// know which one it reads.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "files/FileOperations.h"

#include <memory>

class File;

class Directory
{
public:
    // Holder of the archive handle shared by every copy of an archive directory; the
    // archive is closed when the last copy lets go.
    class UnzFile
    {
    public:
        explicit UnzFile(void* archive);
        ~UnzFile();
        UnzFile(const UnzFile&) = delete;
        UnzFile& operator=(const UnzFile&) = delete;

        void* GetHandle() const { return m_archive; }

    private:
        void* m_archive;
    };

    // A folder when path names one, an archive when it names a file (which must be a zip
    // archive), and an empty directory that lists nothing when it names nothing.
    explicit Directory(const String& path);

    // The first entry whose whole name matches the regular expression (Perl syntax,
    // case-sensitive), as a new File owned by the caller; null when none matches.
    // Throws RunTimeException when the pattern is not a valid expression.
    File* FindFile(const String& pattern) const;

    Bool IsArchive() const;
    // False for a directory whose path named nothing: no File can be opened from it.
    Bool HasOperations() const { return m_hasOperations; }
    const FileOperations& GetOperations() const { return m_operations; }
    // The path given to the constructor; ends with "/" for an archive or a folder.
    const String& GetBasePath() const { return m_basePath; }
    const String& GetAbsolutePath() const { return m_absolutePath; }

private:
    FileOperations m_operations;
    Bool m_hasOperations;
    String m_basePath;
    String m_absolutePath;
    std::shared_ptr<UnzFile> m_archive;
};
