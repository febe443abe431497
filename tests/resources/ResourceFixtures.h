// Shared pieces of the resource tests: a stand-in Texture (the real one belongs to the
// effects layer and needs OpenGL), a factory that records what it made, and stores that
// hold the same named files as a folder and as a zip archive.
#pragma once

#include "core/Exception.h"
#include "files/Directory.h"
#include "files/File.h"
#include "resources/DecodedImage.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class Texture
{
public:
    explicit Texture(DecodedImage& decoded) : image(std::move(decoded)) {}
    DecodedImage image;
};

// Every texture the factory made, oldest first.
inline std::vector<std::weak_ptr<Texture>>& MadeTextures()
{
    static std::vector<std::weak_ptr<Texture>> made;
    return made;
}

inline std::shared_ptr<Texture> MakeTestTexture(DecodedImage& image)
{
    auto texture = std::make_shared<Texture>(image);
    MadeTextures().push_back(texture);
    return texture;
}

inline std::string TestScratchFolder()
{
    return MakeTestScratchFolder(CORVALIS_BINARY_DIR "/test-tmp/resources");
}

// Named files written both into <scratch>/tree/ and into <scratch>/data.wdt.
class Store
{
public:
    explicit Store(std::string scratch) : m_scratch(std::move(scratch)) {}

    void Add(const std::string& name, const std::string& bytes)
    {
        m_entries.push_back({name, bytes});
    }
    void AddFile(const std::string& name, const std::string& path) { Add(name, ReadBytes(path)); }

    // The folder or the archive, written with every entry added so far.
    std::string Write(bool archive) const
    {
        return WriteEntries(m_entries, archive, m_scratch + "/data.wdt", m_scratch + "/tree");
    }

private:
    std::string m_scratch;
    std::vector<ZipEntry> m_entries;
};
