#include "resources/TextureLoader.h"

#include "core/Exception.h"
#include "core/String.h"
#include "files/File.h"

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
    DecodedImage image = DecodePng(file);
    return new Handle<Texture>(m_factory(image));
}
