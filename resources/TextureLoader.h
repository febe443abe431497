// PNG entries (extension "png") decoded into textures. The texture itself belongs to the
// effects layer: the loader decodes the image and hands it to a factory that builds and
// uploads the Texture, so this layer stays free of OpenGL.
#pragma once

#include "resources/DataLoader.h"
#include "resources/DecodedImage.h"

#include <memory>

class Texture;

// Builds a texture from a decoded image; it may take the image's pixels. Runs with the
// rendering context current, like the rest of resource loading.
typedef std::shared_ptr<Texture> (*TextureFactory)(DecodedImage& image);

class TextureLoader : public DataLoader
{
public:
    explicit TextureLoader(TextureFactory factory);

    Bool CanLoad(File& file) override;
    // A Handle<Texture> over the factory's texture. A damaged or unsupported PNG still gives
    // a texture, made from an image without pixels.
    BaseHandle* MakeHandle(File& file) override;

private:
    TextureFactory m_factory;
};
