// Where the programs find their data, and the names of the data files.
// The data/ folder of the working directory comes first, as it always has; when it does not hold
// the data, the folder installed with the program is used: <prefix>/share/corvalis-qmx/data for
// <prefix>/bin/<program>, found from the program's own file, so an install works from any
// folder, from the desktop menu and after being moved elsewhere as a whole.
#pragma once

#include <string>

// The data files, relative to the folder that holds data/ (the working directory once the
// data folder has been entered). The script names its own files (fonts) the same way.
extern const char* const kDataArchive;    // textures and shaders, a zip archive
extern const char* const kDataScript;     // the show's compiled script
extern const char* const kDataSoundtrack; // the show's music
extern const char* const kDataBanner;     // the launcher's pictures
extern const char* const kDataLogo;

// The installed data folder under the install prefix.
extern const char* const kInstalledDataFolder; // "share/corvalis-qmx/data"

struct DataFolderSearch
{
    std::string found;     // the folder holding data/, empty when neither place holds the data
    std::string working;   // the working directory's data/ folder
    std::string installed; // the data folder installed with the program, empty when unknown
};

// Looks in both places, working directory first; a place holds the data when its data.wdt is a
// file. `programFile` is the running program's path (the default reads it from the system).
DataFolderSearch FindDataFolder(const std::string& programFile = std::string());

// Finds the data and makes the folder holding data/ the working directory, so every relative
// data name reaches it. When neither place holds the data, answers false and `message` says so,
// naming both places.
bool EnterDataFolder(std::string& message);
