#include "resources/ShaderLoader.h"

#include "core/Exception.h"
#include "core/String.h"
#include "files/File.h"

#include <climits>
#include <memory>

Bool ShaderLoader::CanLoad(File& file)
{
    String extension = file.GetExtension();
    return extension == "vs" || extension == "ps";
}

BaseHandle* ShaderLoader::MakeHandle(File& file)
{
    file.Open(true);
    Int64U size = file.GetSize();
    if (size >= Int64U(INT_MAX))
        throw RunTimeException(String("Shader source too large: ") + file.GetPath());

    // Zero-filled, so the text always ends inside the buffer. An empty source is not read at
    // all: a folder read of 0 bytes counts as a failure.
    std::unique_ptr<char[]> buffer(new char[size + 1]());
    Int32 total = 0;
    while (total < Int32(size))
    {
        Int32 count = file.Read(buffer.get() + total, Int32(size) - total);
        if (count <= 0)
            throw RunTimeException(String("Error Read file ") + file.GetPath());
        total += count;
    }
    return new Handle<String>(std::make_shared<String>(buffer.get()));
}
