// The archive the preview reads its resources from: the data archive with the files of a
// content folder's archive/ tree put over it (same names: "shaders/wipe.ps" is
// DIR/archive/shaders/wipe.ps), packed afresh into a private folder each time the content
// changes, so the resource manager keeps reading one zip archive as the intro does.
#pragma once

#include <string>

class ContentArchive
{
public:
    // base: the data archive; contentArchive: the folder whose files override its entries.
    ContentArchive(const std::string& base, const std::string& contentArchive);
    // Removes the private folder.
    ~ContentArchive();
    ContentArchive(const ContentArchive&) = delete;
    ContentArchive& operator=(const ContentArchive&) = delete;

    // Packs the archive again; false with the reason when it cannot (the previous one stays).
    bool Pack(std::string& error);
    // The packed archive's path (valid after a successful Pack).
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_base;
    std::string m_content;
    std::string m_folder;
    std::string m_path;
    int m_nGeneration = 0;
};
