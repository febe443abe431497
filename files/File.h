// One entry of a Directory as a byte stream. Made closed; Open, read, Close (or destroy).
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "files/Directory.h"
#include "files/FileOperations.h"

class File
{
public:
    // A folder entry named "a/b/c" gets a directory of its own for "a/b/" and the name "c";
    // an archive entry keeps its full name inside the archive.
    File(const Directory& directory, const String& name);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // forReading: open an existing file; otherwise create or truncate it for writing.
    // Throws LogicException when already open. A folder file that cannot be opened throws
    // RunTimeException; an archive entry that cannot be opened leaves the file closed.
    void Open(Bool forReading);
    // Closes the handle if one is open and forgets it.
    void Close();
    Bool IsOpen() const { return m_handle != nullptr; }

    // Straight to the back-end: a folder throws "Error Read file " when nothing can be read
    // (the end included); an archive returns 0 at the end and a negative value on error.
    Int32 Read(void* buffer, Int32 count);
    // Archives refuse both with LogicException. Seek returns true when it failed.
    Int32 Write(const void* buffer, Int32 count);
    Bool Seek(Int32 distance, Int32 origin);
    Int64 Tell() const;
    // Throws LogicException "File <name> is not openned" when closed.
    Int64U GetSize() const;

    // Text after the last '.' of the name, empty when there is none.
    String GetExtension() const;
    const String& GetName() const { return m_name; }
    // Base path of the file's directory + name.
    String GetPath() const;
    // Absolute path of the file's directory + name.
    String GetAbsolutePath() const;
    Int32 GetAccess() const { return m_access; }
    const Directory& GetDirectory() const { return *m_directory; }

private:
    void RequireOpen() const;

    FileHandle m_handle;
    Int32 m_access;
    Directory* m_directory;
    String m_name;
};
