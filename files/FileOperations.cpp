// The two storage back-ends: native files (POSIX descriptors) and zip entries (minizip).
#include "files/FileOperations.h"

#include "core/Exception.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The result ends with one "/", so names can be appended directly; the root "/" already has it. An
// empty string means getcwd failed.
std::string CurrentDirectory()
{
    std::string buffer(PATH_MAX, '\0');
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        return std::string();
    buffer.resize(std::strlen(buffer.c_str()));
    if (buffer.empty() || buffer.back() != '/')
        buffer += '/';
    return buffer;
}

Bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// ---------------------------------------------------------------------------------------
// Folder back-end

struct FolderHandle
{
    // A null FileHandle stands for no open file while 0 is a valid descriptor, so the number is
    // kept in an object rather than cast to the handle.
    int descriptor;
};

// A path that stat cannot find counts as readable and writable, so this result does not show that
// the file exists.
Int32 FolderAccess(const String& path)
{
    struct stat info;
    if (stat(path.GetBuffer(), &info) != 0)
        return g_nFileReadable | g_nFileWritable;
    if (::access(path.GetBuffer(), W_OK) == 0)
        return g_nFileReadable | g_nFileWritable;
    return g_nFileReadable;
}

// Returns a handle the caller must pass to FolderClose, or throws; it never returns null, unlike
// ArchiveOpen.
FileHandle FolderOpen(const String& path, char mode)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are accepted.
    int descriptor = -1;
    if (mode == 'w')
    {
        descriptor =
            ::open(path.GetBuffer(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    }
    else
    {
        // Opening for reading never creates the file: a missing resource must stay missing.
        if (FolderAccess(path) & g_nFileWritable)
            descriptor = ::open(path.GetBuffer(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        // Reached with no descriptor when the file is read-only or the read-write attempt failed.
        // A missing file fails here as well and ends in the exception below.
        if (descriptor < 0)
            descriptor = ::open(path.GetBuffer(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    struct stat info;
    // Checked on the descriptor rather than the path, so the answer is about the very file that
    // was opened.
    if (descriptor >= 0 && (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)))
    {
        ::close(descriptor);
        descriptor = -1;
    }
    if (descriptor < 0)
        throw RunTimeException(String("Could not open file: ") + path);
    // Non-blocking mode was needed for the open alone; reads and writes go on with the ordinary
    // blocking behaviour.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return new FolderHandle{descriptor};
}

void FolderClose(FileHandle handle)
{
    if (handle == nullptr)
        return;
    FolderHandle* folder = static_cast<FolderHandle*>(handle);
    // The result is kept and the handle freed before the throw, so a failed close leaks no memory.
    // EINTR is not an error here, and close is not repeated: the number may already belong to
    // another file.
    int result = ::close(folder->descriptor);
    delete folder;
    if (result != 0 && errno != EINTR)
        throw RunTimeException("Could not close file");
}

// One successful read may return fewer bytes than asked, so callers go by the returned count. A
// count of 0 makes read return 0 and therefore throws, like the end of the file.
Int32 FolderRead(FileHandle handle, void* buffer, Int32 count)
{
    if (handle == nullptr || count < 0)
        throw RunTimeException("Error Read file ");
    ssize_t result;
    do
        result = ::read(static_cast<FolderHandle*>(handle)->descriptor, buffer, size_t(count));
    while (result < 0 && errno == EINTR);
    if (result <= 0)
        throw RunTimeException("Error Read file ");
    return Int32(result);
}

// Repeats until all bytes are out, since one write may take only part of them. A failure midway
// throws, and the bytes written before it stay in the file.
Int32 FolderWrite(FileHandle handle, const void* buffer, Int32 count)
{
    if (handle == nullptr || count < 0)
        throw RunTimeException("Error Write file ");
    const char* bytes = static_cast<const char*>(buffer);
    Int32 written = 0;
    while (written < count)
    {
        ssize_t result = ::write(static_cast<FolderHandle*>(handle)->descriptor, bytes + written,
                                 size_t(count - written));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            throw RunTimeException("Error Write file ");
        written += Int32(result);
    }
    return written;
}

// True means failure, also for an unknown origin or a null handle; lseek reports an error as -1.
Bool FolderSeek(FileHandle handle, Int32 distance, Int32 origin)
{
    int whence;
    switch (origin)
    {
    case g_nSeekBegin:
        whence = SEEK_SET;
        break;
    case g_nSeekCurrent:
        whence = SEEK_CUR;
        break;
    case g_nSeekEnd:
        whence = SEEK_END;
        break;
    default:
        return true;
    }
    if (handle == nullptr)
        return true;
    return lseek(static_cast<FolderHandle*>(handle)->descriptor, off_t(distance), whence) < 0;
}

// Asks the descriptor, so the read position stays where it is. The 0 for a failure looks the same
// as that of an empty file.
Int64U FolderSize(FileHandle handle)
{
    struct stat info;
    if (handle == nullptr || fstat(static_cast<FolderHandle*>(handle)->descriptor, &info) != 0)
        return 0;
    return Int64U(info.st_size);
}

Int64 FolderTell(FileHandle handle)
{
    if (handle == nullptr)
        return -1;
    // A move of 0 from the current place returns the offset without changing it.
    return Int64(lseek(static_cast<FolderHandle*>(handle)->descriptor, 0, SEEK_CUR));
}

// ---------------------------------------------------------------------------------------
// Archive byte stream for minizip: positioned reads (pread) through one window. minizip
// reads its headers a few bytes at a time and seeks before each header; through stdio
// every such seek costs system calls, a damaged header can ask for thousands of them.

const size_t g_windowSize = 64 * 1024;

// window holds the windowLength bytes of the file that begin at offset windowStart. position is
// where minizip believes it is; pread takes explicit offsets, so the descriptor's own offset is
// not used. size is taken once, at opening, and bounds both reads and seeks.
struct ArchiveStream
{
    int descriptor;
    Int64U size;
    Int64U position;
    Int64U windowStart;
    size_t windowLength;
    Byte window[g_windowSize];
};

voidpf StreamOpen(voidpf, const void* path, int mode)
{
    // Only plain reading is accepted; with a null return minizip takes the open as failed.
    if (path == nullptr || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    int descriptor = ::open(static_cast<const char*>(path), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return nullptr;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(descriptor);
        return nullptr;
    }
    // The nothrow form reports lack of memory as null, because an exception would have to pass
    // through minizip's C code.
    ArchiveStream* stream = new (std::nothrow) ArchiveStream;
    if (stream == nullptr)
    {
        ::close(descriptor);
        return nullptr;
    }
    stream->descriptor = descriptor;
    stream->size = Int64U(info.st_size);
    stream->position = 0;
    stream->windowStart = 0;
    // An empty window makes the first small read fill it.
    stream->windowLength = 0;
    return stream;
}

// Reads at most count bytes at offset; 0 at the end or on error.
size_t ReadAt(int descriptor, Byte* buffer, size_t count, Int64U offset)
{
    size_t total = 0;
    while (total < count)
    {
        ssize_t result = pread(descriptor, buffer + total, count - total, off_t(offset + total));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            break;
        total += size_t(result);
    }
    return total;
}

// Serves a read from the window, refilling it as needed. With a full window at 0, a longer file
// and position 65530, a read of 10 copies 6 bytes, refills from 65536 and copies the other 4. Each
// pass delivers bytes, loads a non-empty window or leaves the loop, so it ends. An error or the
// end of the file shows only as a count smaller than asked.
uLong StreamRead(voidpf, voidpf handle, void* buffer, uLong count)
{
    ArchiveStream* stream = static_cast<ArchiveStream*>(handle);
    Byte* out = static_cast<Byte*>(buffer);
    uLong total = 0;
    while (total < count && stream->position < stream->size)
    {
        Int64U offset = stream->position - stream->windowStart;
        // The first test is needed because offset wraps to a huge value when position lies before
        // the window, after a seek backwards.
        if (stream->position >= stream->windowStart && offset < stream->windowLength)
        {
            size_t length = std::min<size_t>(stream->windowLength - size_t(offset), count - total);
            std::memcpy(out + total, stream->window + offset, length);
            total += length;
            stream->position += length;
        }
        else if (count - total >= g_windowSize)
        {
            // Large reads go straight to the caller's buffer.
            size_t length =
                ReadAt(stream->descriptor, out + total, count - total, stream->position);
            if (length == 0)
                break;
            total += length;
            stream->position += length;
        }
        else
        {
            // The window starts exactly at position, so the next pass finds its bytes at offset 0.
            stream->windowStart = stream->position;
            stream->windowLength =
                ReadAt(stream->descriptor, stream->window, g_windowSize, stream->position);
            if (stream->windowLength == 0)
                break;
        }
    }
    return total;
}

uLong StreamWrite(voidpf, voidpf, const void*, uLong)
{
    // StreamOpen accepts reading only, so a write reports that no byte was taken.
    return 0;
}

ZPOS64_T StreamTell(voidpf, voidpf handle)
{
    return static_cast<ArchiveStream*>(handle)->position;
}

// Moves only the remembered position, without a system call; the window stays valid for a later
// read that falls inside it.
long StreamSeek(voidpf, voidpf handle, ZPOS64_T offset, int origin)
{
    ArchiveStream* stream = static_cast<ArchiveStream*>(handle);
    Int64U base;
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = stream->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = stream->size;
        break;
    default:
        return -1;
    }
    // minizip passes negative moves as wrapped unsigned values; keep them inside the file.
    Int64U target = base + offset;
    // From position 100 a wrapped -30 gives 70, while a wrapped -130 gives a value near the top of
    // the 64-bit range and is refused. A target equal to size is allowed: the next read then
    // returns 0.
    if (target > stream->size)
        return -1;
    stream->position = target;
    return 0;
}

int StreamClose(voidpf, voidpf handle)
{
    ArchiveStream* stream = static_cast<ArchiveStream*>(handle);
    int result = ::close(stream->descriptor);
    delete stream;
    return result;
}

int StreamError(voidpf, voidpf)
{
    // Read errors are not recorded; minizip learns of them from the short count of StreamRead.
    return 0;
}

// ---------------------------------------------------------------------------------------
// Archive back-end: a path is "<archive>.zip/<entry>" or "<archive>.wdt/<entry>".

struct ArchiveHandle
{
    unzFile archive;
};

// Splits at the first ".zip/", or else the first ".wdt/": the extension must be followed by
// the separator, so a folder such as "x.zip.d/" earlier in the path is not taken for it.
Bool SplitArchivePath(const std::string& path, std::string& archive, std::string& entry)
{
    size_t at = path.find(".zip/");
    if (at == std::string::npos)
        at = path.find(".wdt/");
    if (at == std::string::npos)
        return false;
    // In "/data/a.zip/maps/b.txt" the match is at 7: the first 11 characters, "/data/a.zip", are
    // the archive, and the entry starts at 12 with "maps/b.txt", past the slash.
    archive = path.substr(0, at + 4);
    entry = path.substr(at + 5);
    return true;
}

// Folds only A to Z, independently of the locale; other bytes, such as those of UTF-8 letters,
// must be equal.
Bool SameNameIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z')
            y = y - 'A' + 'a';
        if (x != y)
            return false;
    }
    // At least one name has ended here, so they are equal only if both have: "map" against "maps"
    // compares the terminator with "s".
    return *a == *b;
}

// minizip's own lookup refuses names of 256 bytes or more; this one walks the listing with
// the same name limit as the directory listing.
Bool LocateEntry(unzFile archive, const char* entry)
{
    char name[g_nMaxEntryName + 1];
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK;
         status = unzGoToNextFile(archive))
    {
        if (!ReadCurrentEntryName(archive, name))
            return false;
        if (SameNameIgnoringCase(name, entry))
            return true;
    }
    return false;
}

// Every failure is a null handle, not an exception, and the mode is ignored: the entry is opened
// for reading even when writing was asked for.
FileHandle ArchiveOpen(const String& path, char)
{
    std::string archivePath, entry;
    if (!SplitArchivePath(path.GetBuffer(), archivePath, entry))
        return nullptr;
    // Each open entry gets its own archive handle, so two open files never share a position.
    unzFile archive = OpenArchive(archivePath.c_str());
    if (archive == nullptr)
        return nullptr;
    if (!LocateEntry(archive, entry.c_str()) || unzOpenCurrentFile(archive) != UNZ_OK)
    {
        // No ArchiveHandle owns the archive yet, so it has to be closed here.
        unzClose(archive);
        return nullptr;
    }
    return new ArchiveHandle{archive};
}

void ArchiveClose(FileHandle handle)
{
    if (handle == nullptr)
        return;
    ArchiveHandle* entry = static_cast<ArchiveHandle*>(handle);
    // The entry goes first, as it is read through the archive that the next call closes.
    unzCloseCurrentFile(entry->archive);
    unzClose(entry->archive);
    delete entry;
}

Int32 ArchiveRead(FileHandle handle, void* buffer, Int32 count)
{
    if (handle == nullptr || count < 0)
        return UNZ_PARAMERROR;
    // Counts are of unpacked bytes: positive for data, 0 at the end of the entry, negative for a
    // minizip error.
    return unzReadCurrentFile(static_cast<ArchiveHandle*>(handle)->archive, buffer,
                              unsigned(count));
}

Int32 ArchiveWrite(FileHandle, const void*, Int32)
{
    throw LogicException("Writing into zip file is not supported yet !");
}

Bool ArchiveSeek(FileHandle, Int32, Int32)
{
    throw LogicException("Seeking into zip file is not supported yet !");
}

Int64U ArchiveSize(FileHandle handle)
{
    if (handle == nullptr)
        return 0;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(static_cast<ArchiveHandle*>(handle)->archive, &info, nullptr, 0,
                                nullptr, 0, nullptr, 0) != UNZ_OK)
        return 0;
    // The unpacked size from the entry's header, matching what reading to the end delivers, not
    // the space taken in the archive.
    return Int64U(info.uncompressed_size);
}

Int64 ArchiveTell(FileHandle handle)
{
    if (handle == nullptr)
        return -1;
    return Int64(unztell64(static_cast<ArchiveHandle*>(handle)->archive));
}

Int32 ArchiveAccess(const String&)
{
    // Answers without looking into the archive, so an entry that does not exist is called readable
    // too.
    return g_nFileReadable;
}

String ArchiveNormalize(const String& path)
{
    // Any leading dot is refused, so ".hidden" fails just like "./a" and "../a".
    if (path.GetLength() > 0 && path[0] == '.')
        throw RunTimeException("Cannot have relative path into Zip archive !");
    return NormalizeFolderPath(path);
}

// Both tables are filled by position, so their order must follow the members of FileOperations.
// Operations with the same signature could be swapped without the compiler noticing.
const FileOperations g_folderOperations = {FolderOpen,  FolderClose,  FolderRead,
                                           FolderWrite, FolderSeek,   FolderSize,
                                           FolderTell,  FolderAccess, NormalizeFolderPath};

const FileOperations g_archiveOperations = {ArchiveOpen,  ArchiveClose,  ArchiveRead,
                                            ArchiveWrite, ArchiveSeek,   ArchiveSize,
                                            ArchiveTell,  ArchiveAccess, ArchiveNormalize};

} // namespace

