/*
 * Carries out byte-stream calls through the operations table of a Directory that the object owns,
 * so the same code serves folders and archives. The constructor settles directory and name, Open
 * stores the back-end's handle, and later calls pass that handle on until Close drops it. Because
 * the directory is the file's own, a File can outlive the one it was made from.
 */
#include "files/File.h"

#include "core/Exception.h"

#include <memory>
#include <string>

File::File(const Directory& directory, const String& name)
    : m_handle(nullptr), m_access(0), m_directory(nullptr), m_name(name)
{
    std::string text = name.GetBuffer();
    size_t slash = text.rfind('/');
    std::unique_ptr<Directory> own;
    if (directory.IsArchive() || slash == std::string::npos)
    {
        own = std::make_unique<Directory>(directory);
    }
    else
    {
        // With the base "data/" and the name "maps/town/x.txt", the new directory is
        // "data/maps/town/" and the name becomes "x.txt".
        own = std::make_unique<Directory>(directory.GetBasePath() +
                                          text.substr(0, slash + 1).c_str());
        m_name = String(text.substr(slash + 1).c_str());
    }
    if (own->HasOperations())
        m_access = own->GetOperations().access(own->GetAbsolutePath() + m_name);
    // Held by the unique_ptr until here, since the destructor does not run when the access call
    // throws.
    m_directory = own.release();
}

File::~File()
{
    try
    {
        Close();
    }
    catch (...)
    {
        // A failed close has nothing left to release; destruction must not throw.
    }
    // Deleted after Close, which still calls through this directory's table.
    delete m_directory;
}

void File::Open(Bool forReading)
{
    if (m_handle != nullptr)
        throw LogicException(String("File ") + m_name + " is ever openned");
    if (!m_directory->HasOperations())
        throw RunTimeException(String("Could not open file: ") + GetAbsolutePath());
    // The archive back-end ignores the mode and returns null on failure, so IsOpen tells whether
    // an entry was opened.
    m_handle = m_directory->GetOperations().open(GetAbsolutePath(), forReading ? 'r' : 'w');
}

void File::Close()
{
    if (m_handle == nullptr)
        return;
    FileHandle handle = m_handle;
    m_handle = nullptr; // forgotten even when closing fails
    // A non-null handle means Open got past its HasOperations check, so the table is filled.
    m_directory->GetOperations().close(handle);
}

void File::RequireOpen() const
{
    if (m_handle == nullptr)
        throw LogicException(String("File ") + m_name + " is not openned");
}

Int32 File::Read(void* buffer, Int32 count)
{
    if (!m_directory->HasOperations())
        RequireOpen();
    return m_directory->GetOperations().read(m_handle, buffer, count);
}

Int32 File::Write(const void* buffer, Int32 count)
{
    RequireOpen();
    return m_directory->GetOperations().write(m_handle, buffer, count);
}

Bool File::Seek(Int32 distance, Int32 origin)
{
    RequireOpen();
    return m_directory->GetOperations().seek(m_handle, distance, origin);
}

Int64 File::Tell() const
{
    RequireOpen();
    return m_directory->GetOperations().tell(m_handle);
}

Int64U File::GetSize() const
{
    RequireOpen();
    return m_directory->GetOperations().size(m_handle);
}

String File::GetExtension() const
{
    std::string text = m_name.GetBuffer();
    size_t dot = text.rfind('.');
    if (dot == std::string::npos)
        return String("");
    return String(text.substr(dot + 1).c_str());
}

String File::GetPath() const
{
    return m_directory->GetBasePath() + m_name;
}

String File::GetAbsolutePath() const
{
    return m_directory->GetAbsolutePath() + m_name;
}
