/*
 * Locates the folder whose data/ holds the archive and makes it the working directory, which lets
 * the relative names below open. FindDataFolder only searches and reports both candidates;
 * EnterDataFolder acts on the result or builds the error text from it.
 */
#include "application/DataFolder.h"

#include "application/Application.h"

#include <filesystem>

const char* const kDataArchive = "data/data.wdt";
const char* const kDataScript = "data/demo.luac";
const char* const kDataSoundtrack = "data/tarnok-corvalis_art_party.mp3";
const char* const kDataBanner = "data/banner.png";
const char* const kDataLogo = "data/logo.png";
const char* const kInstalledDataFolder = "share/corvalis-qmx/data";

namespace
{

bool HoldsData(const std::filesystem::path& dataFolder)
{
    // With the error_code overload, a missing or unreachable folder answers false instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(dataFolder / "data.wdt", error);
}

} // namespace

DataFolderSearch FindDataFolder(const std::string& programFile)
{
    namespace fs = std::filesystem;
    DataFolderSearch search;
    std::error_code error;
    const fs::path working = fs::current_path(error);
    search.working = error ? std::string("./data") : (working / "data").string();
    const std::string program =
        programFile.empty() ? std::string(GetRunningProgramFile().GetBuffer()) : programFile;
    // For /opt/x/bin/demo this joins /opt/x/bin/../share/corvalis-qmx/data, normalised to
    // /opt/x/share/corvalis-qmx/data. The step is purely textual, so the folder need not exist.
    if (!program.empty())
        search.installed = (fs::path(program).parent_path() / ".." / kInstalledDataFolder)
                               .lexically_normal()
                               .string();

    // The parent is stored because the data names already begin with "data/".
    if (HoldsData(search.working))
        search.found = fs::path(search.working).parent_path().string();
    else if (!search.installed.empty() && HoldsData(search.installed))
        search.found = fs::path(search.installed).parent_path().string();
    return search;
}

bool EnterDataFolder(std::string& message)
{
    const DataFolderSearch search = FindDataFolder();
    std::error_code error;
    if (!search.found.empty())
    {
        // Changes the directory for the whole process, so relative paths opened later resolve from
        // there.
        std::filesystem::current_path(search.found, error);
        if (!error)
            return true;
        message = "cannot enter the data folder " + search.found + ": " + error.message();
        return false;
    }
    message = "no data found: data.wdt is neither in " + search.working +
              " (the working directory's data/) nor in " +
              (search.installed.empty() ? std::string("the data folder installed with the program")
                                        : search.installed + " (installed with the program)");
    return false;
}