const FileOperations& GetFolderOperations()
{
    return g_folderOperations;
}

const FileOperations& GetArchiveOperations()
{
    return g_archiveOperations;
}

// Makes a path absolute by text alone, with no check that it exists. With "/srv/game" as the
// current directory, "maps" and "./maps" give "/srv/game/maps", "." and an empty path give
// "/srv/game/", and "../maps" gives "/srv/game/../maps", whose ".." is left to the system to
// resolve. No slash is added at the end. When the current directory cannot be read, the result
// stays relative.
String NormalizeFolderPath(const String& path)
{
    std::string text = path.GetBuffer();
    std::string result;
    if (StartsWith(text, ".."))
        result = CurrentDirectory() + text;
    else if (StartsWith(text, "./"))
        result = CurrentDirectory() + text.substr(2);
    else if (text == ".")
        result = CurrentDirectory();
    else if (StartsWith(text, "/"))
        result = text;
    else
        result = CurrentDirectory() + text;
    return String(result.c_str());
}

void* OpenArchive(const char* path)
{
    // The last member is the user pointer that minizip hands to each stream function as its first
    // argument, which they ignore. The table may be local because minizip keeps its own copy.
    zlib_filefunc64_def functions = {StreamOpen, StreamRead,  StreamWrite, StreamTell,
                                     StreamSeek, StreamClose, StreamError, nullptr};
    return unzOpen2_64(path, &functions);
}

// A name longer than g_nMaxEntryName bytes comes back cut to that length. The array reference
// makes the compiler refuse a buffer of any other size. False means the header could not be read,
// and both listing loops stop on it.
Bool ReadCurrentEntryName(void* archive, char (&name)[g_nMaxEntryName + 1])
{
    // minizip adds the terminator only when the name is shorter than the buffer.
    name[g_nMaxEntryName] = '\0';
    unz_file_info64 info;
    return unzGetCurrentFileInfo64(archive, &info, name, g_nMaxEntryName, nullptr, 0, nullptr, 0) ==
           UNZ_OK;
}
