/*
 * Decodes a PNG entry and wraps the texture that the factory builds from it in a handle. An image
 * without pixels takes the same path, except that the process-wide report, when set, is told
 * first.
 */
#include "resources/TextureLoader.h"

#include "core/Exception.h"
#include "core/String.h"
#include "files/File.h"

#include <string>

namespace
{
DamagedTextureReport g_damagedTextureReport = nullptr;

// The decoder's reason without the path it may end with, nor a line end.
std::string Reason(const String& failure, const String& path)
{
    std::string reason = failure.GetBuffer();
    // Trimmed before the path is looked for, since a trailing line end would hide the suffix. With
    // path "a.png", "bad header : a.png\n" becomes "bad header"; a reason that is nothing but the
    // suffix is kept whole.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    const std::string suffix = std::string(" : ") + path.GetBuffer();
    if (reason.size() > suffix.size() &&
        reason.compare(reason.size() - suffix.size(), suffix.size(), suffix) == 0)
        reason.erase(reason.size() - suffix.size());
    return reason;
}
} // namespace

void SetDamagedTextureReport(DamagedTextureReport report)
{
    g_damagedTextureReport = report;
}

TextureLoader::TextureLoader(TextureFactory factory) : m_factory(factory)
{
}

Bool TextureLoader::CanLoad(File& file)
{
    return file.GetExtension() == "png";
}

BaseHandle* TextureLoader::MakeHandle(File& file)
{
    if (m_factory == nullptr)
        throw LogicException("TextureLoader has no texture factory");
    String failure;
    DecodedImage image = DecodePng(file, &failure);
    if (!image.HasPixels() && g_damagedTextureReport)
    {
        const String path = file.GetPath();
        g_damagedTextureReport(path.GetBuffer(), Reason(failure, path).c_str());
    }
    return new Handle<Texture>(m_factory(image));
}
