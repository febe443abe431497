// Fixture files for tests of the file and resource layers: scratch folders under the build
// tree, raw files and zip archives written with minizip's zip API, stores holding the same
// entries as a folder or as an archive, and the message of an expected engine exception.
#pragma once

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

struct ZipEntry
{
    std::string name;
    std::string data;
    bool compressed = true; // deflate, else stored
};

// An empty folder <root>/<label>, wiped first; label may contain '/'.
inline std::string MakeScratchFolder(const std::string& root, const std::string& label)
{
    std::filesystem::path folder = std::filesystem::path(root) / label;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

// An empty folder <root>/<suite>.<test> for the running test ('/' of parameterised names as '_').
inline std::string MakeTestScratchFolder(const std::string& root)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string label = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : label)
        if (c == '/')
            c = '_';
    return MakeScratchFolder(root, label);
}

inline void WriteBytes(const std::string& path, const std::string& data)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
        throw std::runtime_error("cannot create " + path);
    for (const ZipEntry& entry : entries)
    {
        zip_fileinfo info = {};
        bool ok =
            zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  entry.compressed ? Z_DEFLATED : 0,
                                  entry.compressed ? Z_DEFAULT_COMPRESSION : 0, 0) == ZIP_OK &&
            zipWriteInFileInZip(zip, entry.data.data(), unsigned(entry.data.size())) == ZIP_OK &&
            zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok)
        {
            zipClose(zip, nullptr);
            throw std::runtime_error("cannot write " + entry.name + " into " + path);
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK)
        throw std::runtime_error("cannot close " + path);
}

// The entries as the archive at archivePath, or else as files below folder; returns the path
// written, for a Directory over it.
inline std::string WriteEntries(const std::vector<ZipEntry>& entries, bool archive,
                                const std::string& archivePath, const std::string& folder)
{
    if (archive)
    {
        WriteZip(archivePath, entries);
        return archivePath;
    }
    for (const ZipEntry& entry : entries)
        WriteBytes(folder + "/" + entry.name, entry.data);
    return folder;
}

// Names the cases of a suite run over both stores (parameter true: the archive).
inline std::string BackendName(const testing::TestParamInfo<bool>& info)
{
    return info.param ? "Archive" : "Folder";
}

// The message of the E that action throws, or "<nothing thrown>".
template <class E, class F>
std::string MessageOf(F&& action)
{
    try
    {
        action();
    }
    catch (const E& error)
    {
        return error.GetMessage().GetBuffer();
    }
    return "<nothing thrown>";
}

// Changes the working directory for one scope.
class WorkingDirectoryScope
{
public:
    explicit WorkingDirectoryScope(const std::string& folder)
        : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirectoryScope() { std::filesystem::current_path(m_previous); }
    WorkingDirectoryScope(const WorkingDirectoryScope&) = delete;
    WorkingDirectoryScope& operator=(const WorkingDirectoryScope&) = delete;

private:
    std::filesystem::path m_previous;
};
