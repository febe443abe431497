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

// Told of every PNG that gives a texture without pixels: the entry's path and why, as one line.
// The authoring tools print a warning; the intro sets none and stays silent about it.
typedef void (*DamagedTextureReport)(const char* path, const char* reason);
void SetDamagedTextureReport(DamagedTextureReport report);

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
