// File operation tables: one per storage back-end (native folder, zip archive), so a
// File reads the same way whatever holds its bytes.
#pragma once

#include "core/String.h"
#include "core/Types.h"

// A back-end's open-file handle; opaque to everyone but the back-end that made it.
typedef void* FileHandle;

// Access bits returned by FileOperations::access.
const Int32 g_nFileReadable = 1;
const Int32 g_nFileWritable = 2;

// Seek origins (same values as the C library's SEEK_SET, SEEK_CUR, SEEK_END).
const Int32 g_nSeekBegin = 0;
const Int32 g_nSeekCurrent = 1;
const Int32 g_nSeekEnd = 2;

struct FileOperations
{
    // Mode 'r' opens for reading, 'w' creates or truncates for writing.
    // Folder: throws on failure. Archive: returns null on failure.
    FileHandle (*open)(const String& path, char mode);
    void (*close)(FileHandle handle);
    // Folder: throws "Error Read file " on failure or when nothing was read.
    // Archive: the decompressor's result (0 at the end, negative on error).
    Int32 (*read)(FileHandle handle, void* buffer, Int32 count);
    Int32 (*write)(FileHandle handle, const void* buffer, Int32 count);
    // Returns true when the seek failed.
    Bool (*seek)(FileHandle handle, Int32 distance, Int32 origin);
    Int64U (*size)(FileHandle handle);
    Int64 (*tell)(FileHandle handle);
    // g_nFileReadable, plus g_nFileWritable when the file may be written.
    Int32 (*access)(const String& path);
    String (*normalize)(const String& path);
};

const FileOperations& GetFolderOperations();
const FileOperations& GetArchiveOperations();

// Absolute form of a path: "./x" and any other relative path are taken from the working
// directory, absolute paths are kept. Separators stay '/'.
String NormalizeFolderPath(const String& path);

// Longest entry name read from an archive listing; longer names are cut.
const Int32 g_nMaxEntryName = 512;

// Opens a zip archive for reading (a minizip unzFile), null when it is not one. Reads go
// through a buffered stream of our own.
void* OpenArchive(const char* path);

// Name of the current entry of an open minizip archive (an unzFile), cut at
// g_nMaxEntryName bytes. False when the entry's header cannot be read.
Bool ReadCurrentEntryName(void* archive, char (&name)[g_nMaxEntryName + 1]);
